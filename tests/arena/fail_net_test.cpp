// One fall, one failure: every level of every mode, built on the real physics world, with
// a car-sized body dropped into each gap and off each edge of the road.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/physics_fixture.hpp"
#include "scenes/level_data.hpp"
#include "scenes/track_pieces.hpp"

namespace {

constexpr int kRosterSize = 6;
// Below this depth under the lowest road a falling car is far out of the level.
constexpr float kFarBelow = 30;

struct Drop {
    std::string where;
    sc::Vec3 position;
    sc::Vec3 velocity;
};

// Whether a point lies over the footprint of a solid block (seen from above).
bool overRoad(const game::TrackLayout& layout, sc::Vec3 p) {
    for (const game::TrackBlock& b : layout.blocks) {
        if (b.trigger || !b.collider) continue;
        sc::Vec3 local = b.rotation.inverse() * (p - b.position);
        if (std::fabs(local.x) < b.size.x / 2 + 1.5f && std::fabs(local.z) < b.size.z / 2 + 1.5f) return true;
    }
    return false;
}

std::vector<Drop> dropsFor(const game::TrackLayout& layout) {
    std::vector<Drop> drops;
    const sc::Vec3 up = sc::Vec3::up();
    for (size_t g = 0; g < layout.gaps.size(); ++g) {
        const game::GapSpan& gap = layout.gaps[g];
        sc::Vec3 along = gap.far - gap.lip;
        along.y = 0;
        const sc::Vec3 d = along * (1.0f / along.length());
        const std::string name = "gap " + std::to_string(g + 1);
        // Straight down the middle, and the commonest failure: a take-off too slow to clear it.
        drops.push_back({name + " middle", (gap.lip + gap.far) * 0.5f + up * 1.0f, {}});
        drops.push_back({name + " short jump", gap.lip + up * 1.5f, d * 6.0f + up * 3.0f});
    }
    // Off both edges of every road slab, halfway along it, rolling off sideways.
    for (const game::TrackBlock& b : layout.blocks) {
        if (b.trigger || !b.collider || b.tag != "ground") continue;
        const sc::Vec3 right = b.rotation * sc::Vec3{1, 0, 0};
        for (float side : {-1.0f, 1.0f}) {
            sc::Vec3 p = b.position + right * (side * (b.size.x / 2 + 3.0f)) + up * 1.5f;
            if (overRoad(layout, p)) continue;  // the inside of a bend: another slab is there
            drops.push_back({b.name + (side < 0 ? " left edge" : " right edge"), p, right * (side * 4.0f)});
        }
    }
    return drops;
}

// A level's solid road and volumes in a physics world of their own.
struct LevelWorld {
    sc::test::PhysicsWorld p;
    explicit LevelWorld(const game::TrackLayout& layout) {
        for (const game::TrackBlock& b : layout.blocks) {
            if (!b.collider) continue;
            sc::Object& o = p.box(b.name, b.position, b.size, b.trigger, b.tag);
            o.setRotation(b.rotation);
            o.setLayer(b.trigger ? game::kVolumeLayer : game::kTrackLayer);
        }
        p.engine().frame();
    }

    // Every "gameover" volume a car-sized body falling from `drop` enters, until it is far
    // below the road or has fallen for 8 s.
    int failVolumesMet(const Drop& drop, float lowestRoad, bool& fellFar) {
        sc::Object& car = p.engine().create("Car");
        car.setPosition(drop.position);
        car.add<sc::BoxCollider>(sc::Vec3{1.8f, 1.0f, 4.0f});
        auto& body = car.add<sc::RigidBody>(1200.0f);
        auto& contacts = car.add<sc::test::ContactLog>(p.world.get());
        body.setVelocity(drop.velocity);
        fellFar = false;
        for (int step = 0; step < 50 * 8 && !fellFar; ++step) {
            p.runSteps(1);
            fellFar = car.position().y < lowestRoad - kFarBelow;
        }
        int met = 0;
        for (const auto& e : contacts.entries) met += e.trigger && e.otherTag == "gameover";
        p.engine().destroy(car);
        p.engine().frame();
        return met;
    }
};

class FailNet : public ::testing::TestWithParam<int> {};

TEST_P(FailNet, EveryFallFromEveryLevelMeetsExactlyOneFailVolume) {
    const int mode = GetParam();
    game::ModeLevels levels = game::loadModeLevels(game::modeLevelsFile(STUNTCAR_DATA_DIR, mode), mode, kRosterSize);
    for (const game::LevelDef& level : levels.levels) {
        const game::TrackLayout layout = game::layoutTrack(level.pieces, levels.layoutOptions(level));
        float lowestRoad = 1e9f;
        for (const game::RouteSample& s : layout.route) lowestRoad = std::min(lowestRoad, s.position.y);
        const std::vector<Drop> drops = dropsFor(layout);
        ASSERT_GE(drops.size(), 2 * layout.gaps.size() + 2);
        LevelWorld world(layout);
        for (const Drop& drop : drops) {
            bool fellFar = false;
            const int met = world.failVolumesMet(drop, lowestRoad, fellFar);
            EXPECT_EQ(met, 1) << "mode " << mode << " level " << level.number << ", " << drop.where;
            EXPECT_TRUE(fellFar) << "mode " << mode << " level " << level.number << ", " << drop.where
                                 << ": the body came to rest on something";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, FailNet, ::testing::Range(1, 6));

}  // namespace
