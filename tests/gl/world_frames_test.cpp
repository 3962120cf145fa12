// The world of a level as the window draws it, without the interface: the same shots of
// the same levels every run (the chase camera behind the car at rest, a fixed camera over
// the track, each theme at a jump), written into the build tree (world-frames/, and
// half-size copies in world-frames/small/ for docs/screens/) and checked pixel by pixel:
// sky above the horizon, land below it, never the clear colour.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_fixture.hpp"
#include "backends/gl/world_renderer.hpp"
#include "backends/gl/world_site.hpp"
#include "backends/gl/world_theme.hpp"
#include "core/selections.hpp"
#include "gl/gl_context.hpp"
#include "platform/camera.hpp"
#include "scenes/track_builder.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::GlContext;
using Image = GlContext::Image;
using sc::test::halfSize;

const fs::path kOut = fs::path(STUNTCAR_BINARY_DIR) / "world-frames";
// Nothing the world draws is this colour: a pixel of it is one the world left undrawn.
constexpr sc::Color kClear{1, 0, 1, 1};

int distance(std::array<int, 3> a, std::array<int, 3> b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// How far a colour lies from the gradient between two (its nearest blend of them).
int distanceToGradient(std::array<int, 3> c, std::array<int, 3> a, std::array<int, 3> b) {
    int best = 1 << 30;
    for (int i = 0; i <= 16; ++i) {
        std::array<int, 3> m;
        for (int k = 0; k < 3; ++k) m[size_t(k)] = a[size_t(k)] + (b[size_t(k)] - a[size_t(k)]) * i / 16;
        best = std::min(best, distance(c, m));
    }
    return best;
}

class WorldFrames : public ::testing::Test {
protected:
    GlContext& gl = GlContext::shared();
    std::unique_ptr<sc::test::GameFixture> game;
    std::unique_ptr<sc::gl::WorldRenderer> world;

    static void SetUpTestSuite() {
        fs::create_directories(kOut / "small");
        stbi_write_png_compression_level = 9;  // the small copies go into the repository
    }
    sc::Engine& e() { return game->engine(); }

    void startArena(int mode, int level) {
        game = std::make_unique<sc::test::ArenaFixture>(mode, level);
        makeRenderer();
    }
    void startTimed() {
        auto f = std::make_unique<sc::test::GameFixture>("GamePlay");
        f->prefs.setInt(game::keys::selectedVehicle, 1);
        f->host->start();
        game = std::move(f);
        makeRenderer();
    }
    void makeRenderer() {
        sc::gl::RendererOptions options;
        options.clearColor = kClear;
        world = std::make_unique<sc::gl::WorldRenderer>(options);
    }
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            e().frame(1 / 60.0f);
            world->observe(e());
        }
    }
    // The sky of an arena level, as its controller could have drawn it.
    void sky(int index) { e().sky = game::arenaSkyMaterials()[size_t(index)]; }
    // A camera above everything the level's own cameras show, at `eye` looking at `target`.
    void fixedCamera(sc::Vec3 eye, sc::Vec3 target) {
        sc::Object& o = e().create("TestCamera");
        o.setPosition(eye);
        o.lookAt(target);
        auto& cam = o.add<sc::Camera>();
        cam.depth = 1000;
        cam.fieldOfView = 60;
        cam.farPlane = 2000;
    }
    Image picture(const std::string& name) {
        gl.target(1280, 720);
        world->draw(e(), 1280, 720);
        world->draw(e(), 1280, 720);  // the second frame: what a player sees after the first
        Image img = gl.read();
        EXPECT_TRUE(img.writePng(kOut / (name + ".png")));
        EXPECT_TRUE(halfSize(img).writePng(kOut / "small" / (name + ".png")));
        return img;
    }
    static int clearPixels(const Image& img) {
        int n = 0;
        for (int y = 0; y < img.height; y += 2)
            for (int x = 0; x < img.width; x += 2) n += distance(img.at(x, y), {255, 0, 255}) < 30;
        return n;
    }
};

TEST_F(WorldFrames, TheSameShotsBeforeAndAfter) {
    startArena(1, 1);
    sky(0);
    run(5.5);
    picture("chase_mode1_level1");

    startArena(3, 4);
    sky(1);
    run(5.5);
    auto* arena = static_cast<sc::test::ArenaFixture*>(game.get());
    const sc::Vec3 spawn = arena->gm().levels[3]->carSpawnPosition.get()->position();
    fixedCamera(spawn + sc::Vec3{40, 30, 40}, spawn + sc::Vec3{0, 0, 110});
    picture("aerial_mode3_level4");

    startTimed();
    run(7.0);
    picture("chase_timed_level1");
}

// The world drawn smaller and laid over the screen (as the presets below high draw it)
// covers the whole screen and shows what the full-size picture shows there, only softer:
// every 40-pixel block of it has the full picture's colour, near enough.
TEST_F(WorldFrames, APictureDrawnSmallerCoversTheScreenAsTheFullOneDoes) {
    startArena(1, 1);
    sky(0);
    run(5.5);
    auto shot = [&](float scale) {
        sc::gl::RendererOptions options;
        options.clearColor = kClear;
        options.renderScale = scale;
        world = std::make_unique<sc::gl::WorldRenderer>(options);
        gl.target(1280, 720);
        world->draw(e(), 1280, 720);
        world->draw(e(), 1280, 720);
        return gl.read();
    };
    const Image full = shot(1), smaller = shot(0.75f);
    EXPECT_EQ(clearPixels(smaller), 0) << "the world left pixels undrawn";
    constexpr int kBlock = 40;
    auto mean = [&](const Image& img, int bx, int by) {
        std::array<int, 3> sum{0, 0, 0};
        for (int y = by; y < by + kBlock; ++y)
            for (int x = bx; x < bx + kBlock; ++x)
                for (size_t k = 0; k < 3; ++k) sum[k] += img.at(x, y)[k];
        for (int& v : sum) v /= kBlock * kBlock;
        return sum;
    };
    int worst = 0, worstX = 0, worstY = 0;
    for (int by = 0; by < 720; by += kBlock)
        for (int bx = 0; bx < 1280; bx += kBlock)
            if (const int d = distance(mean(full, bx, by), mean(smaller, bx, by)); d > worst) worst = d, worstX = bx, worstY = by;
    EXPECT_LT(worst, 36) << "the block at " << worstX << "," << worstY;
}

// A theme's look at a jump of the first level: the camera beside the gap, a little above
// the road, the horizon across the middle of the picture.
struct ThemeCase {
    int sky;  // index of the arena's skies; -1 a timed level
    const char* picture;
};

void PrintTo(const ThemeCase& c, std::ostream* out) { *out << c.picture; }

class ThemeFrames : public WorldFrames, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeFrames, SkyAboveTheHorizonLandBelowItAndNothingUndrawn) {
    const ThemeCase c = GetParam();
    // Past the opening shots, which would stand in front of the test's camera.
    if (c.sky < 0) {
        startTimed();
        run(7.0);
    } else {
        startArena(1, 1);
        sky(c.sky);
        run(5.5);
    }
    const sc::gl::WorldSite site = sc::gl::readSite(e());
    ASSERT_FALSE(site.gaps.empty());
    const sc::gl::SiteGap& gap = site.gaps.front();
    const sc::Vec3 along = (gap.to - gap.from).normalized(), side{along.z, 0, -along.x};
    const sc::Vec3 middle = (gap.from + gap.to) * 0.5f;
    // Level with the horizon: the eye 9 m up, looking at a point 9 m up far across the gap.
    fixedCamera(middle - along * 38 + side * 22 + sc::Vec3{0, 9, 0}, middle + along * 60 - side * 6 + sc::Vec3{0, 6, 0});
    const Image img = picture(c.picture);
    EXPECT_EQ(clearPixels(img), 0) << "the world left pixels undrawn";

    const bool timed = c.sky < 0;
    const sc::gl::Theme& theme =
        sc::gl::themeFor(timed ? sc::SkyMaterial{} : game::arenaSkyMaterials()[size_t(c.sky)], timed);
    auto rgb = [](sc::Color k) {
        return std::array<int, 3>{int(k.r * 255), int(k.g * 255), int(k.b * 255)};
    };
    const auto zenith = rgb(theme.zenith), horizon = rgb(theme.horizon), land = rgb(theme.land);
    // What the land is drawn with: its ground, paths, rock, water and the bed under it.
    auto toLand = [&](std::array<int, 3> c) {
        int best = distance(c, land);
        for (sc::Color k : {theme.path, theme.rock, theme.water, theme.seabed}) best = std::min(best, distance(c, rgb(k)));
        return best;
    };
    // Above the horizon: the sky's gradient (between its zenith and its horizon, clouds
    // aside), seen along the top of the picture.
    int skyLike = 0, samples = 0;
    for (int x = 20; x < 1280; x += 40) {
        const auto top = img.at(x, 12);
        const int toSky = distanceToGradient(top, zenith, horizon);
        skyLike += toSky < distance(top, land) || toSky < 90;
        ++samples;
    }
    // Well below the horizon, right of the road: the land, lit and shaded, nearer the
    // colours it is drawn with than the haze the sky shows at the horizon (as a missing
    // land would show it) or the sky's zenith.
    int landLike = 0, landSamples = 0;
    std::array<int, 3> sum{0, 0, 0};
    for (int y = 480; y < 720; y += 20)
        for (int x = 900; x < 1280; x += 40) {
            const auto low = img.at(x, y);
            for (size_t k = 0; k < 3; ++k) sum[k] += low[k];
            landLike += toLand(low) < std::min({distance(low, zenith), distance(low, horizon), 200});
            ++landSamples;
        }
    EXPECT_GE(skyLike, samples * 3 / 4) << c.picture << ": the top of the picture is not sky";
    EXPECT_GE(landLike, landSamples / 2) << c.picture << ": the bottom of the picture is not land (on average "
                                         << sum[0] / landSamples << "," << sum[1] / landSamples << ","
                                         << sum[2] / landSamples << ")";
}

INSTANTIATE_TEST_SUITE_P(EveryTheme, ThemeFrames,
                         ::testing::Values(ThemeCase{0, "theme_meadow_morning"}, ThemeCase{3, "theme_desert_noon"},
                                           ThemeCase{1, "theme_canyon_dusk"}, ThemeCase{2, "theme_snowy_evening"},
                                           ThemeCase{4, "theme_neon_night"}, ThemeCase{-1, "theme_timed_park"}),
                         [](const auto& p) { return std::string(p.param.picture); });

}  // namespace
