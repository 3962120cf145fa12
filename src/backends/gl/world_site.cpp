/*
 * Reads a level's scene objects into plain boxes, gaps and points from which its land can be
 * built. The search for the net decides everything: without an active object tagged "gameover" the
 * site comes back empty, with identity 0. Otherwise one walk over the net's level sorts the
 * colliders into lists, and a second step pairs jumps with decks, so it must run after the walk is
 * complete. The seed comes last because it hashes the roads in the order the walk found them.
 */
#include "backends/gl/world_site.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fnv1a.hpp"
#include "platform/physics.hpp"

namespace sc::gl {

namespace {

Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Half the vertical reach of a box turned by its rotation.
float verticalReach(const SiteBox& b) {
    // Each turned half axis adds its share of height, whatever its sign. With half sizes 1, 0.5
    // and 4 and a pitch of 30 degrees, the reach is 0 + 0.43 + 2 = 2.43 m.
    const Vec3 ax = b.rotation * Vec3{b.half.x, 0, 0}, ay = b.rotation * Vec3{0, b.half.y, 0},
               az = b.rotation * Vec3{0, 0, b.half.z};
    return std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y);
}

// The box a collider fills in the world, from its own size and its object's pose.
std::optional<SiteBox> colliderBox(const Object& o, const Collider& c) {
    // A collider of another kind borrows its object's visual size; with no visual either, there is
    // no box.
    Vec3 size;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c))
        size = box->size();
    else if (const auto* s = dynamic_cast<const SphereCollider*>(&c))
        size = Vec3::one() * (2 * s->radius());
    else if (const auto* cyl = dynamic_cast<const CylinderCollider*>(&c))
        size = {2 * cyl->radius(), cyl->height(), 2 * cyl->radius()};
    else if (o.visual)
        size = o.visual->size;
    else
        return std::nullopt;
    // A mirrored object has a negative scale, which would give negative half sizes that no point
    // could lie within.
    const Vec3 scale = abs3(o.lossyScale());
    SiteBox b;
    b.rotation = o.rotation();
    b.centre = o.transformPoint(c.center());
    b.half = Vec3{size.x * scale.x, size.y * scale.y, size.z * scale.z} * 0.5f;
    return b;
}

// The body may sit on the object itself or on any ancestor.
bool movesWithABody(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (p->get<RigidBody>()) return true;
    return false;
}

// Visits parents before children and skips the whole subtree under an inactive object.
template <class F>
void walk(const Object& o, const F& visit) {
    if (!o.activeInHierarchy()) return;
    visit(o);
    for (const Object* c : o.children()) walk(*c, visit);
}

const Object* findNet(const Object& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (o.compareTag("gameover")) return &o;
    for (const Object* c : o.children())
        if (const Object* n = findNet(*c)) return n;
    return nullptr;
}

Vec3 flat(Vec3 v) { return Vec3{v.x, 0, v.z}; }

}  // namespace

float SiteBox::bottom() const { return centre.y - verticalReach(*this); }
float SiteBox::top() const { return centre.y + verticalReach(*this); }

bool SiteBox::contains(Vec3 p, float margin) const {
    // Undoing the rotation puts the point in the box's own frame, where each axis is a plain range
    // check.
    const Vec3 l = rotation.inverse() * (p - centre);
    return std::fabs(l.x) <= half.x + margin && std::fabs(l.y) <= half.y + margin && std::fabs(l.z) <= half.z + margin;
}

bool SiteBox::coversXZ(float x, float z, float margin) const {
    // The box's footprint: its local axes laid flat. Boxes here are turned about Y and
    // pitched a little (ramps), so the flattened axes keep their lengths' shadows.
    const Vec3 d{x - centre.x, 0, z - centre.z};
    // A flattened axis is as long as the cosine of its tilt: pitched 30 degrees, a half length of
    // 10 covers 8.66 m of ground.
    const Vec3 ax = flat(rotation * Vec3::right()), az = flat(rotation * Vec3::forward());
    const float lx = ax.length(), lz = az.length();
    // An axis standing upright has no direction on the ground, and the divisions below would blow
    // up.
    if (lx < 1e-4f || lz < 1e-4f) return false;
    const float ex = half.x * lx, ez = half.z * lz;
    const float u = dot(d, ax) / lx, v = dot(d, az) / lz;
    return std::fabs(u) <= ex + margin && std::fabs(v) <= ez + margin;
}

const Object* levelOf(const Object& net) {
    const Object* level = &net;
    for (int i = 0; i < 2 && level->parent(); ++i) level = level->parent();
    return level;
}

uint64_t siteIdentity(const Object* net) {
    if (!net) return 0;
    const uint64_t handle = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(net));
    // The scene handle's low 16 bits land in the top bits, so an address reused under a different
    // handle can still be told apart. The final 1 keeps the result from being 0, which means no
    // level.
    return (handle ^ (uint64_t(uint32_t(net->sceneHandle())) << 48)) | 1;
}

WorldSite readSite(const Engine& engine) {
    WorldSite site;
    const Object* net = nullptr;
    for (const Object* r : engine.roots())
        if ((net = findNet(*r))) break;
    if (!net) return site;
    site.identity = siteIdentity(net);
    const std::string scene = const_cast<Engine&>(engine).scenes().activeName();
    site.timed = scene == "GamePlay";
    const Object* level = levelOf(*net);

    std::vector<std::pair<SiteBox, const Object*>> jumps, decks;
    walk(*level, [&](const Object& o) {
        // This comes before the collider check because a spawn point may have none. The first one
        // visited wins.
        if (!site.start && (o.name() == "Spawn" || o.name() == "Respawn")) {
            site.start = o.position();
            site.startForward = flat(o.forward()).normalized();
        }
        const Collider* c = o.get<Collider>();
        if (!c) return;
        const auto box = colliderBox(o, *c);
        if (!box) return;
        // Tested first, so the net never joins the triggers, props or roads.
        if (&o == net) {
            site.failNet = *box;
        } else if (c->isTrigger()) {
            site.triggers.push_back(*box);
            if (o.compareTag("jumpcollider")) jumps.emplace_back(*box, &o);
            if ((o.compareTag("Finish") || o.compareTag("finish2")) && !site.finish) {
                site.finish = box->centre;
                site.finishForward = flat(o.forward()).normalized();
            }
        } else if (movesWithABody(o) || !o.visual) {
            // Solid colliders without a visual end up here too, even if they stand still.
            site.props.push_back(*box);
        } else {
            site.roads.push_back(*box);
            if (o.compareTag("ground")) decks.emplace_back(*box, &o);
        }
    });

    // A gap runs from a jump's lip to the first deck ahead of it.
    for (const auto& [jump, object] : jumps) {
        const Vec3 ahead = flat(object->forward()).normalized();
        // Both the fallback when no deck qualifies and the longest gap possible.
        float best = 40;
        for (const auto& [deck, d] : decks) {
            const Vec3 to = flat(deck.centre - jump.centre);
            const float along = dot(to, ahead);
            const float across = std::fabs(dot(to, Vec3{ahead.z, 0, -ahead.x}));
            // A deck centred 30 m ahead with a half length of 10 begins 20 m from the jump. A
            // result of 0 or less means the deck already reaches under the jump, so it is passed
            // over.
            const float nearEdge = along - deck.half.z;
            if (along > 0 && across < 8 && nearEdge > 0) best = std::min(best, nearEdge);
        }
        SiteGap g;
        g.from = jump.centre;
        g.to = jump.centre + ahead * best;
        g.width = 2 * jump.half.x;
        site.gaps.push_back(g);
        // The last jump sets the road's width; a level without jumps keeps the default.
        site.roadWidth = g.width;
    }

    // The seed: the scene, the level and the road's own shape (timed levels share a name).
    uint64_t h = fnv1a(scene.data(), scene.size());
    h = fnv1a(level->name().data(), level->name().size(), h);
    const int32_t roads = int32_t(site.roads.size());
    h = fnv1a(&roads, sizeof roads, h);
    for (size_t i = 0; i < site.roads.size() && i < 8; ++i) {
        // Rounding to quarter metres keeps tiny float differences from usually changing the seed:
        // 1.20 and 1.30 both give 5.
        const int32_t q[3] = {int32_t(std::lround(site.roads[i].centre.x * 4)), int32_t(std::lround(site.roads[i].centre.y * 4)),
                              int32_t(std::lround(site.roads[i].centre.z * 4))};
        h = fnv1a(q, sizeof q, h);
    }
    site.seed = uint32_t(h ^ (h >> 32));
    return site;
}

}  // namespace sc::gl
