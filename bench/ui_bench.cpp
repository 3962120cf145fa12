// What the screens layer costs a frame: the HUD of a level, a full-screen panel and the
// busiest menu screen drawn at 1280x720 over a cleared framebuffer (Mesa's software
// renderer; run with LP_NUM_THREADS unset for its usual worker threads).
#include <benchmark/benchmark.h>

#include "app/game_fixture.hpp"
#include "backends/gl/ui_layer.hpp"
#include "gl/gl_context.hpp"

namespace {

void drawFrames(benchmark::State& state, sc::test::GameFixture& game) {
    auto& gl = sc::test::GlContext::shared();
    sc::gl::UiLayer ui(game.engine(), STUNTCAR_DATA_DIR);
    gl.target(1280, 720);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        ui.draw(1280, 720);
        glFinish();
    }
    state.counters["draw_calls"] = ui.lastDrawCalls();
}

// The HUD and driving controls of the heaviest level while it is played.
void BM_LevelHud(benchmark::State& state) {
    sc::test::ArenaFixture game(4, 15);
    game.engine().advance(3.0);
    drawFrames(state, game);
}
BENCHMARK(BM_LevelHud)->Unit(benchmark::kMillisecond);

// A versus level's start: the full-screen panel over the HUD.
void BM_VersusPanel(benchmark::State& state) {
    sc::test::ArenaFixture game(2, 1);
    game.engine().advance(1.0);
    drawFrames(state, game);
}
BENCHMARK(BM_VersusPanel)->Unit(benchmark::kMillisecond);

void BM_CarShop(benchmark::State& state) {
    sc::test::GameFixture game("MainMenu");
    game.consentGiven();
    game.host->start();
    game.engine().advance(1.0);
    game.engine().find("Canvas/MainMenuPanel/PlayButton")->get<sc::Button>()->click();
    game.engine().advance(4.0);
    drawFrames(state, game);
}
BENCHMARK(BM_CarShop)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
void BM_ClearOnly(benchmark::State& state) {
    auto& gl = sc::test::GlContext::shared();
    gl.target(1280, 720);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMillisecond);
}  // namespace
