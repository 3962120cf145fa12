/*
 * Builds a car out of boxes: a body at the car's origin, with the other parts made children of
 * that body, so their positions count from its centre. Sizes are fractions of the chassis box,
 * apart from a few fixed depths and offsets along the length, and +z is the front.
 */
#include "scenes/car_model.hpp"

namespace game {

namespace {

const sc::Color kGlass{0.12f, 0.16f, 0.22f, 1};
const sc::Color kBumper{0.14f, 0.14f, 0.15f, 1};
const sc::Color kHeadlight{1.0f, 0.95f, 0.75f, 1};
const sc::Color kTaillight{0.85f, 0.05f, 0.05f, 1};

sc::Object& part(sc::Engine& e, sc::Object& parent, const char* name, sc::Vec3 at, sc::Vec3 size, sc::Color color) {
    sc::Object& o = e.create(name, &parent);
    o.setLocalPosition(at);
    o.visual = sc::Visual{sc::Shape::Box, size, color};
    return o;
}

}  // namespace

sc::Object& buildCarModel(sc::Engine& e, sc::Object& car, sc::Vec3 size, sc::Color color, size_t place) {
    // The body takes 60% of the height and the cabin 36%. For a height of 1.5 the body is 0.9 tall
    // with its top at 0.45; the cabin, 0.54 tall and centred at 0.72, starts exactly there.
    const float w = size.x, h = size.y * 0.6f, l = size.z;
    sc::Object& body = part(e, car, "Body", {}, {w, h, l}, color);
    body.visual->look = sc::Look::CarBody;
    // The cast keeps the low eight bits, so places stay distinct only below 256.
    body.visual->variant = static_cast<uint8_t>(place);
    // The cabin sits a little behind the middle, a shade darker than the paint, glazed
    // all round by a slightly larger dark box that shows as windows above the doors.
    const sc::Vec3 cabinAt{0, h / 2 + size.y * 0.18f, -0.1f * l};
    const sc::Vec3 cabinSize{w * 0.8f, size.y * 0.36f, l * 0.45f};
    part(e, body, "Cabin", cabinAt, cabinSize, {color.r * 0.75f, color.g * 0.75f, color.b * 0.75f, 1});
    part(e, body, "Glass", cabinAt + sc::Vec3{0, -0.02f * size.y, 0},
         {cabinSize.x * 1.02f, cabinSize.y * 0.62f, cabinSize.z * 1.02f}, kGlass);
    part(e, body, "FrontBumper", {0, -h * 0.3f, l / 2 + 0.06f}, {w * 1.02f, h * 0.35f, 0.16f}, kBumper);
    part(e, body, "RearBumper", {0, -h * 0.3f, -l / 2 - 0.06f}, {w * 1.02f, h * 0.35f, 0.16f}, kBumper);
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * w * 0.34f;
        part(e, body, side < 0 ? "HeadlightLeft" : "HeadlightRight", {x, h * 0.15f, l / 2 + 0.01f}, {w * 0.2f, h * 0.22f, 0.06f},
             kHeadlight);
        part(e, body, side < 0 ? "TaillightLeft" : "TaillightRight", {x, h * 0.15f, -l / 2 - 0.01f}, {w * 0.2f, h * 0.18f, 0.06f},
             kTaillight);
    }
    return body;
}

}  // namespace game
