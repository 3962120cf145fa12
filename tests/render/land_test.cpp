// The land around every level, made without a window from the level's objects: what
// stands on it keeps off the road and out of every volume the car must pass through, the
// same level makes the same land, and the land lies under the road and over the net.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/game_fixture.hpp"
#include "arena/levels_info.hpp"
#include "backends/gl/land.hpp"
#include "backends/gl/quality.hpp"
#include "backends/gl/world_site.hpp"
#include "backends/gl/world_theme.hpp"
#include "scenes/level_data.hpp"

namespace {

using sc::gl::Land;
using sc::gl::SceneryInstance;
using sc::gl::SiteBox;
using sc::gl::WorldSite;

// Whether a thing and a box are too far apart to touch: their bounding circles, seen from above.
bool farApart(const SceneryInstance& s, const SiteBox& b) {
    const float reach = b.half.length() + s.radius;
    const float dx = s.position.x - b.centre.x, dz = s.position.z - b.centre.z;
    return dx * dx + dz * dz > reach * reach;
}

// Whether a standing thing's footprint (a circle) overlaps a box's footprint, tested on
// its own: the box's corners laid flat and the circle pushed out of each edge.
bool overlapsFootprint(const SceneryInstance& s, const SiteBox& b) {
    if (farApart(s, b)) return false;
    const sc::Vec3 ax = b.rotation * sc::Vec3::right(), az = b.rotation * sc::Vec3::forward();
    const sc::Vec3 fx = sc::Vec3{ax.x, 0, ax.z}, fz = sc::Vec3{az.x, 0, az.z};
    const sc::Vec3 d{s.position.x - b.centre.x, 0, s.position.z - b.centre.z};
    const float u = sc::dot(d, fx.normalized()), v = sc::dot(d, fz.normalized());
    const float ex = b.half.x * fx.length(), ez = b.half.z * fz.length();
    const float du = std::max(0.0f, std::fabs(u) - ex), dv = std::max(0.0f, std::fabs(v) - ez);
    return du * du + dv * dv < s.radius * s.radius;
}

// Whether any point of a standing thing's column (its axis, at its radius around) lies
// inside a box.
bool insideVolume(const SceneryInstance& s, const SiteBox& b) {
    if (farApart(s, b)) return false;
    const sc::Quat toBox = b.rotation.inverse();
    for (float t = 0; t <= 1.0f; t += 0.125f)
        for (int a = 0; a < 8; ++a) {
            const float angle = float(a) * 0.785398f;
            const sc::Vec3 p = s.position + sc::Vec3{std::cos(angle) * s.radius, s.height * t, std::sin(angle) * s.radius};
            const sc::Vec3 l = toBox * (p - b.centre);
            if (std::fabs(l.x) <= b.half.x && std::fabs(l.y) <= b.half.y && std::fabs(l.z) <= b.half.z) return true;
        }
    return false;
}

struct Checked {
    std::string level;
    size_t scenery = 0, supports = 0;
};

// A level's land, in a theme that turns with `turn` (every level checks one, so each
// theme is checked on a share of the levels), at the medium preset and at the high one
// (which adds the far detail): nothing on the road, nothing in a volume, supports out of
// the volumes too, the ground under the road and the land over the net.
void checkLand(const WorldSite& site, const std::string& level, Checked& out, size_t turn) {
    ASSERT_NE(site.identity, 0u) << level;
    ASSERT_FALSE(site.roads.empty()) << level;
    const sc::gl::Theme& theme = sc::gl::allThemes()[turn % sc::gl::allThemes().size()];
    for (sc::gl::Quality q : {sc::gl::Quality::Medium, sc::gl::Quality::High}) {
            const Land land = sc::gl::buildLand(site, theme, sc::gl::settingsFor(q).land);
            ASSERT_FALSE(land.heights.empty()) << level;
            for (const SceneryInstance& s : land.scenery) {
                for (const SiteBox& road : site.roads)
                    ASSERT_FALSE(overlapsFootprint(s, road))
                        << level << " " << theme.name << ": scenery kind " << int(s.kind) << " at " << s.position.x << ","
                        << s.position.z << " stands on the road";
                for (const SiteBox& volume : site.triggers)
                    ASSERT_FALSE(insideVolume(s, volume)) << level << " " << theme.name << ": scenery kind "
                                                          << int(s.kind) << " in a volume";
            }
            for (const SceneryInstance& s : land.supports)
                for (const SiteBox& volume : site.triggers)
                    ASSERT_FALSE(insideVolume(s, volume)) << level << ": a support in a volume";
            // The land never rises through the road, and stays over the net that catches a fall.
            for (const SiteBox& road : site.roads)
                EXPECT_LE(land.heightAt(road.centre.x, road.centre.z), road.top() + 0.01f) << level;
            if (site.failNet)
                for (size_t i = 0; i < land.heights.size(); i += 7) {
                    const float x = land.xs[i % land.xs.size()], z = land.zs[i / land.xs.size()];
                    if (site.failNet->coversXZ(x, z)) ASSERT_GT(land.heights[i], site.failNet->top()) << level;
                }
            if (q == sc::gl::Quality::Medium) {
                out.scenery += land.scenery.size();
                out.supports += land.supports.size();
            }
    }
}

class EveryArenaLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryArenaLevel, KeepsItsSceneryOffTheRoadAndOutOfEveryVolume) {
    const int mode = GetParam();
    sc::test::ArenaFixture arena(mode, 1);
    Checked total;
    auto& levels = arena.gm().levels;
    for (size_t i = 0; i < levels.size(); ++i) {
        for (auto& other : levels) other.get()->levelObject.get()->setActive(false);
        levels[i].get()->levelObject.get()->setActive(true);
        const WorldSite site = sc::gl::readSite(arena.engine());
        checkLand(site, "mode " + std::to_string(mode) + " level " + std::to_string(i + 1), total, size_t(mode) + i);
    }
    // A land with things on it, not one that passes by being empty.
    EXPECT_GT(total.scenery, levels.size() * 40);
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryArenaLevel, ::testing::Values(1, 2, 3, 4, 5));

TEST(EveryTimedLevel, KeepsItsSceneryOffTheRoadAndOutOfEveryVolume) {
    Checked total;
    for (int n = 1; n <= 20; ++n) {
        sc::test::GameFixture f("GamePlay");
        f.prefs.setInt(game::keys::level, n);
        f.prefs.setInt(game::keys::selectedVehicle, 1);
        f.host->start();
        f.engine().frame();
        const WorldSite site = sc::gl::readSite(f.engine());
        EXPECT_TRUE(site.timed);
        checkLand(site, "timed level " + std::to_string(n), total, size_t(n));
    }
    EXPECT_GT(total.scenery, 20u * 40);
}

// Two builds of the same level, each from a scene of its own, make the same land; another
// level makes another.
TEST(Land, TheSameLevelBuildsTheSameLandTwiceAndAnotherLevelAnother) {
    auto landOf = [](int mode, int level) {
        sc::test::ArenaFixture arena(mode, level);
        const WorldSite site = sc::gl::readSite(arena.engine());
        return sc::gl::buildLand(site, sc::gl::allThemes()[0], {});
    };
    const Land a = landOf(3, 4), b = landOf(3, 4), other = landOf(3, 5);
    ASSERT_GT(a.scenery.size(), 50u);
    ASSERT_EQ(a.scenery.size(), b.scenery.size());
    for (size_t i = 0; i < a.scenery.size(); ++i) {
        EXPECT_EQ(a.scenery[i].kind, b.scenery[i].kind) << i;
        EXPECT_EQ(a.scenery[i].position, b.scenery[i].position) << i;
        EXPECT_EQ(a.scenery[i].yaw, b.scenery[i].yaw) << i;
    }
    EXPECT_EQ(a.heights, b.heights);
    EXPECT_EQ(a.supports.size(), b.supports.size());
    bool differs = a.scenery.size() != other.scenery.size();
    for (size_t i = 0; !differs && i < a.scenery.size(); ++i) differs = !(a.scenery[i].position == other.scenery[i].position);
    EXPECT_TRUE(differs) << "two levels with the same land";
}

// The player's scenery density thins a preset's scattering, near and far: none of it at
// 0 % (the stands, flags, fences and billboards along the road stay), the preset's own at
// 100 %, and what a lower density keeps is part of what a higher one does (the same trees,
// not others).
TEST(Land, SceneryDensityThinsThePresetsScattering) {
    using sc::gl::Quality;
    sc::test::ArenaFixture arena(3, 4);
    const WorldSite site = sc::gl::readSite(arena.engine());
    const sc::gl::Theme& meadow = sc::gl::allThemes()[0];
    const sc::gl::QualitySettings high = sc::gl::settingsFor(Quality::High);
    auto scenery = [&](float share) { return sc::gl::buildLand(site, meadow, sc::gl::landFor(high, share)).scenery; };
    const auto full = scenery(1), half = scenery(0.5f), none = scenery(0);
    EXPECT_EQ(full.size(), scenery(2).size()) << "more than the preset's own is the preset's own";
    EXPECT_EQ(full.size(), sc::gl::buildLand(site, meadow, high.land).scenery.size());
    auto within = [](const std::vector<SceneryInstance>& part, const std::vector<SceneryInstance>& whole) {
        for (const SceneryInstance& s : part)
            if (std::none_of(whole.begin(), whole.end(), [&](const SceneryInstance& w) { return w.position == s.position; }))
                return false;
        return true;
    };
    EXPECT_TRUE(within(none, half));
    EXPECT_TRUE(within(half, full));
    const size_t scattered = full.size() - none.size(), halfScattered = half.size() - none.size();
    ASSERT_GT(scattered, 50u);
    EXPECT_GT(halfScattered, scattered / 4);
    EXPECT_LT(halfScattered, scattered * 3 / 4);
    const sc::gl::LandOptions farHalf = sc::gl::landFor(high, 0.5f);
    EXPECT_FLOAT_EQ(farHalf.farDensity, high.land.farDensity * 0.5f);
    EXPECT_FLOAT_EQ(farHalf.sceneryReach, high.land.sceneryReach) << "the reach stays the preset's";
}

// Under a gap the land falls into a valley with water in it, below the road on either
// side; raised road stands on supports that reach the ground.
TEST(Land, GapsHaveValleysWithWaterAndRaisedRoadHasSupports) {
    sc::test::ArenaFixture arena(1, 1);
    const WorldSite site = sc::gl::readSite(arena.engine());
    ASSERT_FALSE(site.gaps.empty()) << "the first level has a jump";
    const Land land = sc::gl::buildLand(site, sc::gl::allThemes()[0], {});
    for (const sc::gl::SiteGap& g : site.gaps) {
        const sc::Vec3 middle = (g.from + g.to) * 0.5f;
        EXPECT_LT(land.heightAt(middle.x, middle.z), land.waterLevel) << "a valley under the gap";
        EXPECT_LT(land.waterLevel, land.ground);
    }
    ASSERT_FALSE(land.supports.empty());
    for (const SceneryInstance& s : land.supports) {
        EXPECT_NEAR(s.position.y, land.heightAt(s.position.x, s.position.z) - 0.5f, 0.05f) << "stands on the ground";
        EXPECT_GT(s.height, 1.0f);
    }
}

// The themes the skies name, and the park for every timed level.
TEST(Themes, EachSkyHasItsThemeAndTimedLevelsThePark) {
    using sc::gl::ThemeKind;
    const struct {
        const char* sky;
        bool timed;
        ThemeKind theme;
    } cases[] = {
        {"Day", false, ThemeKind::Meadow},    {"Overcast", false, ThemeKind::Desert}, {"Sunset", false, ThemeKind::Canyon},
        {"Dusk", false, ThemeKind::Snow},     {"Night", false, ThemeKind::Neon},      {"Night", true, ThemeKind::Park},
        {"Day", true, ThemeKind::Park},       {"", false, ThemeKind::Meadow},
    };
    for (const auto& c : cases) EXPECT_EQ(sc::gl::themeFor(sc::SkyMaterial{c.sky}, c.timed).kind, c.theme) << c.sky;
    // A sky without a theme keeps its own colours.
    const sc::SkyMaterial menu{"", sc::Color{0.1f, 0.2f, 0.3f, 1}, sc::Color{0.4f, 0.5f, 0.6f, 1}};
    EXPECT_EQ(sc::gl::themeFor(menu, false).horizon.g, 0.5f);
}

// The presets by name, and the one a measured frame time picks.
TEST(Quality, PresetsByNameAndByMeasuredFrameTime) {
    using sc::gl::Quality;
    EXPECT_EQ(sc::gl::qualityNamed("low"), Quality::Low);
    EXPECT_EQ(sc::gl::qualityNamed("medium"), Quality::Medium);
    EXPECT_EQ(sc::gl::qualityNamed("high"), Quality::High);
    EXPECT_FALSE(sc::gl::qualityNamed("ultra"));
    EXPECT_FALSE(sc::gl::qualityNamed("High"));
    for (Quality q : {Quality::Low, Quality::Medium, Quality::High}) EXPECT_EQ(sc::gl::qualityNamed(sc::gl::qualityName(q)), q);
    const struct {
        double ms;
        Quality q;
    } cases[] = {{2, Quality::High}, {5, Quality::High}, {6, Quality::Medium}, {13, Quality::Medium},
                 {14, Quality::Low}, {40, Quality::Low}};
    for (const auto& c : cases) EXPECT_EQ(sc::gl::qualityForFrameTime(c.ms / 1000), c.q) << c.ms << " ms";
    EXPECT_EQ(sc::gl::settingsFor(Quality::Low).shadowMapSize, 512);
    EXPECT_LT(sc::gl::settingsFor(Quality::Low).land.sceneryReach, sc::gl::settingsFor(Quality::Medium).land.sceneryReach);
}

}  // namespace
