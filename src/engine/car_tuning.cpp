#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/vehicle.hpp"

namespace sc {

namespace {

using Json = nlohmann::json;

[[noreturn]] void fail(const std::string& field, const std::string& expected, const Json& got) {
    throw std::invalid_argument("tuning." + field + ": expected " + expected + ", got " + got.dump());
}

struct Reader {
    const Json& obj;

    const Json* find(const std::string& field, bool required) const {
        auto it = obj.find(field);
        if (it == obj.end()) {
            if (required) throw std::invalid_argument("tuning." + field + ": missing");
            return nullptr;
        }
        return &*it;
    }

    // A number in [lo, hi] (open at an end when the flag says so).
    bool number(const std::string& field, float& out, bool required, float lo, float hi, bool openLo,
                const std::string& expected) const {
        const Json* v = find(field, required);
        if (!v) return false;
        if (!v->is_number()) fail(field, expected, *v);
        double d = v->get<double>();
        if (!std::isfinite(d) || d < lo || d > hi || (openLo && d == lo)) fail(field, expected, *v);
        out = static_cast<float>(d);
        return true;
    }
};

constexpr float kBig = 1e9f;
// Metres per second squared the engine alone gives a car at full throttle, at least: the
// roster's cars have 4 to 9, a ramp at 6 degrees takes 1.
constexpr float kMinAcceleration = 1.0f;
// Losing more than half its speed each second, a car tops out at a crawl.
constexpr float kMaxDrag = 0.5f;

}  // namespace

CarTuning CarTuning::fromJson(const Json& tuning) {
    if (!tuning.is_object()) throw std::invalid_argument("tuning: expected an object, got " + tuning.dump());
    static const char* const known[] = {"mass",          "engineForce",  "topSpeed",        "reverseSpeed",
                                        "brakeForce",    "handbrakeForce", "grip",          "maxSteerDegrees",
                                        "steerSpeed",    "suspensionStiffness", "suspensionTravel", "damping",
                                        "size",          "wheelRadius",  "wheelWidth",      "gears",
                                        "drag"};
    for (auto it = tuning.begin(); it != tuning.end(); ++it)
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }))
            throw std::invalid_argument("tuning." + it.key() + ": unknown field");

    Reader r{tuning};
    CarTuning t;
    r.number("mass", t.mass, true, 0, kBig, true, "a positive number of kg");
    r.number("engineForce", t.engineForce, true, 0, kBig, true, "a positive number of N");
    r.number("topSpeed", t.topSpeed, true, 0, 1000, true, "a positive number of m/s");
    t.reverseSpeed = t.topSpeed / 3;
    r.number("reverseSpeed", t.reverseSpeed, false, 0, 1000, true, "a positive number of m/s");
    r.number("brakeForce", t.brakeForce, true, 0, kBig, false, "a number, at least 0");
    t.handbrakeForce = t.brakeForce * 2;
    r.number("handbrakeForce", t.handbrakeForce, false, 0, kBig, false, "a number, at least 0");
    r.number("grip", t.grip, true, 0, 100, true, "a positive friction coefficient");
    r.number("maxSteerDegrees", t.maxSteerDegrees, true, 0, 80, false, "degrees from 0 to 80");
    r.number("steerSpeed", t.steerSpeed, false, 0, 10000, true, "a positive number of degrees per second");
    r.number("suspensionStiffness", t.suspensionStiffness, true, 0, 10000, true, "a positive number");
    r.number("suspensionTravel", t.suspensionTravel, true, 0, 5, true, "metres, above 0 and at most 5");
    r.number("damping", t.damping, true, 0, 10000, false, "a number, at least 0");
    r.number("wheelRadius", t.wheelRadius, true, 0, 10, true, "metres, above 0 and at most 10");
    r.number("wheelWidth", t.wheelWidth, false, 0, 10, true, "metres, above 0 and at most 10");
    r.number("drag", t.drag, false, 0, 0.999f, false, "a share per second from 0 to 0.999");
    // A car that cannot get going would leave every level it is driven in unwinnable: the
    // two driven wheels must give it a push worth the name, and the drag must leave it a
    // speed to drive at.
    if (2 * t.engineForce / t.mass < kMinAcceleration)
        fail("engineForce", "a force that can move the car: at least " + std::to_string(int(std::ceil(kMinAcceleration / 2 * t.mass))) +
                                " N for its " + Json(t.mass).dump() + " kg",
             tuning["engineForce"]);
    if (t.drag > kMaxDrag)
        fail("drag", "a share per second that leaves the car a speed: at most " + Json(kMaxDrag).dump(), tuning["drag"]);

    const Json* size = r.find("size", true);
    // A body beyond a few tens of metres is no car, and a double beyond float range
    // would turn into infinity in the physics.
    constexpr double kMaxDimension = 50;
    const char* sizeExpected = "[width, height, length], three positive numbers of metres, at most 50 each";
    if (!size->is_array() || size->size() != 3) fail("size", sizeExpected, *size);
    float dims[3];
    for (int i = 0; i < 3; ++i) {
        const Json& d = (*size)[static_cast<size_t>(i)];
        if (!d.is_number() || !(d.get<double>() > 0) || !(d.get<double>() <= kMaxDimension))
            fail("size", sizeExpected, *size);
        dims[i] = static_cast<float>(d.get<double>());
    }
    t.size = {dims[0], dims[1], dims[2]};

    if (const Json* g = r.find("gears", false)) {
        if (!g->is_number_integer() || g->get<long long>() < 1 || g->get<long long>() > 12)
            fail("gears", "a whole number from 1 to 12", *g);
        t.gears = static_cast<int>(g->get<long long>());
    }
    return t;
}

}  // namespace sc
