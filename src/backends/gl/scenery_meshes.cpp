/*
 * Builds low-polygon coloured meshes for roadside scenery out of boxes, wedges, cones, columns and
 * lumps. sceneryMesh picks the parts for a kind and theme, and Maker appends them to one shared
 * vertex and index list. The parts pay no heed to triangle order; windOutwards fixes it once at
 * the end from the vertex normals, so these must point outwards. tintedMesh is a separate path
 * that converts a ready primitive to the same vertex format.
 */
#include "backends/gl/scenery_meshes.hpp"

#include <cmath>
#include <utility>

namespace sc::gl {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Travels as a float in the fourth component of the vertex colour, where an opacity would
// otherwise sit, so the numbers are part of the vertex data.
enum Use { Lit = 0, Tinted = 1, Glow = 2, GlowTinted = 3 };

// Shifts bind tighter than the mask: 0x6b4a2f becomes 107, 74, 47.
Color hex(uint32_t v) { return Color::rgb255(int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)); }

struct Maker {
    ColouredMesh mesh;

    uint32_t vertex(Vec3 p, Vec3 n, Color c, Use use) {
        mesh.vertices.push_back({p, n.normalized(), {c.r, c.g, c.b, float(use)}});
        return uint32_t(mesh.vertices.size() - 1);
    }
    // Wound by windOutwards() at the end.
    void tri(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }

    // A primitive of meshes.cpp, scaled, turned by `yaw` degrees and moved to `at`.
    void part(Shape shape, Vec3 at, Vec3 size, Color c, Use use = Lit, float yaw = 0, float pitch = 0) {
        const MeshData m = buildMesh(shape);
        const Quat q = Quat::euler(pitch, yaw, 0);
        // Taken before any vertex is added, since the primitive's own indices start at 0.
        const uint32_t base = uint32_t(mesh.vertices.size());
        for (const MeshVertex& v : m.vertices) {
            // Scaling happens along the primitive's own axes, before the turn: with a yaw of 90
            // degrees size.x ends up measured along Z.
            const Vec3 p{v.position.x * size.x, v.position.y * size.y, v.position.z * size.z};
            // Normals scale by the inverse so that they stay square to a stretched face. Doubling
            // Y turns a slope's normal {0, 1, 1} into {0, 0.5, 1}. No component of size may be
            // zero.
            const Vec3 n{v.normal.x / size.x, v.normal.y / size.y, v.normal.z / size.z};
            mesh.vertices.push_back({at + q * p, (q * n).normalized(), {c.r, c.g, c.b, float(use)}});
        }
        for (uint32_t i : m.indices) mesh.indices.push_back(base + i);
    }
    // A cone of `segments` faces from a base of `radius` at `y0` to a tip at `y1`.
    void cone(Vec3 at, float radius, float height, int segments, Color c, Use use = Lit) {
        // The side runs inwards by radius while it climbs by height, so a normal of 1 outwards and
        // radius / height upwards is square to it: 1.6 over 3.4 gives 0.47. `at` is the centre of
        // the base.
        const float slope = radius / height;
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * kPi * float(s) / float(segments), a1 = 2 * kPi * float(s + 1) / float(segments);
            // The three corners share the normal of the facet's middle, which gives flat facets;
            // neighbours therefore cannot share vertices.
            const float am = (a0 + a1) / 2;
            const Vec3 p0 = at + Vec3{std::cos(a0) * radius, 0, std::sin(a0) * radius};
            const Vec3 p1 = at + Vec3{std::cos(a1) * radius, 0, std::sin(a1) * radius};
            const Vec3 n{std::cos(am), slope, std::sin(am)};
            const uint32_t a = vertex(p0, n, c, use), b = vertex(p1, n, c, use), t = vertex(at + Vec3{0, height, 0}, n, c, use);
            tri(a, t, b);
            const uint32_t d0 = vertex(p0, {0, -1, 0}, c, use), d1 = vertex(p1, {0, -1, 0}, c, use),
                           dc = vertex(at, {0, -1, 0}, c, use);
            tri(d0, d1, dc);
        }
    }
    // A rounded lump: a squashed low sphere of `rings` x `segments`, its faces a little uneven.
    void blob(Vec3 at, Vec3 radii, Color c, Use use = Lit, int rings = 5, int segments = 8, uint32_t seed = 1) {
        const uint32_t base = uint32_t(mesh.vertices.size());
        for (int r = 0; r <= rings; ++r) {
            const float phi = -kPi / 2 + kPi * float(r) / float(rings);
            for (int s = 0; s <= segments; ++s) {
                // The last column repeats the first one's angle and, below, its hash, so the seam
                // closes without a gap.
                const float th = 2 * kPi * float(s % segments) / float(segments);
                // Unsigned arithmetic wraps by definition, so a given seed yields the same lump
                // each time.
                uint32_t h = (seed * 9781u + uint32_t(r) * 131u + uint32_t(s % segments) * 7919u) * 2654435761u;
                // The top eight bits give a factor from 0.88 to 1.12. The poles stay at 1 because
                // each is stored once per column, and differing bumps would tear the tip open.
                const float bump = (r == 0 || r == rings) ? 1.0f : 0.88f + 0.24f * float(h >> 24) / 255.0f;
                const Vec3 n{std::cos(phi) * std::cos(th), std::sin(phi), std::cos(phi) * std::sin(th)};
                vertex(at + Vec3{n.x * radii.x * bump, n.y * radii.y * bump, n.z * radii.z * bump}, n, c, use);
            }
        }
        // One more than `segments`, for the repeated seam column.
        const uint32_t row = uint32_t(segments + 1);
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // `b` lies one ring above `a`. At each pole one of the two triangles shrinks to
                // almost nothing, as two of its corners meet there.
                const uint32_t a = base + uint32_t(r) * row + uint32_t(s), b = a + row;
                tri(a, b, a + 1);
                tri(a + 1, b, b + 1);
            }
    }
    // A low cylinder standing on `at`.
    void column(Vec3 at, float radius, float height, int segments, Color c, Use use = Lit) {
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * kPi * float(s) / float(segments), a1 = 2 * kPi * float(s + 1) / float(segments);
            // Each edge has its own radial normal, so the side shades as round, unlike the cone's
            // flat facets.
            const Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
            const uint32_t a = vertex(at + n0 * radius, n0, c, use), b = vertex(at + n1 * radius, n1, c, use);
            const uint32_t d = vertex(at + n0 * radius + Vec3{0, height, 0}, n0, c, use),
                           e = vertex(at + n1 * radius + Vec3{0, height, 0}, n1, c, use);
            tri(a, d, b);
            tri(b, d, e);
            // The top needs its own vertices for the upward normal. There is no bottom face, so
            // the foot should rest on or in something.
            const uint32_t t0 = vertex(at + n0 * radius + Vec3{0, height, 0}, {0, 1, 0}, c, use),
                           t1 = vertex(at + n1 * radius + Vec3{0, height, 0}, {0, 1, 0}, c, use),
                           tc = vertex(at + Vec3{0, height, 0}, {0, 1, 0}, c, use);
            tri(t0, tc, t1);
        }
    }
};

// Every triangle wound the way meshes.cpp winds them (counter-clockwise from outside in the
// game's left-handed frame: the cross product of its edges points inwards), whichever
// way it was written: the vertex normals say which side is out.
void windOutwards(ColouredMesh& mesh) {
    auto& v = mesh.vertices;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t* t = &mesh.indices[i];
        const Vec3 g = cross(v[t[1]].position - v[t[0]].position, v[t[2]].position - v[t[0]].position);
        // Summing the three normals gives the outward side even where they differ. A roof triangle
        // whose cross product points up, along its normals, has two corners swapped; one with no
        // area gives 0 and is left alone.
        if (dot(g, v[t[0]].normal + v[t[1]].normal + v[t[2]].normal) > 0) std::swap(t[1], t[2]);
    }
}

}  // namespace

ColouredMesh tintedMesh(const MeshData& m) {
    ColouredMesh out;
    out.vertices.reserve(m.vertices.size());
    // White leaves the colour entirely to the tint. No rewinding is needed, as MeshData already
    // keeps the winding rule.
    for (const MeshVertex& v : m.vertices) out.vertices.push_back({v.position, v.normal, {1, 1, 1, float(Tinted)}});
    out.indices = m.indices;
    return out;
}

ColouredMesh sceneryMesh(SceneryKind kind, const Theme& theme) {
    Maker m;
    const Color bark = hex(0x6b4a2f), wood = hex(0x9a7048), white = hex(0xf2f2ee), steel = hex(0x8a9098),
                dark = hex(0x2a2d36), concrete = hex(0xa7a9a6);
    const bool snowy = theme.kind == ThemeKind::Snow;
    const Color leaf = theme.kind == ThemeKind::Park ? hex(0x3f9a3c) : hex(0x3d8a35);
    switch (kind) {
        case SceneryKind::ConeTree:
            m.column({0, 0, 0}, 0.28f, 1.6f, 6, bark);
            // The lower cone spans y 1.2 to 4.6 and the upper 3.0 to 7.0; the overlap hides the
            // upper base, and the trunk's top at 1.6 ends inside the lower cone.
            m.cone({0, 1.2f, 0}, 1.6f, 3.4f, 7, leaf, Tinted);
            m.cone({0, 3.0f, 0}, 1.15f, 4.0f, 7, leaf, Tinted);
            break;
        case SceneryKind::BallTree:
            m.column({0, 0, 0}, 0.3f, 2.4f, 6, bark);
            // The crown's lowest point is 3.7 - 1.9 = 1.8, so the trunk, 2.4 high, ends inside it.
            m.blob({0, 3.7f, 0}, {2.0f, 1.9f, 2.0f}, hex(0x4f9e3a), Tinted, 4, 7, 3);
            break;
        case SceneryKind::Pine: {
            const Color needles = hex(0x2c5a3c);
            m.column({0, 0, 0}, 0.3f, 1.5f, 6, bark);
            for (int i = 0; i < 3; ++i) {
                // Tiers start at y 1.2, 3.4 and 5.6 with radii 1.8, 1.35 and 0.9, each 3 high, so
                // they overlap by 0.8.
                const float y = 1.2f + 2.2f * float(i), r = 1.8f - 0.45f * float(i);
                m.cone({0, y, 0}, r, 3.0f, 7, needles, Tinted);
                // At 1.7 above its base the tier has narrowed to about 0.43 r, so a cap of 0.45 r
                // starts just outside it, and its tip at y + 3.05 just covers the green one.
                if (snowy) m.cone({0, y + 1.7f, 0}, r * 0.45f, 1.35f, 6, white);
            }
            break;
        }
        case SceneryKind::Cactus: {
            const Color green = hex(0x4f8a3a);
            m.column({0, 0, 0}, 0.42f, 4.0f, 7, green, Tinted);
            m.column({0.45f, 1.5f, 0}, 0.22f, 0.25f, 6, green, Tinted);
            // Spans x 0.4 to 1.1: it starts inside the trunk's radius of 0.42 and reaches past the
            // centre of the upright arm at x = 1.
            m.part(Shape::Box, {0.75f, 1.65f, 0}, {0.7f, 0.36f, 0.36f}, green, Tinted);
            m.column({1.0f, 1.5f, 0}, 0.2f, 1.5f, 6, green, Tinted);
            m.part(Shape::Box, {-0.7f, 2.3f, 0}, {0.6f, 0.34f, 0.34f}, green, Tinted);
            m.column({-0.95f, 2.2f, 0}, 0.18f, 1.2f, 6, green, Tinted);
            break;
        }
        case SceneryKind::Rock: m.blob({0, 0.5f, 0}, {1.3f, 1.0f, 1.1f}, theme.rock, Tinted, 4, 7, 5); break;
        case SceneryKind::Boulder:
            m.blob({0, 1.4f, 0}, {2.6f, 2.1f, 2.3f}, theme.rock, Tinted, 4, 8, 7);
            m.blob({1.8f, 0.6f, 1.0f}, {1.2f, 0.9f, 1.1f}, theme.rock, Tinted, 3, 6, 9);
            break;
        case SceneryKind::Mesa: {
            const Color band = Color{theme.rock.r * 0.8f, theme.rock.g * 0.8f, theme.rock.b * 0.8f, 1};
            // Starts 2 below the origin, so uneven ground does not show the open underside. The
            // tiers then meet at y 12 and 22 and end at 30.
            m.column({0, -2, 0}, 22, 14, 9, theme.rock, Tinted);
            m.column({0, 12, 0}, 19, 10, 9, band, Tinted);
            m.column({0, 22, 0}, 17, 8, 9, theme.rock, Tinted);
            break;
        }
        case SceneryKind::Arch:
            m.part(Shape::Box, {-9, 6, 0}, {5, 13, 5}, theme.rock, Tinted);
            m.part(Shape::Box, {9, 6, 0}, {5, 13, 5}, theme.rock, Tinted);
            // The lintel's underside at y 12 sinks into the pillars, which end at 12.5, and its
            // depth of 5.5 against 5 keeps the front faces from lying in one plane.
            m.part(Shape::Box, {0, 14, 0}, {24, 4, 5.5f}, theme.peak, Tinted);
            break;
        case SceneryKind::Barn: {
            const Color red = hex(0xb8322a);
            m.part(Shape::Box, {0, 2.5f, 0}, {10, 5, 7}, red);
            m.part(Shape::Wedge, {0, 6.25f, 0}, {10.6f, 2.5f, 7.4f}, hex(0x5a4a44), Lit, 90);
            // The wall's face is at z = 3.5 and the door's at 3.57; in one plane the two would
            // flicker.
            m.part(Shape::Box, {0, 1.7f, 3.52f}, {3, 3.4f, 0.1f}, white);
            break;
        }
        case SceneryKind::Cabin:
            m.part(Shape::Box, {0, 1.6f, 0}, {6, 3.2f, 5}, wood);
            m.part(Shape::Wedge, {0, 4.0f, 0}, {6.6f, 1.7f, 5.6f}, snowy ? white : hex(0x6a3a2a), Lit, 90);
            m.part(Shape::Box, {1.2f, 1.7f, 2.52f}, {1.2f, 1.0f, 0.08f}, hex(0xffd27a), Glow);
            break;
        case SceneryKind::Tower: {
            m.part(Shape::Box, {0, 15, 0}, {8, 30, 8}, dark);
            for (int i = 0; i < 7; ++i) {
                // Seven bands, centred from y = 4 to 25.6.
                const float y = 4 + 3.6f * float(i);
                for (int face = 0; face < 4; ++face)
                    m.part(Shape::Box, {0, y, 0}, {face % 2 ? 8.15f : 6.4f, 0.9f, face % 2 ? 6.4f : 8.15f},
                           face < 2 ? theme.accent2 : theme.accent, GlowTinted);
            }
            m.part(Shape::Box, {0, 30.4f, 0}, {8.4f, 0.8f, 8.4f}, theme.accent, Glow);
            break;
        }
        case SceneryKind::Billboard: {
            const bool glowing = theme.kind == ThemeKind::Neon;
            m.part(Shape::Box, {-2.8f, 2.5f, -0.2f}, {0.35f, 5, 0.35f}, steel);
            m.part(Shape::Box, {2.8f, 2.5f, -0.2f}, {0.35f, 5, 0.35f}, steel);
            m.part(Shape::Box, {0, 5.5f, -0.1f}, {8.4f, 4.4f, 0.3f}, white);
            // The layers step forward to avoid coinciding faces: the frame's front is at z 0.05,
            // this panel's at 0.13 and the stripes' at 0.19. Only this panel takes a tint.
            m.part(Shape::Box, {0, 5.5f, 0.08f}, {7.6f, 3.6f, 0.1f}, white, glowing ? GlowTinted : Tinted);
            m.part(Shape::Box, {-1.5f, 5.9f, 0.16f}, {3.2f, 0.7f, 0.06f}, dark);
            m.part(Shape::Box, {0.8f, 4.9f, 0.16f}, {4.6f, 0.5f, 0.06f}, white);
            break;
        }
        case SceneryKind::LampPost:
            m.column({0, 0, 0}, 0.14f, 6, 6, steel);
            m.part(Shape::Box, {0, 6, 0.7f}, {0.16f, 0.16f, 1.5f}, steel);
            // The lamp spans z 1.0 to 1.7 and y 5.74 to 5.96, so it overlaps the end of the arm,
            // whose underside is at 5.92.
            m.part(Shape::Box, {0, 5.85f, 1.35f}, {0.5f, 0.22f, 0.7f}, theme.kind == ThemeKind::Neon ? theme.accent2 : hex(0xfff1c0), Glow);
            break;
        case SceneryKind::Flag:
            m.column({0, 0, 0}, 0.07f, 7, 6, white);
            m.part(Shape::Box, {0, 6.1f, 1.0f}, {0.05f, 1.5f, 2.0f}, white, Tinted);
            break;
        case SceneryKind::Fence: {
            const Color rail = snowy ? hex(0x7a5a3a) : white;
            // Despite its name, `x` is used as the Z position: the fence runs along Z, like its
            // rails.
            for (float x : {-2.0f, 0.0f, 2.0f}) m.part(Shape::Box, {0, 0.6f, x}, {0.14f, 1.2f, 0.14f}, rail);
            m.part(Shape::Box, {0, 0.95f, 0}, {0.08f, 0.16f, 4.2f}, rail);
            m.part(Shape::Box, {0, 0.5f, 0}, {0.08f, 0.16f, 4.2f}, rail);
            break;
        }
        case SceneryKind::Grandstand: {
            // Steps rising away from the road (+Z faces it), a back wall and a roof on posts.
            for (int i = 0; i < 3; ++i) {
                // The blocks are 1.5, 3.1 and 4.7 tall; centring each at half its height stands
                // them all on y = 0.
                const float top = 1.5f + 1.6f * float(i);
                m.part(Shape::Box, {0, top / 2, 2.4f - 2.0f * float(i)}, {20, top, 2.0f}, i % 2 ? concrete : hex(0xc7c9c4));
            }
            m.part(Shape::Box, {0, 4.2f, -3.0f}, {20.4f, 8.4f, 0.5f}, theme.accent2);
            for (float x : {-9.8f, 9.8f}) m.part(Shape::Box, {x, 4.0f, 3.3f}, {0.3f, 8, 0.3f}, steel);
            // The last two arguments are a yaw of 0 and a pitch of -6 degrees, which tilts the
            // roof.
            m.part(Shape::Box, {0, 8.4f, 0.2f}, {21, 0.4f, 7.4f}, theme.accent, Lit, 0, -6);
            m.part(Shape::Box, {0, 0.6f, 3.45f}, {20, 1.2f, 0.1f}, theme.accent);
            break;
        }
        case SceneryKind::Crowd:
            // Only the body is marked Tinted; the head keeps its fixed colour.
            m.part(Shape::Box, {0, 0.6f, 0}, {0.56f, 1.0f, 0.12f}, white, Tinted);
            m.part(Shape::Box, {0, 1.38f, 0}, {0.36f, 0.4f, 0.12f}, hex(0xe8b890));
            break;
        case SceneryKind::Pillar:
            // Exactly 1 tall with its foot at y = 0, so a scale along Y equals the finished
            // height.
            m.part(Shape::Box, {0, 0.5f, 0}, {1.1f, 1, 1.1f}, concrete);
            break;
        // Gives an empty mesh, which windOutwards() passes over.
        case SceneryKind::Count: break;
    }
    windOutwards(m.mesh);
    // A member of a local is not moved implicitly on return, so without std::move both vectors
    // would be copied.
    return std::move(m.mesh);
}

}  // namespace sc::gl
