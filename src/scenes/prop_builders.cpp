#include <string>

#include "arena/fanmovement.hpp"
#include "arena/fans_rotation.hpp"
#include "arena/fanverticalmov.hpp"
#include "arena/hammar.hpp"
#include "arena/hammar2.hpp"
#include "arena/helicoperfan.hpp"
#include "platform/physics.hpp"
#include "scenes/scene_objects.hpp"
#include "scenes/track_builder.hpp"

// buildTrackProp: one builder for each kind of prop a track piece carries.
namespace game {

namespace {

const sc::Color kBoxColor{0.55f, 0.36f, 0.18f, 1};
const sc::Color kCheckPointColor{0.2f, 0.8f, 1.0f, 0.35f};
const sc::Color kHazardColor{0.85f, 0.12f, 0.12f, 1};
const sc::Color kRockColor{0.45f, 0.40f, 0.35f, 1};
const sc::Color kFanColor{0.9f, 0.9f, 0.95f, 1};

// Chips flying off a knocked box, dust behind a falling rock.
sc::ParticleSettings debris(sc::Color c) {
    sc::ParticleSettings p =
        particleLook(sc::ParticleSettings::Kind::Debris, 30, 0, 0.8f, {0, 1, 0}, 3.5f, 1, 0.25f, 9.81f, darker(c, 0.8f));
    p.whileMoving = true;
    p.replacesVisual = false;
    return p;
}
sc::ParticleSettings dust(sc::Color c) {
    sc::ParticleSettings p = particleLook(sc::ParticleSettings::Kind::Smoke, 18, 0, 1.1f, {0, 1, 0}, 1, 1, 0.9f, -0.3f,
                                          {c.r + 0.2f, c.g + 0.2f, c.b + 0.2f, 1});
    p.whileMoving = true;
    p.replacesVisual = false;
    return p;
}

// Where a prop goes and what it is called: "Hammer3" for the level's third prop.
struct PropSite {
    sc::Engine& e;
    sc::Object& props;
    const PropPlacement& p;
    sc::Quat yaw;   // facing down the road
    std::string n;  // the prop's number in the level
};

const sc::Vec3 kUp = sc::Vec3::up();

// The side of the road a prop at the edge stands on: the side its offset points to.
float sideOf(const PropPlacement& p) { return p.offset < 0 ? -1.0f : 1.0f; }

void build(const PropSite& site, const BoxDef& def) {
    const PropPlacement& p = site.p;
    sc::Object& o = visualObject(site.e, &site.props, "Box" + site.n, p.position + kUp * (def.size / 2),
                                 sc::Shape::Box, {def.size, def.size, def.size}, kBoxColor);
    o.visual->look = sc::Look::Crate;
    o.setLocalRotation(site.yaw);
    o.setTag("box");
    o.setLayer(kPropLayer);
    o.add<sc::ParticleEmitter>(debris(kBoxColor));
    o.add<sc::BoxCollider>(sc::Vec3{def.size, def.size, def.size}).setTrigger(true);
}

void build(const PropSite& site, const StarDef&) {
    sc::Object& o = visualObject(site.e, &site.props, "Star" + site.n, site.p.position + kUp * 1.2f,
                                 sc::Shape::Sphere, {0.9f, 0.9f, 0.9f}, kStarColor);
    o.visual->look = sc::Look::Star;
    o.setTag("star");
    o.setLayer(kVolumeLayer);
    o.add<sc::SphereCollider>(1.0f).setTrigger(true);
}

// The checkpoint's own transform is the reset anchor: at its offset, at the car's spawn
// height, facing down the road; its gate spans the whole road.
void build(const PropSite& site, const CheckPointDef&) {
    const PropPlacement& p = site.p;
    sc::Object& o = site.e.create("CheckPoint" + site.n, &site.props);
    o.setLocalPosition(p.position + kUp * kCarSpawnHeight);
    o.setLocalRotation(site.yaw);
    o.setTag("checkPoint");
    o.setLayer(kVolumeLayer);
    auto& box = o.add<sc::BoxCollider>(sc::Vec3{p.width, 4, 1.5f});
    box.setCenter({-p.offset, 2 - kCarSpawnHeight, 0});
    box.setTrigger(true);
    visualObject(site.e, &o, "Gate", {-p.offset, 2 - kCarSpawnHeight, 0}, sc::Shape::Box, {p.width, 4, 0.1f},
                 kCheckPointColor)
        .visual->look = sc::Look::Gate;
}

// Across the whole road; the rocks fall on the lane laneOffset right of its centre.
void build(const PropSite& site, const MovePathDef& def) {
    const PropPlacement& p = site.p;
    sc::Object& o = site.e.create("MovePath" + site.n, &site.props);
    o.setLocalPosition(p.position - p.right * p.offset);
    o.setLocalRotation(site.yaw);
    o.setTag("movethepath");
    o.setLayer(kVolumeLayer);
    auto& box = o.add<sc::BoxCollider>(sc::Vec3{p.width, 4, 2});
    box.setCenter({0, 2, 0});
    box.setTrigger(true);
    // Child 0, released by the volume: rocks waiting high above the lane ahead.
    sc::Object& rocks = site.e.create("FallingRocks", &o);
    rocks.setActive(false);
    for (int k = 0; k < def.rocks; ++k) {
        float lateral = def.laneOffset + (static_cast<float>(k % 2) - 0.5f) * 1.2f;
        sc::Vec3 local{lateral, def.height + 2.0f * static_cast<float>(k), def.ahead + 2.5f * static_cast<float>(k)};
        sc::Object& rock = solidBox(site.e, &rocks, "Rock" + std::to_string(k + 1), local, {1.6f, 1.6f, 1.6f},
                                    kRockColor, kPropLayer);
        rock.add<sc::RigidBody>(150.0f);
        rock.add<sc::ParticleEmitter>(dust(kRockColor));
    }
}

// The post stands just off the edge its offset points to; at the middle of its swing
// (yaw 275) the arm points across the road.
void build(const PropSite& site, const HammerDef& def) {
    const PropPlacement& p = site.p;
    const float s = sideOf(p);
    sc::Object& o = site.e.create("Hammer" + site.n, &site.props);
    o.setLocalPosition(p.position - p.right * p.offset + p.right * (s * (p.width / 2 + 0.8f)));
    o.setLocalRotation(sc::Quat::euler(0, def.startYaw, 0));
    o.setLayer(kPropLayer);
    o.add<sc::RigidBody>(800.0f).setKinematic(true);
    o.add<hammar>()._currentSpeed = def.speed;
    visualObject(site.e, &o, "Post", {0, 1.75f, 0}, sc::Shape::Cylinder, {0.6f, 3.5f, 0.6f}, kSteelColor)
        .visual->look = sc::Look::HammerFrame;
    sc::Object& arm = site.e.create("Arm", &o);
    arm.setLocalPosition({0, 1.4f, 0});
    arm.setLocalEulerAngles({0, p.heading - s * 90 - 275, 0});
    float reach = def.reach + 0.8f;
    solidBox(site.e, &arm, "Bar", {0, 0, reach / 2}, {0.4f, 0.4f, reach}, kSteelColor, kPropLayer).visual->look =
        sc::Look::HammerHandle;
    solidBox(site.e, &arm, "Head", {0, 0, reach}, {1.6f, 1.6f, 1.6f}, kHazardColor, kPropLayer).visual->look =
        sc::Look::HammerHead;
}

// A gantry across the road; the swing's axis runs along the road, so the head swings
// across it, rising towards the left.
void build(const PropSite& site, const PendulumDef& def) {
    const PropPlacement& p = site.p;
    const float pivot = def.length + 2.0f;
    sc::Object& mount = site.e.create("Pendulum" + site.n, &site.props);
    mount.setLocalPosition(p.position);
    mount.setLocalRotation(sc::Quat::euler(0, p.heading + 90, 0));
    for (float s : {-1.0f, 1.0f})
        visualObject(site.e, &mount, s < 0 ? "PostLeft" : "PostRight", {0, pivot / 2 + 0.5f, s * (p.width / 2 + 0.8f)},
                     sc::Shape::Box, {0.5f, pivot + 1, 0.5f}, kSteelColor);
    visualObject(site.e, &mount, "Beam", {0, pivot + 0.5f, 0}, sc::Shape::Box, {0.5f, 0.5f, p.width + 2.1f},
                 kSteelColor);
    sc::Object& swing = site.e.create("Swing", &mount);
    swing.setLocalPosition({0, pivot, 0});
    swing.setLayer(kPropLayer);
    swing.add<sc::RigidBody>(600.0f).setKinematic(true);
    auto& h = swing.add<hammar2>();
    h._currentSpeed = def.speed;
    h.maxLimit = def.maxLimit;
    solidBox(site.e, &swing, "Rod", {0, -def.length / 2, 0}, {0.3f, def.length, 0.3f}, kSteelColor, kPropLayer)
        .visual->look = sc::Look::HammerHandle;
    sc::Visual& head =
        *solidBox(site.e, &swing, "Head", {0, -def.length, 0}, {1.8f, 1.8f, 1.8f}, kHazardColor, kPropLayer).visual;
    head.look = sc::Look::HammerHead;
    head.variant = 1;  // it swings across the road: the mallet's faces look along it
}

// The spinning blades in front of a fan block: one bar seen as the blades, one hidden.
void fanBlades(sc::Engine& e, sc::Object& blades, sc::Vec3 bladeA, sc::Vec3 bladeB) {
    blades.add<FansRotation>();
    visualObject(e, &blades, "BladeA", {}, sc::Shape::Box, bladeA, kFanColor).visual->look = sc::Look::FanBlades;
    visualObject(e, &blades, "BladeB", {}, sc::Shape::Box, bladeB, kFanColor).visual->look = sc::Look::Hidden;
}

// The fan block blocks its lane at the bottom and clears the car at the top.
void build(const PropSite& site, const LiftFanDef& def) {
    sc::Object& mount = site.e.create("LiftFan" + site.n, &site.props);
    mount.setLocalPosition(site.p.position);
    mount.setLocalRotation(site.yaw);
    sc::Object& fan = site.e.create("Fan", &mount);
    fan.setLayer(kPropLayer);
    fan.add<sc::RigidBody>(400.0f).setKinematic(true);
    auto& shuttle = fan.add<Fanmovement>();
    shuttle.movement = {0, def.speed, 0};
    shuttle.maxLength = def.maxLength;
    solidBox(site.e, &fan, "Housing", {0, 1.2f, 0}, {4.0f, 2.4f, 1.2f}, kHazardColor, kPropLayer).visual->look =
        sc::Look::FanCage;
    sc::Object& blades = site.e.create("Blades", &fan);
    blades.setLocalPosition({0, 1.2f, -0.7f});
    fanBlades(site.e, blades, {3.4f, 0.3f, 0.1f}, {0.3f, 2.0f, 0.1f});
}

// Slides over the right half of the road, from the centre line outwards.
void build(const PropSite& site, const SweepFanDef& def) {
    const PropPlacement& p = site.p;
    sc::Object& mount = site.e.create("SweepFan" + site.n, &site.props);
    mount.setLocalPosition(p.position);
    mount.setLocalRotation(sc::Quat::euler(0, p.heading + 90, 0));
    sc::Object& fan = site.e.create("Fan", &mount);
    fan.setLocalPosition({0, 0, static_cast<float>(def.maxLength) / 2});
    fan.setLayer(kPropLayer);
    fan.add<sc::RigidBody>(400.0f).setKinematic(true);
    auto& shuttle = fan.add<fanverticalmov>();
    shuttle.movement = p.right * def.speed;
    shuttle.maxLength = def.maxLength;
    solidBox(site.e, &fan, "Housing", {0, 1.2f, 0}, {1.2f, 2.4f, 2.0f}, kHazardColor, kPropLayer).visual->look =
        sc::Look::FanCage;
    sc::Object& blades = site.e.create("Blades", &fan);
    blades.setLocalPosition({-0.7f, 1.2f, 0});
    blades.setLocalEulerAngles({0, 90, 0});
    fanBlades(site.e, blades, {1.8f, 0.3f, 0.1f}, {0.3f, 1.8f, 0.1f});
}

// A hub at the edge the offset points to; its blades sweep the road at car height.
void build(const PropSite& site, const RotorDef& def) {
    const PropPlacement& p = site.p;
    const float s = sideOf(p);
    sc::Object& o = site.e.create("Rotor" + site.n, &site.props);
    o.setLocalPosition(p.position - p.right * p.offset + p.right * (s * p.width / 2));
    o.setLocalRotation(site.yaw);
    o.setLayer(kPropLayer);
    o.add<sc::RigidBody>(300.0f).setKinematic(true);
    o.add<helicoperfan>().speed = def.speed;
    sc::Object& hub =
        visualObject(site.e, &o, "Hub", {0, 0.6f, 0}, sc::Shape::Cylinder, {0.8f, 1.2f, 0.8f}, kSteelColor);
    hub.visual->look = sc::Look::RotorHub;
    hub.add<sc::CylinderCollider>(0.4f, 1.2f);
    hub.setLayer(kPropLayer);
    solidBox(site.e, &o, "Blade", {0, 1.0f, 0}, {def.radius * 2, 0.25f, 0.6f}, kHazardColor, kPropLayer).visual->look =
        sc::Look::RotorBlade;
}

// Scenery beside the road, turning to face the traffic.
void build(const PropSite& site, const FanWheelDef& def) {
    const PropPlacement& p = site.p;
    const float s = sideOf(p);
    sc::Object& mount = site.e.create("FanWheel" + site.n, &site.props);
    mount.setLocalPosition(p.position - p.right * p.offset + p.right * (s * (p.width / 2 + def.radius + 1.5f)));
    mount.setLocalRotation(site.yaw);
    visualObject(site.e, &mount, "Tower", {0, (def.radius + 1) / 2, 0.3f}, sc::Shape::Box, {0.6f, def.radius + 1, 0.6f},
                 kSteelColor);
    sc::Object& wheel = site.e.create("Wheel", &mount);
    wheel.setLocalPosition({0, def.radius + 1, 0});
    wheel.add<FansRotation>();
    for (int k = 0; k < 4; ++k) {
        sc::Object& blade = visualObject(site.e, &wheel, "Blade" + std::to_string(k + 1), {}, sc::Shape::Box,
                                         {0.5f, def.radius, 0.1f}, kFanColor);
        blade.setLocalEulerAngles({0, 0, 90.0f * static_cast<float>(k)});
        blade.setLocalPosition(blade.localRotation() * sc::Vec3{0, def.radius / 2, 0});
    }
}

}  // namespace

void buildTrackProp(sc::Engine& engine, sc::Object& props, const PropPlacement& placement) {
    const PropSite site{engine, props, placement, sc::Quat::euler(0, placement.heading, 0),
                        std::to_string(placement.index + 1)};
    std::visit([&](const auto& def) { build(site, def); }, placement.shape);
}

}  // namespace game
