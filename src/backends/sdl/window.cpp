#include "backends/sdl/window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sc::sdl {

namespace {

void requestContext(int samples) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

Placement displayBounds(int display, bool usableOnly) {
    SDL_Rect r{0, 0, 0, 0};
    const int rc = usableOnly ? SDL_GetDisplayUsableBounds(display, &r) : SDL_GetDisplayBounds(display, &r);
    if (rc != 0 || r.w <= 0 || r.h <= 0) return Placement{0, 0, 0, 0};
    return Placement{r.x, r.y, r.w, r.h};
}

int displayOf(SDL_Window* window) { return std::max(0, SDL_GetWindowDisplayIndex(window)); }

}  // namespace

Placement fitInside(Placement wanted, const Placement& usable, bool keepPosition) {
    if (usable.width <= 0 || usable.height <= 0) return wanted;  // no screen to fit: as asked
    if (wanted.width > usable.width || wanted.height > usable.height) {
        const double scale = std::min(double(usable.width) / wanted.width, double(usable.height) / wanted.height);
        wanted.width = std::max(1, int(wanted.width * scale));
        wanted.height = std::max(1, int(wanted.height * scale));
    }
    const bool fits = wanted.x >= usable.x && wanted.y >= usable.y &&
                      wanted.x + wanted.width <= usable.x + usable.width &&
                      wanted.y + wanted.height <= usable.y + usable.height;
    if (!keepPosition || !fits) {
        wanted.x = usable.x + (usable.width - wanted.width) / 2;
        wanted.y = usable.y + (usable.height - wanted.height) / 2;
    }
    return wanted;
}

std::string placementText(const Placement& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.width) + "," +
           std::to_string(p.height);
}

bool parsePlacement(const std::string& text, Placement& out) {
    int v[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? text.find(',', at) : text.size();
        if (end == std::string::npos || end == at || end - at > 6) return false;
        const std::string word = text.substr(at, end - at);
        const size_t digits = word[0] == '-' ? 1 : 0;
        if (digits == word.size() || word.find_first_not_of("0123456789", digits) != std::string::npos) return false;
        v[i] = std::stoi(word);
        at = end + 1;
    }
    if (v[2] < 320 || v[3] < 240) return false;
    out = Placement{v[0], v[1], v[2], v[3]};
    return true;
}

Window::Window(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // A phone game keeps the screen on while it runs; the screens layer may change this.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The window fits the usable part of the screen it opens on (a 1920x1080 window asked
    // for on a 1280x720 screen would start off its top-left corner).
    windowed_ = fitInside(Placement{options.x, options.y, options.width, options.height}, displayBounds(0, true),
                          options.hasPosition);
    // Fullscreen opens as large as the display: without a window manager nothing else
    // would make the window that size, and a frame the size of the display would be drawn
    // into the smaller window, cropped.
    const Placement full = displayBounds(0, false);
    const Placement opening = options.fullscreen && full.width > 0 ? full : windowed_;
    // Multisampling where the driver gives it, else a plain framebuffer.
    for (int samples : {options.msaaSamples, 0}) {
        if (samples < 0) continue;
        requestContext(samples);
        window_ = SDL_CreateWindow(options.title.c_str(), opening.x, opening.y, opening.width, opening.height, flags);
        if (!window_) continue;
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            samples_ = samples;
            SDL_GL_MakeCurrent(window_, context_);
            if (samples == 0 || options.msaaOnSoftwareRenderer || !isSoftwareRenderer(rendererName())) break;
            SDL_GL_DeleteContext(context_);
            context_ = nullptr;
        }
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (samples == 0) break;
    }
    if (!window_ || !context_) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open an OpenGL 3.3 window: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    int got = 0;
    if (samples_ > 0 && SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got) == 0) samples_ = got;
    if (samples_ > 0) glEnable(GL_MULTISAMPLE);
    // Adaptive vsync first (a late frame tears instead of waiting a whole refresh).
    setVsync(options.vsync);
    fullscreen_ = options.fullscreen;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // Not SDL_Quit(): SDL's X11 video cannot start again in the same process after it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

void Window::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }
void Window::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::toPixels(float& x, float& y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    windowSize(ww, wh);
    drawableSize(dw, dh);
    if (ww > 0) x *= float(dw) / float(ww);
    if (wh > 0) y *= float(dh) / float(wh);
}

void Window::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) {
        windowed_ = windowedPlacement();
        const Placement full = displayBounds(displayOf(window_), false);
        if (full.width > 0) {
            SDL_SetWindowPosition(window_, full.x, full.y);
            SDL_SetWindowSize(window_, full.width, full.height);
        }
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = true;
        return;
    }
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return;
    fullscreen_ = false;
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
}

Placement Window::windowedPlacement() const {
    if (fullscreen_) return windowed_;
    Placement p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    return p;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

std::string Window::rendererName() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* driver = SDL_GetCurrentVideoDriver();
    return std::string("OpenGL ") + (version ? version : "?") + ", " + (renderer ? renderer : "?") + " (SDL video " +
           (driver ? driver : "?") + ")";
}

bool isSoftwareRenderer(const std::string& name) {
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

void Window::setVsync(bool on) {
    vsync_ = on && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    if (!on) SDL_GL_SetSwapInterval(0);
}

}  // namespace sc::sdl
