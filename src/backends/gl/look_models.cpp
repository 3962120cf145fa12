/*
 * Turns a visual with a special look into a list of simple parts: boxes, cylinders, spheres and a
 * few other meshes, each with a place, size, colour and finish. dressModel() picks the builder for
 * the look, and the builder appends its parts through Parts, in the visual's own space with the
 * origin at its middle. Cars go through CarKit as well, which lets one set of proportions fit any
 * chassis size, and are then leaned as a whole. Nothing is kept between calls: movement comes from
 * the time and state passed in.
 */
#include "backends/gl/look_models.hpp"

#include <algorithm>
#include <cmath>

namespace sc::gl {

namespace {

// Kept as ints because a part's mesh field also takes ModelMesh values, as star() does.
constexpr int kBox = int(Shape::Box), kCylinder = int(Shape::Cylinder), kSphere = int(Shape::Sphere),
              kRamp = int(Shape::Ramp), kTorus = int(Shape::Torus), kCapsule = int(Shape::Capsule);

const Color kSteel{0.52f, 0.55f, 0.60f, 1};
const Color kDarkSteel{0.22f, 0.23f, 0.26f, 1};
const Color kWhite{0.95f, 0.95f, 0.94f, 1};
const Color kGold{1.0f, 0.78f, 0.12f, 1};
const Color kWarning{1.0f, 0.82f, 0.1f, 1};
const Color kWood{0.62f, 0.42f, 0.24f, 1};

// Drops the visual's alpha, so a translucent colour still gives a solid part.
Color opaque(Color c) { return {c.r, c.g, c.b, 1}; }

// Appends to the caller's list and does not clear it, so parts already there stay in front of the
// new ones.
struct Parts {
    std::vector<ModelPart>& out;
    // The reference returned is for finishing touches such as gloss or glow. It holds until the
    // next add, which may make the vector move its storage, so set everything on one part before
    // adding another.
    ModelPart& add(int mesh, Vec3 at, Vec3 size, Color color, Quat rotation = Quat::identity()) {
        ModelPart p;
        p.mesh = mesh;
        p.position = at;
        p.rotation = rotation;
        p.size = size;
        p.color = color;
        out.push_back(p);
        return out.back();
    }
    ModelPart& striped(int mesh, Vec3 at, Vec3 size, Color under, Quat rotation = Quat::identity()) {
        ModelPart& p = add(mesh, at, size, under, rotation);
        p.material = Material::Stripes;
        p.mapping = Mapping::EveryMetre;
        return p;
    }
};

// Turns a cylinder (standing along Y) to lie along X or Z.
const Quat kAlongX = Quat::euler(0, 0, 90);
// With either turn the part's size stays in the cylinder's own axes: the length is still the
// second number, whichever way it ends up lying.
const Quat kAlongZ = Quat::euler(90, 0, 0);

// ---------------------------------------------------------------- track pieces

// An arch over the road, from post to post, with flags on top. The visual is the gate's
// span: as wide as the road, its bottom on the road.
void gate(Parts& m, const Visual& v, const ModelState& s) {
    // Heights are counted from base, the bottom of the visual. The posts stand just outside the
    // road: a gate 10 m wide has them at 5.35 m either side, and the arch peaks at 4.4 + 1.5 = 5.9
    // m above the road.
    const float w = v.size.x, base = -v.size.y / 2;
    const float postX = w / 2 + 0.35f, postH = 4.4f, rise = 1.5f;
    const Color accent = opaque(v.color);
    for (float side : {-1.0f, 1.0f}) {
        m.add(kCylinder, {side * postX, base + postH / 2, 0}, {0.42f, postH, 0.42f}, accent).gloss = 0.4f;
        m.add(kBox, {side * (postX + 0.1f), base + 0.12f, 0}, {0.9f, 0.24f, 0.9f}, kDarkSteel);
    }
    // The arch: short straight pieces along a half ellipse, in alternate colours.
    constexpr int kPieces = 12;
    const float pi = 3.14159265f;
    auto at = [&](float a) { return Vec3{postX * std::cos(a), base + postH + rise * std::sin(a), 0}; };
    // Twelve equal steps of 15 degrees run from the post at +X over the top to the one at -X. Each
    // box is laid between two neighbouring points and made 6 cm longer than the gap, so that the
    // pieces overlap where the arch bends.
    for (int i = 0; i < kPieces; ++i) {
        const Vec3 a = at(pi * float(i) / kPieces), b = at(pi * float(i + 1) / kPieces);
        const Vec3 d = b - a;
        const float angle = std::atan2(d.y, d.x) * kRadToDeg;
        ModelPart& p = m.add(kBox, (a + b) * 0.5f, {d.length() + 0.06f, 0.5f, 0.45f}, i % 2 == 0 ? accent : kWhite,
                             Quat::euler(0, 0, angle));
        p.glow = 0.25f;
        p.gloss = 0.3f;
    }
    // A line across the road under the arch.
    m.add(kBox, {0, base + 0.012f, 0}, {w, 0.024f, 0.5f}, accent).glow = 0.15f;
    // Flags on the posts and the top, flying off the road and waving.
    const Vec3 tops[3] = {at(0), at(pi / 2), at(pi)};
    for (int i = 0; i < 3; ++i) {
        const Vec3 foot = tops[i] + Vec3{0, 0.2f, 0};
        m.add(kCylinder, foot + Vec3{0, 0.75f, 0}, {0.07f, 1.5f, 0.07f}, kDarkSteel);
        // tops runs from the +X post over the crown to the -X post, so only the last flag has to
        // be turned round to fly away from the road.
        const float outward = i == 0 ? 1.0f : i == 2 ? -1.0f : 1.0f;
        // Swings up to 14 degrees either way, about once in two seconds. The offset per flag keeps
        // the three from moving in step.
        const float wave = 14 * std::sin(s.time * 3.1f + float(i) * 1.7f);
        const Quat turn = Quat::euler(0, (outward > 0 ? 0 : 180) + wave, 0);
        // The flag is 1 m long, and its middle is set half a metre out along the turned direction.
        // Its inner edge therefore stays at the pole while it waves.
        m.add(kBox, foot + Vec3{0, 1.2f, 0} + turn * Vec3{0.5f, 0, 0}, {1.0f, 0.6f, 0.03f},
              i == 1 ? Color{1, 0.28f, 0.55f, 1} : kWarning, turn)
            .glow = 0.15f;
    }
}

void finishPost(Parts& m, const Visual& v) {
    const float h = v.size.y;
    // Only the height comes from the visual. The ball's middle is 0.3 m above the post's top with
    // a radius of 0.375, so it sinks in slightly, and the base plate's underside is level with the
    // post's foot.
    m.striped(kCylinder, {}, {0.55f, h, 0.55f}, {0.1f, 0.1f, 0.12f, 1}).gloss = 0.3f;
    m.add(kSphere, {0, h / 2 + 0.3f, 0}, {0.75f, 0.75f, 0.75f}, kGold).gloss = 0.6f;
    m.add(kBox, {0, -h / 2 + 0.1f, 0}, {1.1f, 0.2f, 1.1f}, kDarkSteel);
}

// A chequered banner over the line (two rows of squares) in a dark frame, and the same
// chequer painted on the road under it. The visual hangs 6.5 m above the line.
void finishBanner(Parts& m, const Visual& v) {
    const float w = v.size.x;
    ModelPart& banner = m.add(kBox, {}, {w - 0.4f, 1.0f, 0.2f}, kWhite);
    banner.material = Material::Checker;
    banner.mapping = Mapping::Every4m;
    // The bars reach from 0.49 to 0.63 m off the middle, overlapping the banner's edge at 0.5 by a
    // centimetre so that no gap shows.
    for (float y : {-0.56f, 0.56f}) m.add(kBox, {0, y, 0}, {w - 0.2f, 0.14f, 0.28f}, {0.85f, 0.1f, 0.1f, 1}).gloss = 0.4f;
    // Half its 3 cm thickness is added to the drop of 6.5 m, which puts the underside on the road.
    // This holds only while the visual hangs at that height.
    ModelPart& line = m.add(kBox, {0, -6.5f + 0.015f, 0}, {w - 1.8f, 0.03f, 1.0f}, kWhite);
    line.material = Material::Checker;
    line.mapping = Mapping::Every4m;
}

// ---------------------------------------------------------------- hazards

void hammerFrame(Parts& m, const Visual& v) {
    const float h = v.size.y, bottom = -h / 2;
    // 1.4 - 1.75 = -0.35. It does not follow h, so it fits a post 3.5 m high; a change of the
    // post's height or of the arm's pivot has to be made here too.
    const float pivot = -0.35f;  // the arm turns 1.4 m above the ground, the post's middle is at 1.75
    m.add(kCylinder, {}, {0.5f, h, 0.5f}, kSteel).gloss = 0.4f;
    m.striped(kBox, {0, bottom + 0.12f, 0}, {1.9f, 0.24f, 1.9f}, kDarkSteel);
    // Four braces from the base plate's corners to the column, below the arm.
    for (int k = 0; k < 4; ++k) {
        const Quat yaw = Quat::euler(0, 45.0f + 90.0f * float(k), 0);
        const Vec3 low = yaw * Vec3{0, bottom + 0.25f, 0.85f}, high = yaw * Vec3{0, pivot - 0.45f, 0.2f};
        const Vec3 d = high - low;
        // The angle from upright, from the run across and the rise. With h = 3.5 a brace goes from
        // -1.5 up to -0.8 and 0.65 inwards, which gives about 43 degrees.
        const float tilt = std::atan2(std::hypot(d.x, d.z), d.y) * kRadToDeg;
        // Applied right to left: the upright box first leans its top towards -Z, which is inwards,
        // and then the yaw carries it round to its corner.
        m.add(kBox, (low + high) * 0.5f, {0.16f, d.length(), 0.16f}, kDarkSteel, yaw * Quat::euler(-tilt, 0, 0));
    }
    m.striped(kCylinder, {0, pivot, 0}, {0.95f, 0.55f, 0.95f}, kDarkSteel).gloss = 0.3f;
    m.add(kSphere, {0, h / 2, 0}, {0.6f, 0.6f, 0.6f}, kWarning).glow = 0.2f;
}

// A round shaft along the visual's longest side, with grip bands near its ends.
void hammerHandle(Parts& m, const Visual& v) {
    // Just Y and Z are compared, and a tie goes to Z; the X size plays no part.
    const bool alongZ = v.size.z >= v.size.y;
    const float length = alongZ ? v.size.z : v.size.y;
    const Quat turn = alongZ ? kAlongZ : Quat::identity();
    const Vec3 axis = alongZ ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    m.add(kCylinder, {}, {0.32f, length, 0.32f}, kWood, turn).gloss = 0.2f;
    for (float t : {-0.42f, 0.42f}) m.add(kCylinder, axis * (t * length), {0.38f, 0.22f, 0.38f}, kDarkSteel, turn);
}

// A mallet's head: a striped drum with steel faces, lying across the way it swings
// (variant 0: the drum along X, 1: along Z).
void hammerHead(Parts& m, const Visual& v) {
    const float s = v.size.x;
    // Any variant other than 1 lies along X.
    const Quat turn = v.variant == 1 ? kAlongZ : kAlongX;
    const Vec3 axis = v.variant == 1 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    // All sizes grow with s. The drum ends at 0.6 s from the middle and the faces cover 0.58 to
    // 0.68 s, so they bite into it a little and stand out as caps.
    m.striped(kCylinder, {}, {0.95f * s, 1.2f * s, 0.95f * s}, opaque(v.color), turn).gloss = 0.5f;
    for (float side : {-1.0f, 1.0f})
        m.add(kCylinder, axis * (side * 0.63f * s), {1.02f * s, 0.1f * s, 1.02f * s}, kSteel, turn).gloss = 0.7f;
}

// A fan's housing: a drum facing the way its blades blow (the housing's thinner side),
// a guard ring with wires across it, striped side frames out to the housing's width.
void fanCage(Parts& m, const Visual& v) {
    const bool faceZ = v.size.z <= v.size.x;
    const float width = faceZ ? v.size.x : v.size.z, depth = faceZ ? v.size.z : v.size.x, height = v.size.y;
    const float ring = std::min(height, width) * 0.96f;
    // Lets the rest be written once as across, up and along the airflow, for a fan facing either Z
    // or X. It serves positions; sizes that differ between the two cases are chosen by faceZ where
    // they are used.
    auto place = [&](float across, float up, float along) { return faceZ ? Vec3{across, up, along} : Vec3{along, up, across}; };
    const Quat drumTurn = faceZ ? kAlongZ : kAlongX;
    const Quat ringTurn = faceZ ? Quat::euler(90, 0, 0) : Quat::euler(0, 0, 90);
    const Color body = opaque(v.color);
    m.add(kCylinder, place(0, 0, 0.1f), {ring, depth * 0.8f, ring}, body, drumTurn).gloss = 0.4f;
    for (float along : {-depth / 2 - 0.25f, depth / 2})
        m.add(kTorus, place(0, 0, along), {ring, 0.12f, ring}, kSteel, ringTurn).gloss = 0.6f;
    // Each wire spans the full ring, so four of them at 45 degree steps make eight spokes. They
    // lie in the plane of the ring that stands 0.25 m out from the housing.
    for (int k = 0; k < 4; ++k) {
        const Quat spin = faceZ ? Quat::euler(0, 0, 45.0f * float(k)) : Quat::euler(45.0f * float(k), 0, 0);
        m.add(kBox, place(0, 0, -depth / 2 - 0.25f), faceZ ? Vec3{ring * 0.96f, 0.04f, 0.04f} : Vec3{0.04f, 0.04f, ring * 0.96f},
              kSteel, spin);
    }
    // What the round drum leaves free on each side. A housing 3 m wide and 2 m high has a ring of
    // 1.92 and frames of 0.54, whose outer edges land on the housing's 1.5 m half width. A square
    // one of 2 m leaves 0.04, too thin to be worth a frame.
    const float side = (width - ring) / 2;
    if (side > 0.1f)
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 size = faceZ ? Vec3{side, height, depth} : Vec3{depth, height, side};
            m.striped(kBox, place(s * (ring / 2 + side / 2), 0, 0), size, kDarkSteel);
        }
    m.add(kBox, place(0, -height / 2 + 0.1f, 0), faceZ ? Vec3{width, 0.2f, depth + 0.3f} : Vec3{depth + 0.3f, 0.2f, width},
          kDarkSteel);
}

// Five twisted blades round a hub, turning in the XY plane of their object.
void fanBlades(Parts& m, const Visual& v) {
    // Capped at 1.05 m, however large the visual is.
    const float r = std::min(std::max(v.size.x, v.size.y) / 2, 1.05f);
    for (int k = 0; k < 5; ++k) {
        const Quat spin = Quat::euler(0, 0, 72.0f * float(k));
        // The 28 degree twist turns the blade about its own length first, then the spin carries it
        // to its place in the circle. A blade runs from 0.09 r to 0.95 r, so the hub, 0.2 r in
        // radius, hides its root.
        m.add(kBox, spin * Vec3{0, r * 0.52f, 0}, {0.4f * r, r * 0.86f, 0.04f}, opaque(v.color), spin * Quat::euler(0, 28, 0))
            .gloss = 0.5f;
    }
    m.add(kCylinder, {}, {0.4f * r, 0.3f, 0.4f * r}, kDarkSteel, kAlongZ);
    m.add(kSphere, {0, 0, -0.15f}, {0.3f * r, 0.3f * r, 0.3f * r}, kWarning).glow = 0.2f;
}

// A rotor's pair of blades: wide near the hub, narrower out to bright tips, pitched a little.
void rotorBlade(Parts& m, const Visual& v) {
    const float r = v.size.x / 2;
    const Color body = opaque(v.color);
    for (float side : {-1.0f, 1.0f}) {
        // The pitch changes sign with the side, so both blades meet the air at the same slant as
        // the rotor turns; equal signs would set one of them backwards.
        const Quat pitch = Quat::euler(side * 8, 0, 0);
        m.add(kBox, {side * r * 0.3f, 0, 0}, {r * 0.6f, 0.16f, 0.7f}, body, pitch).gloss = 0.5f;
        // Runs from 0.58 r to 0.92 r, starting inside the wide part, which ends at 0.6 r, so the
        // two join without a gap.
        m.add(kBox, {side * r * 0.75f, 0, 0}, {r * 0.34f, 0.12f, 0.5f}, body, pitch).gloss = 0.5f;
        m.add(kBox, {side * (r - 0.04f), 0, 0}, {0.14f * r + 0.08f, 0.14f, 0.52f}, kWarning, pitch).glow = 0.3f;
    }
    m.add(kCylinder, {}, {0.9f, 0.34f, 0.9f}, kDarkSteel).gloss = 0.5f;
}

void rotorHub(Parts& m, const Visual& v) {
    const float h = v.size.y;
    // The column and its foot have fixed widths; only the height follows the visual.
    m.striped(kCylinder, {}, {0.5f, h, 0.5f}, kDarkSteel);
    m.add(kCylinder, {0, -h / 2 + 0.08f, 0}, {1.5f, 0.16f, 1.5f}, kSteel);
}

// A five-pointed star that spins about the vertical and bobs, lit from within.
void star(Parts& m, const Visual& v, const ModelState& s) {
    const float size = v.size.x * 1.45f;
    // 150 degrees a second is a full turn in 2.4 s. The remainder keeps the angle below 360
    // however long the level has run.
    const Quat spin = Quat::euler(0, std::fmod(s.time * 150.0f, 360.0f), 0);
    ModelPart& p =
        m.add(int(ModelMesh::Star), {0, 0.12f * std::sin(s.time * 2.6f), 0}, {size, size, size * 0.42f}, opaque(v.color), spin);
    p.glow = 0.9f;
    p.gloss = 0.5f;
}

// ---------------------------------------------------------------- cars

void wheel(Parts& m, const Visual& v) {
    // The tyre's own Y is its axle.
    const float d = v.size.x, w = v.size.y;
    // From here each layer is smaller across but a little wider along the axle than the one
    // before, 1, 1.04, 1.08 and 1.12 of w. Each thus shows on both faces of the wheel without
    // sharing a surface with the last. The five bars pass through the middle and make ten spokes.
    m.add(kCylinder, {}, {d, w, d}, {0.07f, 0.07f, 0.08f, 1}).gloss = 0.05f;
    m.add(kCylinder, {}, {d * 0.64f, w * 1.04f, d * 0.64f}, {0.3f, 0.31f, 0.34f, 1}).gloss = 0.6f;
    for (int k = 0; k < 5; ++k)
        m.add(kBox, {}, {d * 0.58f, w * 1.08f, 0.07f}, {0.8f, 0.82f, 0.86f, 1}, Quat::euler(0, 36.0f * float(k), 0)).gloss = 0.9f;
    m.add(kCylinder, {}, {d * 0.2f, w * 1.12f, d * 0.2f}, {0.85f, 0.86f, 0.9f, 1}).gloss = 0.9f;
}

// Carries one car's measures, paint and state to the body builders, which give places and sizes as
// fractions of the chassis. The front is at +Z, and a span of 1 from the middle reaches 0.5 to
// each side. It holds references, so it must not outlive the call that made it.
struct CarKit {
    Parts& m;
    float w, H, l;  // width, chassis height and length, metres
    Color paint;
    const ModelState& state;
    // Scales sizes as well as places. For a size that is right only while the part's axes still
    // line up with the car's, as they do unturned or after a half turn about Y.
    Vec3 at(float x, float y, float z) const { return {x * w, y * H, z * l}; }
    ModelPart& paintBox(Vec3 c, Vec3 s, int mesh = kBox, Quat r = Quat::identity()) {
        ModelPart& p = m.add(mesh, at(c.x, c.y, c.z), at(s.x, s.y, s.z), paint, r);
        p.gloss = 1;
        return p;
    }
    ModelPart& trim(Vec3 c, Vec3 s, int mesh = kBox, Quat r = Quat::identity()) {
        ModelPart& p = m.add(mesh, at(c.x, c.y, c.z), at(s.x, s.y, s.z), {0.07f, 0.07f, 0.08f, 1}, r);
        p.gloss = 0.2f;
        return p;
    }
    ModelPart& chrome(Vec3 c, Vec3 s) {
        ModelPart& p = m.add(kBox, at(c.x, c.y, c.z), at(s.x, s.y, s.z), {0.78f, 0.8f, 0.85f, 1});
        p.gloss = 0.9f;
        return p;
    }
    ModelPart& glass(Vec3 c, Vec3 s, int mesh = kBox, Quat r = Quat::identity()) {
        // Dark and fully opaque, relying on gloss to read as glass, so nothing has to be modelled
        // behind it.
        ModelPart& p = m.add(mesh, at(c.x, c.y, c.z), at(s.x, s.y, s.z), {0.05f, 0.07f, 0.1f, 1}, r);
        p.gloss = 0.9f;
        return p;
    }
    // A cabin in the paint with its windows let in: a band of glass along both sides
    // between the pillars and a rear window; the windscreen is the caller's.
    void cabin(float z, float y, float width, float height, float length) {
        paintBox({0, y, z}, {width, height, length});
        // One box right through the cabin makes both side windows. It stands out by 0.01 of the
        // car's width on each side, and at 0.8 of the length it leaves a tenth at either end as
        // pillars.
        glass({0, y + height * 0.06f, z}, {width + 0.02f, height * 0.52f, length * 0.8f});
        glass({0, y + height * 0.04f, z - length / 2 - 0.004f}, {width * 0.8f, height * 0.55f, 0.01f});
    }
    // Ramps rise towards +Z; a windscreen rises towards the back.
    ModelPart& screen(float z, float y, float width, float height, float depth, bool front = true) {
        return glass({0, y, z}, {width, height, depth}, kRamp, front ? Quat::euler(0, 180, 0) : Quat::identity());
    }
    void lights(float headY, float headW, float headH, float tailY, float tailW, float tailH, float x = 0.33f) {
        for (float side : {-1.0f, 1.0f}) {
            // The lamp's thickness is 2 cm on any car, while its place follows the length. On a 4
            // m car its middle is 8 mm beyond the nose, so its back is still sunk in the body.
            ModelPart& head = m.add(kBox, at(side * x, headY, 0.502f), at(headW, headH, 0.02f), {1.0f, 0.96f, 0.82f, 1});
            head.glow = state.headlights ? 2.2f : 0.25f;
            ModelPart& tail = m.add(kBox, at(side * (x + 0.03f), tailY, -0.502f), at(tailW, tailH, 0.02f),
                                    {0.85f, 0.05f, 0.04f, 1});
            // Braking wins over the running lights, so the tail lamps brighten whether or not the
            // head lights are on.
            tail.glow = state.braking ? 2.4f : state.headlights ? 0.8f : 0.3f;
        }
    }
};

void hatchback(CarKit& k) {
    k.paintBox({0, -0.05f, 0}, {1, 0.5f, 1});
    k.cabin(-0.12f, 0.41f, 0.84f, 0.34f, 0.6f);
    // Spans 0.17 to 0.31 along the car, just overlapping the cabin's front at 0.18. Moving or
    // shortening the cabin means moving this too.
    k.screen(0.24f, 0.41f, 0.84f, 0.34f, 0.14f);
    k.paintBox({0, 0.6f, -0.13f}, {0.87f, 0.05f, 0.6f});
    k.paintBox({0, 0.6f, -0.42f}, {0.8f, 0.05f, 0.1f}).gloss = 0.6f;  // roof spoiler
    k.trim({0, -0.22f, 0.505f}, {1.02f, 0.14f, 0.03f});
    k.trim({0, -0.22f, -0.505f}, {1.02f, 0.14f, 0.03f});
    k.trim({0, 0.02f, 0.503f}, {0.32f, 0.1f, 0.02f});
    k.lights(0.07f, 0.2f, 0.1f, 0.1f, 0.16f, 0.14f);
}

void sportsCar(CarKit& k) {
    k.paintBox({0, -0.1f, 0}, {1, 0.42f, 1});
    k.paintBox({0, 0.13f, 0.26f}, {0.94f, 0.06f, 0.46f});
    k.cabin(-0.12f, 0.3f, 0.78f, 0.3f, 0.36f);
    k.screen(0.12f, 0.3f, 0.78f, 0.3f, 0.16f);
    // The ramp is left unturned here, so it rises forwards to the cabin's back and gives a sloping
    // rear window.
    k.screen(-0.38f, 0.3f, 0.78f, 0.3f, 0.18f, false);
    k.paintBox({0, 0.46f, -0.12f}, {0.8f, 0.04f, 0.34f});
    k.paintBox({0, 0.2f, -0.48f}, {0.92f, 0.04f, 0.06f});  // lip spoiler
    k.trim({0, -0.27f, 0.505f}, {1.02f, 0.1f, 0.03f});
    k.trim({0, -0.27f, -0.505f}, {1.02f, 0.1f, 0.03f});
    k.trim({0.505f, -0.22f, 0}, {0.02f, 0.08f, 0.7f});
    k.trim({-0.505f, -0.22f, 0}, {0.02f, 0.08f, 0.7f});
    k.lights(0.0f, 0.24f, 0.06f, 0.02f, 0.2f, 0.07f);
}

void truck(CarKit& k) {
    k.paintBox({0, 0.0f, 0}, {1, 0.6f, 1});
    k.cabin(0.14f, 0.52f, 0.9f, 0.38f, 0.34f);
    k.screen(0.34f, 0.52f, 0.9f, 0.38f, 0.08f);
    k.paintBox({0, 0.73f, 0.13f}, {0.93f, 0.05f, 0.38f});
    k.paintBox({0, 0.52f, -0.05f}, {0.93f, 0.4f, 0.04f});  // the cab's back wall
    // The open bed behind the cab.
    k.trim({0, 0.31f, -0.28f}, {0.88f, 0.02f, 0.44f});
    // The bed's walls stand on the body's top at 0.3 and end at 0.5, leaving the space above the
    // floor open.
    for (float s : {-1.0f, 1.0f}) k.paintBox({s * 0.47f, 0.4f, -0.27f}, {0.06f, 0.2f, 0.46f});
    k.paintBox({0, 0.4f, -0.485f}, {1, 0.2f, 0.03f});
    k.chrome({0, -0.2f, 0.515f}, {1.06f, 0.18f, 0.04f});
    k.chrome({0, -0.2f, -0.515f}, {1.06f, 0.18f, 0.04f});
    k.chrome({0, 0.08f, 0.503f}, {0.5f, 0.22f, 0.02f});
    for (float s : {-1.0f, 1.0f}) k.trim({s * 0.51f, -0.12f, 0}, {0.04f, 0.22f, 0.96f});
    // Added directly rather than through the kit's helpers, as it needs a colour of its own. Its
    // underside at 0.755 rests on the roof panel.
    ModelPart& bar = k.m.add(kBox, k.at(0, 0.78f, 0.22f), k.at(0.6f, 0.05f, 0.05f), {1, 0.95f, 0.75f, 1});
    bar.glow = k.state.headlights ? 1.8f : 0.2f;
    k.lights(0.12f, 0.18f, 0.14f, 0.2f, 0.1f, 0.2f, 0.36f);
}

void supercar(CarKit& k) {
    k.paintBox({0, -0.14f, 0}, {1, 0.34f, 1});
    // Turned round so that it falls towards the nose, with its base on the body's top at 0.03. The
    // engine cover further down uses the same ramp unturned and falls towards the tail.
    k.paintBox({0, 0.08f, 0.3f}, {0.96f, 0.1f, 0.4f}, kRamp, Quat::euler(0, 180, 0));
    k.glass({0, 0.2f, -0.08f}, {0.7f, 0.26f, 0.32f});
    k.screen(0.16f, 0.2f, 0.7f, 0.26f, 0.18f);
    k.paintBox({0, 0.34f, -0.08f}, {0.72f, 0.03f, 0.3f});
    k.paintBox({0, 0.1f, -0.33f}, {0.96f, 0.14f, 0.3f}, kRamp);
    k.trim({0, 0.44f, -0.47f}, {1.02f, 0.04f, 0.12f});
    for (float s : {-1.0f, 1.0f}) {
        k.trim({s * 0.3f, 0.3f, -0.46f}, {0.04f, 0.22f, 0.05f});
        k.trim({s * 0.505f, -0.06f, -0.14f}, {0.02f, 0.16f, 0.22f});  // side intakes
    }
    k.trim({0, -0.28f, 0.505f}, {1.0f, 0.08f, 0.03f});
    k.trim({0, -0.26f, -0.505f}, {1.0f, 0.12f, 0.03f});
    k.lights(-0.04f, 0.22f, 0.05f, -0.06f, 0.26f, 0.05f);
}

void muscleCar(CarKit& k) {
    k.paintBox({0, -0.05f, 0}, {1, 0.5f, 1});
    k.trim({0, 0.24f, 0.27f}, {0.3f, 0.08f, 0.22f});  // hood scoop
    k.cabin(-0.12f, 0.38f, 0.82f, 0.28f, 0.36f);
    k.screen(0.13f, 0.38f, 0.82f, 0.28f, 0.16f);
    k.screen(-0.37f, 0.38f, 0.82f, 0.28f, 0.14f, false);
    k.paintBox({0, 0.54f, -0.12f}, {0.84f, 0.04f, 0.34f});
    for (float s : {-1.0f, 1.0f}) {
        // Centred just above the painted surface at 0.2, so it straddles it and shows 0.009 of the
        // height; level with it, the two would flicker. The roof stripe does the same above 0.56.
        ModelPart& stripe = k.m.add(kBox, k.at(s * 0.09f, 0.203f, 0.22f), k.at(0.07f, 0.012f, 0.56f), kWhite);
        stripe.gloss = 1;
        k.m.add(kBox, k.at(s * 0.09f, 0.563f, -0.12f), k.at(0.07f, 0.012f, 0.34f), kWhite).gloss = 1;
    }
    k.paintBox({0, 0.23f, -0.48f}, {0.96f, 0.05f, 0.06f});
    k.chrome({0, -0.22f, 0.512f}, {1.03f, 0.12f, 0.03f});
    k.chrome({0, -0.22f, -0.512f}, {1.03f, 0.12f, 0.03f});
    k.trim({0, 0.04f, 0.503f}, {0.5f, 0.14f, 0.02f});
    k.lights(0.05f, 0.12f, 0.12f, 0.06f, 0.28f, 0.08f, 0.36f);
}

void prototype(CarKit& k) {
    k.paintBox({0, -0.16f, 0}, {1, 0.3f, 1});
    k.paintBox({0, 0.03f, 0.32f}, {0.9f, 0.1f, 0.36f}, kRamp, Quat::euler(0, 180, 0));
    // Sized in metres without at(), because the capsule is laid along Z: its second number becomes
    // the length and its third the height, so at() would scale them by the wrong measures.
    ModelPart& canopy = k.m.add(kCapsule, k.at(0, 0.12f, -0.06f), {0.5f * k.w, 0.56f * k.l, 0.42f * k.H},
                                {0.05f, 0.07f, 0.1f, 1}, kAlongZ);
    canopy.gloss = 1;
    for (float s : {-1.0f, 1.0f}) {
        k.paintBox({s * 0.36f, 0.16f, -0.38f}, {0.03f, 0.36f, 0.24f});
        ModelPart& strip = k.m.add(kBox, k.at(s * 0.506f, -0.12f, 0.02f), k.at(0.01f, 0.035f, 0.8f), {0.2f, 0.9f, 1.0f, 1});
        strip.glow = 1.6f;
    }
    k.trim({0, 0.36f, -0.47f}, {1.06f, 0.03f, 0.14f});
    k.trim({0, -0.28f, 0.505f}, {0.98f, 0.06f, 0.03f});
    // With x at 0 both head lamps fall on the middle as one bar, and the tail lamps, 0.03 to
    // either side, merge into a bar 0.86 wide.
    k.lights(-0.08f, 0.26f, 0.035f, -0.06f, 0.8f, 0.035f, 0.0f);
}

// The visual is the old body box (the chassis' width and length, 0.6 of its height).
void carBody(Parts& m, const Visual& v, const ModelState& s) {
    // Remembers where this car's parts begin, so that the lean at the end leaves earlier parts in
    // the list alone.
    const size_t first = m.out.size();
    // Undoes the 0.6 to get the full chassis height: a visual 0.48 m high gives 0.8 m.
    CarKit k{m, v.size.x, v.size.y / 0.6f, v.size.z, opaque(v.color), s};
    // The remainder wraps any variant onto a real style, so the Count case cannot be reached and
    // merely completes the switch.
    switch (BodyStyle(v.variant % uint8_t(BodyStyle::Count))) {
        case BodyStyle::Hatchback: hatchback(k); break;
        case BodyStyle::SportsCar: sportsCar(k); break;
        case BodyStyle::Truck: truck(k); break;
        case BodyStyle::Supercar: supercar(k); break;
        case BodyStyle::MuscleCar: muscleCar(k); break;
        case BodyStyle::Prototype: prototype(k); break;
        case BodyStyle::Count: break;
    }
    // At dusk and night the head lights throw a pool of warm light on the road ahead.
    if (s.headlights && s.grounded) {
        // A sheet 10 m long that begins at the nose, as its middle is 5 m ahead of it. It lies 5
        // cm above the ground so that the two surfaces do not fight, and is left out while the car
        // is in the air.
        ModelPart& pool = m.add(int(Shape::Plane), {0, s.ground + 0.05f, 0.5f * k.l + 5.0f}, {2.2f * k.w, 1, 10.0f},
                                {1.0f, 0.93f, 0.7f, 0.35f});
        pool.material = Material::LightPool;
        pool.mapping = Mapping::Fading;
        pool.glow = 1;
    }
    // The body leans on its springs about the car's middle.
    const Quat lean = Quat::euler(s.pitch, 0, s.roll);
    // Both place and rotation have to be turned, or the parts would tilt separately and come
    // apart. The lean goes on the left so that it acts after a part's own rotation.
    for (size_t i = first; i < m.out.size(); ++i) {
        m.out[i].position = lean * m.out[i].position;
        m.out[i].rotation = lean * m.out[i].rotation;
    }
}

}  // namespace

// Returns true when the look is dealt with here, false when it is not, in which case nothing is
// added to out.
bool dressModel(const Visual& v, const ModelState& s, std::vector<ModelPart>& out) {
    Parts m{out};
    switch (v.look) {
        case Look::Gate: gate(m, v, s); return true;
        case Look::FinishPost: finishPost(m, v); return true;
        case Look::FinishBanner: finishBanner(m, v); return true;
        case Look::HammerFrame: hammerFrame(m, v); return true;
        case Look::HammerHandle: hammerHandle(m, v); return true;
        case Look::HammerHead: hammerHead(m, v); return true;
        case Look::FanCage: fanCage(m, v); return true;
        case Look::FanBlades: fanBlades(m, v); return true;
        case Look::RotorBlade: rotorBlade(m, v); return true;
        case Look::RotorHub: rotorHub(m, v); return true;
        case Look::Star: star(m, v, s); return true;
        case Look::CarBody: carBody(m, v, s); return true;
        case Look::Wheel: wheel(m, v); return true;
        // Counts as dealt with although no part is added, which is what keeps it apart from the
        // false below.
        case Look::Hidden: return true;
        default: return false;
    }
}

}  // namespace sc::gl
