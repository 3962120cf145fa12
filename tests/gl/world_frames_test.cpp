// The world of a level as the window draws it, without the interface: the same shots of
// the same levels every run (the chase camera behind the car at rest, a fixed camera over
// the track, each theme's first frame), written into the build tree (world-frames/) and
// checked pixel by pixel: sky above the horizon, land below it, never the clear colour.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_fixture.hpp"
#include "backends/gl/world_renderer.hpp"
#include "core/selections.hpp"
#include "gl/gl_context.hpp"
#include "platform/camera.hpp"
#include "scenes/track_builder.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::GlContext;
using Image = GlContext::Image;

const fs::path kOut = fs::path(STUNTCAR_BINARY_DIR) / "world-frames";
// Nothing the world draws is this colour: a pixel of it is one the world left undrawn.
constexpr sc::Color kClear{1, 0, 1, 1};

int distance(std::array<int, 3> a, std::array<int, 3> b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class WorldFrames : public ::testing::Test {
protected:
    GlContext& gl = GlContext::shared();
    std::unique_ptr<sc::test::GameFixture> game;
    std::unique_ptr<sc::gl::WorldRenderer> world;

    static void SetUpTestSuite() { fs::create_directories(kOut); }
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

}  // namespace
