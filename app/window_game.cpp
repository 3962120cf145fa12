#include "window_game.hpp"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <deque>
#include <filesystem>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "automation_server.hpp"
#include "replay/watch_best.hpp"
#include "replay_controls.hpp"
#include "replay_viewer.hpp"
#include "backends/audio/openal_audio.hpp"
#include "dev_overlay.hpp"
#include "backends/gl/frame_capture.hpp"
#include "backends/gl/ui_layer.hpp"
#include "backends/gl/world_renderer.hpp"
#include "backends/sdl/gamepad.hpp"
#include "backends/sdl/keys.hpp"
#include "core/options.hpp"
#include "core/pref_keys.hpp"
#include "frontend/help_screen.hpp"
#include "platform/ui.hpp"
#include "core/screen_library.hpp"
#include "editor/level_file_watch.hpp"
#include "editor/level_workshop.hpp"
#include "editor/screen_files_watch.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/timed_scene.hpp"

namespace app {

namespace {

constexpr float kVignetteFadePerSecond = 4;
// The first start's measurement of the machine: this much drawing of a level's world at
// the medium preset, after the frames that built its land.
constexpr double kQualityMeasureSeconds = 2;
constexpr int kQualityMeasureSkippedFrames = 20;

// Behind the second chance and the failure the level stays in view, dimmed by the panel,
// instead of the camera's view of the car falling away below it.
void holdViewWhileFailing(const sc::Engine& engine, sc::gl::WorldRenderer& renderer) {
    bool failing = false;
    for (const char* panel : {game::arena_paths::kRewardedPanel, game::arena_paths::kFailedPanel,
                              game::timed_paths::kOneMoreChancePanel, game::timed_paths::kWatchVideoPanel})
        if (const sc::Object* o = engine.find(panel); o && o->activeInHierarchy()) failing = true;
    renderer.setHoldView(failing);
}

}  // namespace

struct WindowedGame::Impl : sc::EngineSystem {
    Impl(sc::sdl::WindowOptions options, sc::gl::RendererOptions look) {
        window = std::make_unique<sc::sdl::Window>(options);
        software = sc::sdl::isSoftwareRenderer(window->rendererName());
        renderer = std::make_unique<sc::gl::WorldRenderer>(look);
        overlay = std::make_unique<DevOverlay>(window->handle(), window->glContext());
        rendererName = window->rendererName();
    }
    void afterFrame() override {
        if (engine) renderer->observe(*engine);
    }
    sc::Engine* engine = nullptr;
    std::unique_ptr<sc::sdl::Window> window;
    std::unique_ptr<sc::gl::WorldRenderer> renderer;
    bool software = false;
    std::unique_ptr<DevOverlay> overlay;
    std::string rendererName;
    int screenshots = 0;
    sc::sdl::Gamepads pads;
    std::unique_ptr<sc::gl::UiLayer> ui;
    std::unique_ptr<sc::audio::OpenAlAudio> audio;
    uint64_t lastCounter = 0;
    double realTime = 0;
    float vignette = 0;
    bool touchControlsAllowed = true;
    // The first start's measurement: on while no preset was given or saved.
    bool measuring = false;
    int measureSkipped = 0;
    FrameStats measured;
    int optionsRevision = -1;  // of the PlayerOptions last applied
    int optionsQuality = -1;   // the options screen's preset as last applied
};

namespace {

// Gives a failure to open the window, the renderer or the overlay a type of its own, so a caller
// can tell it from other errors. Exceptions that are not runtime errors pass through unchanged.
std::unique_ptr<WindowedGame::Impl> openWindow(const sc::sdl::WindowOptions& options,
                                               const sc::gl::RendererOptions& look) {
    try {
        return std::make_unique<WindowedGame::Impl>(options, look);
    } catch (const std::runtime_error& e) {
        throw WindowUnavailable(e.what());
    }
}

}  // namespace

namespace {

// The preset asked for on the command line, else the saved one, else none.
std::optional<sc::gl::Quality> presetOf(game::GameHost& host, const sc::sdl::WindowOptions& options) {
    if (auto asked = sc::gl::qualityNamed(options.quality)) return asked;
    const std::optional<std::string> saved = host.engine().prefs().getString(game::keys::graphicsQuality);
    if (!saved) return std::nullopt;
    if (auto q = sc::gl::qualityNamed(*saved)) return q;
    host.engine().log().warning("\"GraphicsQuality\" is '" + *saved + "', not low, medium or high: drawing at medium");
    return std::nullopt;
}

sc::gl::RendererOptions withPreset(sc::gl::RendererOptions look, std::optional<sc::gl::Quality> preset) {
    if (preset) look.quality = *preset;
    return look;
}

// The renderer as the player's options left it at the last start: no shadow map with the
// shadows off, the share of the scenery the density keeps. (Bloom and the quality preset
// are saved for a renderer that has them.)
sc::gl::RendererOptions savedLook(game::GameHost& host, sc::gl::RendererOptions look) {
    if (const game::PlayerOptions* options = host.engine().service<game::PlayerOptions>()) {
        if (!options->values.shadows) look.shadowMapSize = 0;
        look.sceneryShare = float(options->values.sceneryDensity) / 100;
    }
    return look;
}

}  // namespace

WindowedGame::WindowedGame(game::GameHost& host, const sc::sdl::WindowOptions& options,
                           const sc::gl::RendererOptions& look)
    : impl_(openWindow(options, savedLook(host, withPreset(look, presetOf(host, options))))), host_(&host) {
    presetGiven_ = presetOf(host, options).has_value();
    impl_->touchControlsAllowed = options.touchControls;
    bind();
    impl_->lastCounter = SDL_GetPerformanceCounter();
}

void WindowedGame::bind() {
    game::GameHost& host = *host_;
    impl_->ui = std::make_unique<sc::gl::UiLayer>(host.engine(), host.options().contentDir);
    impl_->ui->setTouchControlsVisible(impl_->touchControlsAllowed && !watchOnly_);
    if (overlay_) impl_->ui->setOverlay(overlay_);
    impl_->engine = &host.engine();
    impl_->audio = sc::audio::installOpenAlAudio(host.engine(), host.options().contentDir);
    host.engine().addSystem(impl_.get());
    sc::Device& device = host.engine().device();
    device.onVibrate = [this] { impl_->pads.rumble(); };
}

void WindowedGame::unbind() {
    sc::Device& device = host_->engine().device();
    device.onVibrate = nullptr;
    host_->engine().removeSystem(impl_.get());
    impl_->audio.reset();
    impl_->ui.reset();
    impl_->engine = nullptr;
}

WindowedGame::~WindowedGame() { unbind(); }

void WindowedGame::rebind(game::GameHost& host) {
    unbind();
    host_ = &host;
    bind();
    // The new game stands part-way into the level: no opening shots again.
    impl_->renderer->skipOpening(host.engine());
}

void WindowedGame::setViewOverride(std::function<std::optional<sc::gl::ViewPoint>(const sc::gl::ViewPoint&)> view) {
    impl_->renderer->setViewOverride(std::move(view));
}

void WindowedGame::setOverlay(std::function<void(sc::gl::UiPainter&)> overlay) {
    overlay_ = std::move(overlay);
    impl_->ui->setOverlay(overlay_);
}

sc::sdl::Window& WindowedGame::window() { return *impl_->window; }
sc::gl::UiLayer& WindowedGame::ui() { return *impl_->ui; }

int WindowedGame::drawCalls() const { return impl_->renderer->stats().drawCalls + impl_->ui->lastDrawCalls(); }

namespace {

// A HUD button pressed the way a player's tap presses it, guards and all.
void pressButton(sc::Engine& engine, const char* path) {
    sc::Object* o = engine.find(path);
    if (auto* b = o ? o->get<sc::Button>() : nullptr) b->click();
}

// The keys for the HUD's pause and reset work in both kinds of level, whose HUDs differ.
enum class HudButton { Pause, Reset };
void pressHud(sc::Engine& engine, HudButton which) {
    const bool arena = engine.find(game::arena_paths::kPauseButton) != nullptr;
    if (which == HudButton::Pause) {
        // The pause key toggles: with the pause panel up it is that panel's Resume.
        sc::Object* panel = engine.find(arena ? game::arena_paths::kPausePanel : game::timed_paths::kPausePanel);
        if (panel && panel->activeInHierarchy())
            pressButton(engine, arena ? game::arena_paths::kPauseResumeButton : game::timed_paths::kResumeButton);
        else
            pressButton(engine, arena ? game::arena_paths::kPauseButton : game::timed_paths::kPauseButton);
    } else
        pressButton(engine, arena ? game::arena_paths::kResetButton : game::timed_paths::kResetButton);
}

const game::Bindings& bindingsOf(sc::Engine& engine) {
    static const game::Bindings kDefaults = game::defaultBindings();
    const game::PlayerOptions* options = engine.service<game::PlayerOptions>();
    return options ? options->values.bindings : kDefaults;
}

// A level counts as running when either kind's pause button is active in the hierarchy, so one
// that exists but is hidden does not count.
bool inLevel(sc::Engine& engine) {
    for (const char* path : {game::arena_paths::kPauseButton, game::timed_paths::kPauseButton})
        if (sc::Object* pause = engine.find(path); pause && pause->activeInHierarchy()) return true;
    return false;
}

// The wheel is in the player's hands: a level running with no dialogue up. Elsewhere the
// arrows, the d-pad and A move and press the focus instead.
bool drivingNow(sc::Engine& engine) {
    return inLevel(engine) && engine.time().timeScale() > 0 && !sc::topModal(engine);
}

}  // namespace

void WindowedGame::measureQualityIfUnset() {
    if (presetGiven_) return;
    impl_->measuring = true;
    impl_->renderer->setQuality(sc::gl::Quality::Medium);
}

sc::gl::Quality WindowedGame::quality() const { return impl_->renderer->quality(); }

// Passing false clears the flag and nothing else: focus following and the touch controls stay as
// they were left.
void WindowedGame::setWatchOnly(bool watchOnly) {
    watchOnly_ = watchOnly;
    if (watchOnly) {
        followFocus_ = false;  // the run's own adverts saw no focus changes
        impl_->ui->setTouchControlsVisible(false);
    }
}

void WindowedGame::gameKeyDown(int code) {
    sc::Engine& engine = host_->engine();
    Impl& w = *impl_;
    using game::Action;
    const game::Bindings& keys = bindingsOf(engine);
    // Any key ends a level's opening flight.
    w.renderer->skipIntro();
    if (keys.matches(Action::Help, code)) {
        game::toggleHelp(engine);
        return;
    }
    // Away from the wheel (the menus, a dialogue, a paused level) the menu keys move the
    // focus between buttons and press the focused one.
    if (!drivingNow(engine)) {
        if (keys.matches(Action::MenuLeft, code)) w.ui->focusMove(-1, 0);
        if (keys.matches(Action::MenuRight, code)) w.ui->focusMove(1, 0);
        if (keys.matches(Action::MenuUp, code)) w.ui->focusMove(0, -1);
        if (keys.matches(Action::MenuDown, code)) w.ui->focusMove(0, 1);
        if (keys.matches(Action::MenuConfirm, code)) w.ui->focusPress();
    }
    // Driving from the keyboard or a pad: the on-screen controls would only hide the road,
    // and a hint names the keys of what drives.
    if (keys.drives(code)) {
        w.ui->setTouchControlsVisible(false);
        engine.input().setPadInUse(sc::key::isPadKey(code));
    }
    if (keys.matches(Action::Pause, code) && inLevel(engine)) pressHud(engine, HudButton::Pause);
    if (keys.matches(Action::Reset, code)) pressHud(engine, HudButton::Reset);
}

void WindowedGame::applyOptions() {
    Impl& w = *impl_;
    const game::PlayerOptions* options = host_->engine().service<game::PlayerOptions>();
    if (!options || options->revision == w.optionsRevision) return;
    // The window was opened with the saved size, vsync and fullscreen (or the command
    // line's): only later changes are the options screen's.
    const bool opening = w.optionsRevision < 0;
    w.optionsRevision = options->revision;
    const game::Options& o = options->values;
    game::applyPresentation(host_->engine(), o);
    w.renderer->setCameraShake(o.cameraShake != 0);
    sc::sdl::PadTuning pad;
    pad.deadZone = static_cast<float>(o.stickDeadZone) / 100.0f;
    pad.curve = static_cast<float>(o.stickCurve) / 100.0f;
    pad.rumble = static_cast<float>(o.rumble) / 100.0f;
    w.pads.setTuning(pad);
    frameCap_ = o.frameCap;
    if (opening) {
        w.optionsQuality = o.quality;
        return;
    }
    // A preset picked on the options screen is the one the world draws at, and is kept.
    if (o.quality != w.optionsQuality) {
        w.optionsQuality = o.quality;
        const auto preset = static_cast<sc::gl::Quality>(std::clamp(o.quality, 0, 2));
        w.measuring = false;
        w.renderer->setQuality(preset);
        host_->engine().prefs().setString(game::keys::graphicsQuality, sc::gl::qualityName(preset));
    }
    if (w.window->vsync() != (o.vsync != 0)) w.window->setVsync(o.vsync != 0);
    if (w.window->fullscreen() != (o.fullscreen != 0)) w.window->setFullscreen(o.fullscreen != 0);
}

const sc::Button* WindowedGame::focusedButton() const { return impl_->ui->focusedButton(); }

bool WindowedGame::pumpEvents() {
    Impl& w = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
            w.overlay->toggle();
            continue;
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
            screenshot();
            continue;
        }
        if (w.overlay->handle(e)) continue;
        if (watchOnly_) {
            watchEvent(e);
            continue;
        }
        switch (e.type) {
            case SDL_QUIT: closed_ = true; break;
            case SDL_WINDOWEVENT:
                if (!followFocus_) break;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) host_->setForeground(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) host_->setForeground(true);
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) key(e.key.keysym.sym, true, e.key.keysym.mod);
                break;
            case SDL_KEYUP: key(e.key.keysym.sym, false); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION: pointerEvent(e); break;
            case SDL_MOUSEWHEEL: w.ui->wheel(float(e.wheel.x), float(e.wheel.y)); break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERAXISMOTION:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: padEvent(e); break;
            default: break;
        }
    }
    return !closed_;
}

void WindowedGame::watchEvent(const SDL_Event& e) {
    Impl& w = *impl_;
    if (e.type == SDL_QUIT) closed_ = true;
    if (e.type == SDL_KEYDOWN) {
        const SDL_Keycode sym = e.key.keysym.sym;
        if (sym == SDLK_ESCAPE && !e.key.repeat) closed_ = true;
        if (!e.key.repeat && (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
            w.window->toggleFullscreen();
        else if (onWatchKey)
            onWatchKey(static_cast<int>(sym), e.key.repeat != 0);
    }
    const bool button = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
    if (onWatchPointer && (e.type == SDL_MOUSEMOTION || (button && e.button.button == SDL_BUTTON_LEFT))) {
        float x = float(e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x);
        float y = float(e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y);
        w.window->toPixels(x, y);
        int fbW = 0, fbH = 0;
        w.window->drawableSize(fbW, fbH);
        const sc::gl::UiViewport vp = sc::gl::fitReference(fbW, fbH);
        onWatchPointer(vp.toReferenceX(x), vp.toReferenceY(y),
                       e.type == SDL_MOUSEBUTTONDOWN ? 0 : e.type == SDL_MOUSEMOTION ? 1 : 2);
    }
}

void WindowedGame::pointerEvent(const SDL_Event& e) {
    Impl& w = *impl_;
    if (e.type != SDL_MOUSEMOTION && e.button.button != SDL_BUTTON_LEFT) return;
    // A finger on the screen brings the on-screen driving controls back.
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.which == SDL_TOUCH_MOUSEID && w.touchControlsAllowed)
        w.ui->setTouchControlsVisible(true);
    float x = float(e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x);
    float y = float(e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y);
    w.window->toPixels(x, y);
    if (e.type == SDL_MOUSEBUTTONDOWN) w.ui->pointerDown(x, y);
    else if (e.type == SDL_MOUSEBUTTONUP) w.ui->pointerUp(x, y);
    else w.ui->pointerMove(x, y);
}

void WindowedGame::padEvent(const SDL_Event& e) {
    sc::Engine& engine = host_->engine();
    Impl& w = *impl_;
    if (e.type == SDL_CONTROLLERDEVICEADDED) w.ui->setTouchControlsVisible(false);
    const bool driving = drivingNow(engine);
    for (int code : w.pads.handle(e, engine.input())) {
        engine.input().setPadInUse(true);  // a hint names the pad's buttons now
        if (w.ui->blocksGame()) {
            // An advert up: A, Start, B or Back on its close control, nothing else.
            if (code == sc::key::PadA || code == sc::key::PadStart) w.ui->focusPress();
            if (code == sc::key::PadB || code == sc::key::PadBack) w.ui->backPressed();
            continue;
        }
        // In the level editor the pad's Start is F5: drive the level.
        if (code == sc::key::PadStart && engine.scenes().activeName() == game::workshop_scenes::kEditor) {
            engine.input().press(sc::key::F5);
            engine.input().release(sc::key::F5);
            continue;
        }
        // B away from the wheel is the back key, tapped for one frame as a phone's.
        if (code == sc::key::PadB && !driving) {
            engine.input().press(sc::key::Escape);
            engine.input().release(sc::key::Escape);
        }
        gameKeyDown(code);
    }
}

std::optional<std::filesystem::path> WindowedGame::screenshot() {
    sc::Engine& engine = host_->engine();
    Impl& w = *impl_;
    // Under the data folder, never over an older picture, and the player is told where.
    const std::filesystem::path folder = host_->options().dataDir / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path file;
    do file = folder / ("stuntcar-" + std::to_string(++w.screenshots) + ".png");
    while (std::filesystem::exists(file, ec));
    std::string error;
    if (ec || !capture().writePng(file.string(), &error)) {
        if (ec) error = "cannot make " + folder.string() + ": " + ec.message();
        engine.log().warning("screenshot: " + error);
        engine.toast().showLong("Screenshot not saved: " + error, engine.time().unscaledTime());
        return std::nullopt;
    }
    engine.log().info("screenshot saved to " + file.string());
    engine.toast().showLong("Screenshot saved: " + file.filename().string(), engine.time().unscaledTime());
    return file;
}

void WindowedGame::key(int32_t sym, bool down, uint16_t mod) {
    sc::Engine& engine = host_->engine();
    Impl& w = *impl_;
    if (!down) {
        const int code = sc::sdl::gameKeyFor(sym);
        if (code >= 0) engine.input().release(code);
        return;
    }
    if (sym == SDLK_F11 || (sym == SDLK_RETURN && (mod & KMOD_ALT))) {
        w.window->toggleFullscreen();
        return;
    }
    // A full-screen advert hears only its close keys; the game behind it stands still.
    if (w.ui->blocksGame()) {
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_SPACE) w.ui->focusPress();
        if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) w.ui->backPressed();
        return;
    }
    // Tab steps through the buttons away from the wheel (the menus, a dialogue, a pause).
    if (sym == SDLK_TAB && !drivingNow(engine)) w.ui->focusNext((mod & KMOD_SHIFT) != 0);
    const int code = sc::sdl::gameKeyFor(sym);
    if (code < 0) return;
    engine.input().press(code);
    gameKeyDown(code);
}

void WindowedGame::frame(bool advance) {
    sc::Engine& engine = host_->engine();
    Impl& w = *impl_;
    applyOptions();
    uint64_t now = SDL_GetPerformanceCounter();
    if (frameCap_ > 0) {
        // The player's frame-rate cap: wait out the rest of the frame's share of a second.
        const double least = 1.0 / frameCap_, since = double(now - w.lastCounter) / double(SDL_GetPerformanceFrequency());
        if (since < least) SDL_Delay(static_cast<uint32_t>((least - since) * 1000));
        now = SDL_GetPerformanceCounter();
    }
    const double delta = double(now - w.lastCounter) / double(SDL_GetPerformanceFrequency());
    w.lastCounter = now;
    w.realTime += delta;
    stats_.add(delta);

    const bool covered = w.ui->blocksGame();
    if (w.audio) w.audio->setHeld(covered);
    if (advance && !covered) engine.frame(static_cast<float>(delta));
    w.ui->update(static_cast<float>(delta));

    sc::Object* vignette = engine.find(game::arena_paths::kNitroVignette);
    const float target = vignette && vignette->activeInHierarchy() ? 1.0f : 0.0f;
    const float step = kVignetteFadePerSecond * static_cast<float>(delta);
    w.vignette = target > w.vignette ? std::min(target, w.vignette + step) : std::max(target, w.vignette - step);
    w.renderer->setVignette(w.vignette);
    holdViewWhileFailing(engine, *w.renderer);

    int fbW = 0, fbH = 0;
    w.window->drawableSize(fbW, fbH);
    const uint64_t drawStart = SDL_GetPerformanceCounter();
    w.renderer->draw(engine, fbW, fbH);
    w.ui->draw(fbW, fbH);
    const sc::gl::RenderStats& drawn = w.renderer->stats();
    if (w.measuring && drawn.terrainChunks > 0) measureFrame(drawStart);
    FrameReport report;
    report.seconds = static_cast<float>(delta);
    report.worldDrawCalls = drawn.drawCalls;
    report.uiDrawCalls = w.ui->lastDrawCalls();
    report.instances = drawn.instances;
    report.shadowInstances = drawn.shadowInstances;
    report.particles = drawn.particles;
    report.msaaSamples = w.window->msaaSamples();
    report.vsync = w.window->vsync();
    report.renderer = w.rendererName.c_str();
    w.overlay->frame(engine, report);
    w.window->swap();
}

void WindowedGame::setCameraShake(bool on) { impl_->renderer->setCameraShake(on); }

// The time the GPU took for a frame of a level's world (waited for, so a display's pace
// does not count), until there are two seconds of them: then the preset they allow is
// the one the game keeps.
void WindowedGame::measureFrame(uint64_t drawStart) {
    Impl& w = *impl_;
    w.renderer->finish();
    if (w.measureSkipped++ < kQualityMeasureSkippedFrames) return;
    const double seconds = double(SDL_GetPerformanceCounter() - drawStart) / double(SDL_GetPerformanceFrequency());
    w.measured.add(seconds);
    double total = 0;
    for (double t : w.measured.times()) total += t;
    if (total < kQualityMeasureSeconds) return;
    w.measuring = false;
    const sc::gl::Quality q = sc::gl::qualityForFrameTime(w.measured.median());
    w.renderer->setQuality(q);
    sc::Engine& engine = host_->engine();
    engine.prefs().setString(game::keys::graphicsQuality, sc::gl::qualityName(q));
    char line[160];
    std::snprintf(line, sizeof line, "graphics: a level's frame takes %.1f ms at the medium preset: %s from now on",
                  w.measured.median() * 1000, sc::gl::qualityName(q));
    engine.log().info(line);
}

sc::Picture WindowedGame::capture() {
    Impl& w = *impl_;
    int fbW = 0, fbH = 0;
    w.window->drawableSize(fbW, fbH);
    holdViewWhileFailing(host_->engine(), *w.renderer);
    w.renderer->draw(host_->engine(), fbW, fbH);
    w.ui->draw(fbW, fbH);
    w.overlay->redraw(host_->engine());
    return sc::gl::readFrame(fbW, fbH);
}

// ---------------------------------------------------------------- the two loops

namespace {

// "WATCH BEST" in the window: the replay viewer in a window of its own, a process of this
// same program (no shell: the run file is an argument, never a command line).
class SpawnedViewer final : public game::RunWatcher {
public:
    explicit SpawnedViewer(sc::Log& log) : log_(log) {}
    void watch(const std::filesystem::path& run) override {
        std::string self = "/proc/self/exe", flag = "--replay", file = run.string();
        char* argv[] = {self.data(), flag.data(), file.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
            log_.warning("WatchBest: the replay viewer could not be started");
            return;
        }
        // Reaped when it ends, so that no finished viewer lingers.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }

private:
    sc::Log& log_;
};

// A screen file saved while the window is open patches that screen (hot reload). Only the
// window watches: a headless run reads its files once and stays deterministic.
void watchScreens(game::GameHost& host) {
    sc::Engine& engine = host.engine();
    game::LevelWorkshop* workshop = engine.service<game::LevelWorkshop>();
    game::ScreenLibrary* library = engine.service<game::ScreenLibrary>();
    if (workshop && library) game::watchScreenFiles(engine, workshop->files(), *library);
}

}  // namespace

int runWindowed(game::GameHost& host, const sc::sdl::WindowOptions& options, bool frameStats, std::ostream& out,
                std::ostream& err) {
    host.engine().provide<game::RunWatcher>(std::make_shared<SpawnedViewer>(host.engine().log()));
    WindowedGame game(host, options);
    game.measureQualityIfUnset();
    watchScreens(host);
    err << "stuntcar: " << game.window().rendererName() << ", " << game.window().msaaSamples() << "x MSAA, vsync "
        << (game.window().vsync() ? "on" : "off") << ", " << sc::gl::qualityName(game.quality()) << " graphics\n";
    host.start();
    while (game.pumpEvents() && !host.engine().device().quitRequested()) game.frame();
    // Where the next run opens its window.
    host.engine().prefs().setString(game::keys::windowPlacement, sc::sdl::placementText(game.window().windowedPlacement()));
    if (frameStats) game.frameStats().print(out);
    return 0;
}

namespace {

// Request lines read on their own thread, so the window keeps drawing while none come.
class LineReader {
public:
    explicit LineReader(std::istream& in) : thread_([this, &in] {
        std::string line;
        // Reading happens outside the lock; a reader waiting for input would otherwise hold up
        // next() and with it the drawing.
        while (std::getline(in, line)) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        }
        // Set only after the last line is queued, so finished() can't report the end while a line
        // is still to come.
        done_ = true;
    }) {}
    ~LineReader() {
        // A reader blocked on a terminal cannot be woken: let it go with the process.
        if (done_)
            thread_.join();
        else
            thread_.detach();
    }
    // Never waits for input: false means no line is queued right now, not that the input has
    // ended.
    bool next(std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lines_.empty()) return false;
        line = std::move(lines_.front());
        lines_.pop_front();
        return true;
    }
    bool finished() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both halves are needed: the input may have ended while queued lines still wait for an
        // answer.
        return done_ && lines_.empty();
    }

private:
    std::mutex mutex_;
    std::deque<std::string> lines_;
    std::atomic<bool> done_{false};
    // Declared last because members are initialised in this order: the thread starts at once and
    // uses the lock, the queue and the flag above.
    std::thread thread_;
};

}  // namespace

int runWindowedReplay(ReplayViewer& viewer, const sc::sdl::WindowOptions& options, bool frameStats, std::ostream& out,
                      std::ostream& err) {
    WindowedGame game(*viewer.replay().host, options);
    game.setWatchOnly(true);
    ReplayControls controls(viewer);
    // A seek back plays a fresh replay to the moment: the window shows that one from then on.
    controls.onFreshReplay = [&] { game.rebind(*viewer.replay().host); };
    game.onWatchKey = [&](int key, bool repeat) { controls.key(key, repeat); };
    game.onWatchPointer = [&](float x, float y, int kind) { controls.pointer(x, y, kind); };
    game.setOverlay([&](sc::gl::UiPainter& p) { controls.draw(p); });
    uint64_t shot = SDL_GetPerformanceCounter();
    game.setViewOverride([&](const sc::gl::ViewPoint& live) {
        const uint64_t now = SDL_GetPerformanceCounter();
        const double real = double(now - shot) / double(SDL_GetPerformanceFrequency());
        shot = now;
        return controls.view(live, real);
    });
    uint64_t last = SDL_GetPerformanceCounter();
    while (game.pumpEvents() && !viewer.done()) {
        const uint64_t now = SDL_GetPerformanceCounter();
        controls.advance(double(now - last) / double(SDL_GetPerformanceFrequency()));
        last = now;
        game.frame(false);
        if (controls.paused()) SDL_Delay(5);
    }
    game::RunPlayer& player = *viewer.replay().player;
    if (frameStats) game.frameStats().print(out);
    if (!viewer.done()) {
        err << "stuntcar: the window closed before the end of the run\n";
        return 0;
    }
    if (player.verified()) {
        out << "replay: the run played to its end and matched every second\n";
        return 0;
    }
    err << "stuntcar: replay differs"
        << (player.firstMismatch() ? " after second " + std::to_string(*player.firstMismatch()) : ": " + player.problem())
        << '\n';
    return 1;
}

int runWindowedAutomation(game::GameHost& host, const sc::sdl::WindowOptions& options, bool frameStats,
                          std::istream& in, std::ostream& out, std::ostream& err) {
    WindowedGame game(host, options);
    game.setFollowFocus(false);
    watchScreens(host);
    host.start();
    AutomationServer server(host);
    server.setSnapshotSource([&game] { return game.capture(); });
    server.setKeySink([&game](int code, bool down) { game.key(sc::sdl::sdlKeyFor(code), down); });
    // Untied before the reader starts: a tied input (std::cin, tied to std::cout) flushes
    // the output before each read, and that flush on the reader's thread ran into a reply
    // being written on this one (a reply repeated, or a blank line in its place).
    in.tie(nullptr);
    LineReader reader(in);
    std::string line;
    while (game.pumpEvents() && !server.quitRequested()) {
        bool handled = false;
        while (!server.quitRequested() && reader.next(line)) {
            const std::string reply = server.handleLine(line);
            handled = true;
            if (!reply.empty()) out << reply << '\n' << std::flush;
        }
        if (server.quitRequested() || (!handled && reader.finished())) break;
        game.frame(false);
        if (!handled) SDL_Delay(2);
    }
    (void)err;
    if (frameStats) game.frameStats().print(err);
    return 0;
}

}  // namespace app
