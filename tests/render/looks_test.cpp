/*
 * Checks the renderer's generated looks as plain data, with nothing drawn: the pixel layers that
 * materialPixels makes, and the lists of parts that dressModel builds from a Visual and a
 * ModelState. The material tests read single pixels through texel and compare brightness or alpha
 * with wide margins, so small changes of shade pass. The model tests get their parts through dress
 * and judge them by position, size, colour, gloss and glow. Some of them look at the first part in
 * particular, so the order in which dressModel appends parts matters too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "backends/gl/look_models.hpp"
#include "backends/gl/material_textures.hpp"
#include "backends/gl/meshes.hpp"

namespace {

using sc::Color;
using sc::Look;
using sc::Shape;
using sc::Vec3;
using sc::Visual;
using sc::gl::Material;
using sc::gl::ModelPart;
using sc::gl::ModelState;
namespace gl = sc::gl;

constexpr int N = gl::kMaterialSize;

// One pixel, its bytes widened to int. The sum is a brightness from 0 to 765 that leaves alpha
// out, so a margin of 250 in the tests is about 83 a channel.
struct Texel {
    int r, g, b, a;
    int sum() const { return r + g + b; }
};
Texel texel(const std::vector<uint8_t>& px, float u, float v) {
    // Truncation puts u = 1 at column N, one past the row's end; the clamp brings it back to N -
    // 1. Rows follow v, with four bytes to a pixel.
    const int x = std::clamp(int(u * N), 0, N - 1), y = std::clamp(int(v * N), 0, N - 1);
    const uint8_t* p = &px[(size_t(y) * N + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(Materials, EveryLayerIsMadeTheSameEachTimeAndIsOpaqueWhereItIsNotATint) {
    for (int m = 1; m < int(Material::Count); ++m) {
        const std::vector<uint8_t> a = gl::materialPixels(Material(m)), b = gl::materialPixels(Material(m));
        // Fatal on purpose: texel indexes the buffer unchecked, so a layer of the wrong size must
        // stop the test before any pixel is read.
        ASSERT_EQ(a.size(), size_t(N) * N * 4) << m;
        EXPECT_EQ(a, b) << "layer " << m << " is seeded";
        // These two layers are the tints of the test's name, whose alpha may be below 255. For the
        // others a single pixel at (0.3, 0.3) is sampled.
        if (Material(m) != Material::Stripes && Material(m) != Material::LightPool) {
            EXPECT_EQ(texel(a, 0.3f, 0.3f).a, 255) << m;
        }
    }
}

TEST(Materials, TheAsphaltHasBrightEdgeLinesADashedCentreLineAndDarkGrainBetween) {
    const std::vector<uint8_t> px = gl::materialPixels(Material::Asphalt);
    // Across the road at a dash (v 0.2) and at a gap (v 0.7).
    const int asphalt = texel(px, 0.25f, 0.2f).sum();
    // An average below 110 a channel. The same sample is the base that the painted lines are
    // measured against below, so a light asphalt would weaken those checks as well.
    EXPECT_LT(asphalt, 3 * 110) << "dark";
    for (float u : {0.035f, 0.965f}) {
        EXPECT_GT(texel(px, u, 0.2f).sum(), asphalt + 250) << "edge line at " << u;
        EXPECT_GT(texel(px, u, 0.7f).sum(), asphalt + 250) << "edge lines run unbroken at " << u;
    }
    EXPECT_GT(texel(px, 0.5f, 0.2f).sum(), asphalt + 250) << "a dash of the centre line";
    EXPECT_LT(texel(px, 0.5f, 0.7f).sum(), asphalt + 80) << "the gap between dashes";
    // Grain: the asphalt is not one flat colour.
    std::set<int> shades;
    // The samples run along a slant, u from 0.2 to 0.263 and v from 0.3 to 0.489, which stays
    // between the edge line and the centre line. Paint therefore cannot supply the different
    // shades.
    for (int i = 0; i < 64; ++i) shades.insert(texel(px, 0.2f + 0.001f * float(i), 0.3f + 0.003f * float(i)).sum());
    EXPECT_GT(shades.size(), 8u);
}

TEST(Materials, TheHeadLightsPoolIsBrightAheadOfTheCarAndFadesAtItsEdges) {
    const std::vector<uint8_t> px = gl::materialPixels(Material::LightPool);
    // The pool's shape is read from alpha, not from colour. Here v runs forward from the bumper at
    // 0 and u across the beam, with 0.5 in its middle.
    EXPECT_GT(texel(px, 0.5f, 0.3f).a, 150) << "bright on the road ahead";
    EXPECT_LT(texel(px, 0.5f, 0.99f).a, 20) << "gone far ahead";
    EXPECT_LT(texel(px, 0.02f, 0.2f).a, 20) << "gone at the side";
    EXPECT_LT(texel(px, 0.5f, 0.01f).a, texel(px, 0.5f, 0.3f).a) << "no hard edge at the bumper";
}

TEST(Materials, KerbsAlternateRedAndWhiteAlongBothEdgesOfATurn) {
    const std::vector<uint8_t> px = gl::materialPixels(Material::Kerbs);
    for (float u : {0.02f, 0.98f}) {
        int red = 0, white = 0;
        for (int block = 0; block < 8; ++block) {
            // Samples the middle of each of the eight blocks, v = 0.0625, 0.1875 and so on to
            // 0.9375, to keep away from the borders where two colours meet.
            const Texel t = texel(px, u, (float(block) + 0.5f) / 8);
            // Red needs green under 80 and white needs it over 200, so no pixel counts as both.
            // Four of each therefore accounts for all eight blocks.
            if (t.r > 150 && t.g < 80) ++red;
            if (t.r > 200 && t.g > 200 && t.b > 200) ++white;
        }
        EXPECT_EQ(red, 4) << u;
        EXPECT_EQ(white, 4) << u;
    }
}

TEST(Materials, EachDressedSurfaceHasItsOwnLayer) {
    const struct {
        Look look;
        Material material;
    } cases[] = {{Look::Road, Material::Asphalt},   {Look::TurnRoad, Material::Kerbs}, {Look::Ramp, Material::Chevrons},
                 {Look::Deck, Material::Plates},    {Look::Crate, Material::Planks},   {Look::FinishRoad, Material::Asphalt},
                 {Look::Plain, Material::None},     {Look::Star, Material::None}};
    for (const auto& c : cases) EXPECT_EQ(gl::materialOf(c.look), c.material) << int(c.look);
    // The chequer has both of its colours.
    const std::vector<uint8_t> px = gl::materialPixels(Material::Checker);
    // Both points lie in the same row, in neighbouring squares. The absolute difference lets
    // either square be the light one.
    EXPECT_GT(std::abs(texel(px, 0.05f, 0.05f).sum() - texel(px, 0.18f, 0.05f).sum()), 500);
}

// ---------------------------------------------------------------- models

std::vector<ModelPart> dress(const Visual& v, const ModelState& s = {}) {
    std::vector<ModelPart> parts;
    // True means that the look has a model of its own. Looks for which dressModel answers false
    // have to call it directly, as the hazards test does, or this expectation fails.
    EXPECT_TRUE(gl::dressModel(v, s, parts)) << int(v.look);
    return parts;
}

TEST(Models, AStarIsAGlowingGoldFivePointedStarThatTurns) {
    const Visual star{Shape::Sphere, {0.9f, 0.9f, 0.9f}, {1, 0.85f, 0.1f, 1}, Look::Star};
    ModelState early, later;
    later.time = 0.25f;
    const std::vector<ModelPart> a = dress(star, early), b = dress(star, later);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].mesh, int(gl::ModelMesh::Star));
    EXPECT_GT(a[0].glow, 0.5f);
    EXPECT_GT(a[0].color.r, 0.9f);
    EXPECT_LT(a[0].color.b, 0.3f) << "gold, not the road's grey";
    EXPECT_FALSE(a[0].rotation == b[0].rotation) << "it spins";
    // Five points: ten rim corners round the middle, every other one far out.
    const gl::MeshData mesh = gl::buildStarMesh();
    // Angles are kept in whole hundredths of a radian, so vertices that repeat a corner, at
    // another depth or for another face, fall together. Neighbouring points of a five-pointed star
    // are about 126 such steps apart and stay distinct.
    std::set<long> far;
    for (const auto& v : mesh.vertices)
        if (std::hypot(v.position.x, v.position.y + 0.03f) > 0.45f)
            far.insert(std::lround(std::atan2(v.position.y + 0.03f, v.position.x) * 100));
    EXPECT_EQ(far.size(), 5u);
}

// Every part of a gate stands beside the road or high over it: the car and the chase
// camera (up to 3.5 m over the road) pass through an empty arch. A mark on the road is fine.
TEST(Models, ACheckpointGateIsAnArchThatLeavesTheRoadAndTheSpaceOverItClear) {
    for (float width : {8.0f, 12.0f, 20.0f}) {
        // The box is 4 high and centred on y = 0, which puts its bottom at -2, the road height
        // used below. Clear space over the road then ends at y = 1.5.
        const Visual gate{Shape::Box, {width, 4, 0.1f}, {0.2f, 0.8f, 1.0f, 0.35f}, Look::Gate};
        const std::vector<ModelPart> parts = dress(gate);
        EXPECT_GE(parts.size(), 12u) << "posts, an arch of pieces and flags";
        const float road = -2;  // the visual's bottom is on the road
        int overhead = 0;
        for (const ModelPart& p : parts) {
            // The part's box as turned: its corners' least distance from the road's middle
            // and least height.
            float nearest = 1e9f, lowest = 1e9f, side = 0;
            // The three low bits of c pick the sign on x, y and z: c = 5, binary 101, is the
            // corner at +x, -y, +z. Turning the corners by the part's rotation makes slanted
            // pieces of the arch count at their true extent.
            for (int c = 0; c < 8; ++c) {
                const Vec3 corner = p.position + p.rotation * Vec3{(c & 1 ? 0.5f : -0.5f) * p.size.x,
                                                                   (c & 2 ? 0.5f : -0.5f) * p.size.y,
                                                                   (c & 4 ? 0.5f : -0.5f) * p.size.z};
                // Parts left of the middle are mirrored, so the value grows outwards on both
                // sides: a corner at x = -5 counts as 5. A corner that reaches across the middle
                // turns negative and fails the test for standing beside the road.
                nearest = std::min(nearest, corner.x * (p.position.x < 0 ? -1.0f : 1.0f));
                lowest = std::min(lowest, corner.y);
                side = p.position.x;
            }
            // A part centred on x = 0 is never beside the road. The 0.01 allows for rounding: at
            // width 8 a post may start at 3.99.
            const bool beside = side != 0 && nearest >= width / 2 - 0.01f;
            const bool above = lowest >= road + 3.5f;
            const bool onRoad = p.size.y < 0.05f && p.position.y < road + 0.05f;
            EXPECT_TRUE(beside || above || onRoad) << "width " << width << ": a part at " << p.position.x << ", "
                                                   << p.position.y << " sized " << p.size.x << "x" << p.size.y;
            overhead += above ? 1 : 0;
            EXPECT_GE(p.color.a, 1.0f) << "solid: no see-through sheet in front of the camera";
        }
        EXPECT_GE(overhead, 6) << "an arch over the road";
    }
}

TEST(Models, HazardsAreMadeOfTheirParts) {
    // The counts are minimums, so a model may gain detail without a change here, but may not lose
    // one of its basic parts.
    const struct {
        Visual visual;
        size_t atLeast;
    } cases[] = {
        {{Shape::Cylinder, {0.6f, 3.5f, 0.6f}, {0.5f, 0.5f, 0.5f, 1}, Look::HammerFrame}, 7},   // column, plate, braces, collar
        {{Shape::Box, {0.4f, 0.4f, 5.0f}, {0.5f, 0.5f, 0.5f, 1}, Look::HammerHandle}, 3},       // shaft and grips
        {{Shape::Box, {1.6f, 1.6f, 1.6f}, {0.85f, 0.12f, 0.12f, 1}, Look::HammerHead}, 3},      // drum and two faces
        {{Shape::Box, {4.0f, 2.4f, 1.2f}, {0.85f, 0.12f, 0.12f, 1}, Look::FanCage}, 8},         // drum, rings, wires, frames
        {{Shape::Box, {3.4f, 0.3f, 0.1f}, {0.9f, 0.9f, 0.95f, 1}, Look::FanBlades}, 6},         // five blades and a hub
        {{Shape::Box, {8.0f, 0.25f, 0.6f}, {0.85f, 0.12f, 0.12f, 1}, Look::RotorBlade}, 7},     // two tapered blades, tips
    };
    for (const auto& c : cases) {
        const std::vector<ModelPart> parts = dress(c.visual);
        EXPECT_GE(parts.size(), c.atLeast) << int(c.visual.look);
    }
    // The mallet's head has warning stripes and lies across its swing.
    const std::vector<ModelPart> head = dress({Shape::Box, {1.6f, 1.6f, 1.6f}, {0.85f, 0.12f, 0.12f, 1}, Look::HammerHead});
    // The stripes are looked for on the first part, so the striped one has to be appended before
    // the rest of the head.
    EXPECT_EQ(head[0].material, Material::Stripes);
    // A plain box and a surface-only look are drawn as their primitive.
    std::vector<ModelPart> none;
    // False leaves the drawing to the caller, and nothing may have been appended by then. True
    // with an empty list, as for Hidden below, means that the look is dealt with and draws
    // nothing.
    EXPECT_FALSE(gl::dressModel({Shape::Box, {1, 1, 1}, Color::white(), Look::Plain}, {}, none));
    EXPECT_FALSE(gl::dressModel({Shape::Box, {1, 1, 1}, Color::white(), Look::Road}, {}, none));
    EXPECT_TRUE(none.empty());
    // Hidden is drawn by a neighbour: nothing of its own.
    EXPECT_TRUE(gl::dressModel({Shape::Box, {1, 1, 1}, Color::white(), Look::Hidden}, {}, none));
    EXPECT_TRUE(none.empty());
}

// The outline of a body from the side: the top of its parts in ten slices along its length.
std::vector<int> sideProfile(const std::vector<ModelPart>& parts, float length) {
    // Heights are whole twentieths of a unit, so differences well under 0.05 vanish in the
    // rounding. The -100, a height of -5, marks a slice that no part reaches.
    std::vector<int> top(10, -100);
    for (const ModelPart& p : parts)
        for (int s = 0; s < 10; ++s) {
            // The middle of slice s: for a length of 4.2 the first lies at z = -1.89 and the last
            // at 1.89.
            const float z = (float(s) + 0.5f) / 10 * length - length / 2;
            // The part's rotation is not read. Its reach along z is taken as half the larger of
            // its z and y sizes, less a tenth.
            if (std::fabs(z - p.position.z) <= 0.5f * std::max(p.size.z, p.size.y) * 0.9f)
                top[size_t(s)] = std::max(top[size_t(s)], int(std::lround((p.position.y + p.size.y / 2) * 20)));
        }
    return top;
}

TEST(Models, EachOfTheSixCarsHasItsOwnSilhouetteWithGlossyPaintGlassAndLights) {
    const Vec3 body{1.8f, 0.6f, 4.2f};
    std::set<std::vector<int>> outlines;
    for (uint8_t style = 0; style < uint8_t(gl::BodyStyle::Count); ++style) {
        Visual v{Shape::Box, body, {0.9f, 0.2f, 0.15f, 1}, Look::CarBody, style};
        const std::vector<ModelPart> parts = dress(v);
        outlines.insert(sideProfile(parts, body.z));
        int paint = 0, glass = 0, lights = 0;
        for (const ModelPart& p : parts) {
            // Exact comparison works only while the model passes the visual's colour on unchanged.
            // Paint that is shaded or mixed on the way would no longer be counted.
            if (p.color.r == 0.9f && p.color.g == 0.2f && p.gloss >= 1) ++paint;
            // Glass has no mark of its own, so it is known by a very dark, slightly blue colour
            // with a high gloss.
            if (p.color.r < 0.1f && p.color.b < 0.15f && p.color.b > p.color.r && p.gloss > 0.8f) ++glass;
            if (p.glow > 0) ++lights;
        }
        EXPECT_GE(paint, 2) << "style " << int(style) << ": clear-coated paint";
        EXPECT_GE(glass, 1) << "style " << int(style) << ": windows";
        EXPECT_GE(lights, 4) << "style " << int(style) << ": two head and two tail lights";
    }
    // Equal outlines collapse into one entry of the set, so two styles with the same profile leave
    // it smaller than Count.
    EXPECT_EQ(outlines.size(), size_t(gl::BodyStyle::Count)) << "no two bodies share an outline";
}

TEST(Models, BrakeLightsGlowWhenBrakingHeadLightsAtNightAndTheBodyLeans) {
    const Visual car{Shape::Box, {1.8f, 0.6f, 4.0f}, {0.2f, 0.4f, 0.9f, 1}, Look::CarBody, 0};
    auto glowAt = [&](const ModelState& s, float z) {
        float most = 0;
        // Finds the strongest glow at one end of the car; only the sign of z matters. The body is
        // 4 long, so the limit of 1.9 keeps just the parts centred near or past its ends at 2.
        for (const ModelPart& p : dress(car, s))
            if ((z > 0) == (p.position.z > 0) && std::fabs(p.position.z) > 1.9f) most = std::max(most, p.glow);
        return most;
    };
    ModelState cruising, braking, night;
    braking.braking = true;
    night.headlights = true;
    EXPECT_GT(glowAt(braking, -1), 3 * glowAt(cruising, -1)) << "tail lights";
    EXPECT_GT(glowAt(night, 1), 3 * glowAt(cruising, 1)) << "head lights";
    ModelState leaning;
    leaning.roll = 3;
    const std::vector<ModelPart> upright = dress(car, cruising), leant = dress(car, leaning);
    // Leaning may turn the parts but not add or remove any, and both lists must hold a part before
    // the first ones are compared.
    ASSERT_EQ(upright.size(), leant.size());
    EXPECT_FALSE(upright[0].rotation == leant[0].rotation);
}

TEST(Models, AWheelHasATyreARimAndSpokes) {
    const std::vector<ModelPart> parts = dress({Shape::Cylinder, {0.76f, 0.3f, 0.76f}, Color::black(), Look::Wheel});
    ASSERT_GE(parts.size(), 7u);
    EXPECT_NEAR(parts[0].size.x, 0.76f, 1e-4f) << "the tyre keeps the wheel's size";
    int bright = 0;
    // The wheel's visual is black, so a bright part cannot have its colour from there: it has to
    // come from the model.
    for (const ModelPart& p : parts) bright += p.color.r > 0.7f ? 1 : 0;
    EXPECT_GE(bright, 5) << "chrome spokes";
}

}  // namespace
