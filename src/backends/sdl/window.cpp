/*
 * Opens an SDL window with an OpenGL 3.3 core context and reports its sizes, renderer and vsync
 * state. The constructor starts the SDL subsystems, tries a multisampled framebuffer and then a
 * plain one, and keeps the first pair of window and context that suits. The other methods work on
 * that pair. The GL calls also need the context to be current, which the constructor arranges for
 * its own thread.
 */
#include "backends/sdl/window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <stdexcept>

namespace sc::sdl {

namespace {

// SDL reads these attributes while it creates a window and its context, so this has to run before
// SDL_CreateWindow on each attempt.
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

}  // namespace

Window::Window(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // A phone game keeps the screen on while it runs; the screens layer may change this.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Multisampling where the driver gives it, else a plain framebuffer.
    for (int samples : {options.msaaSamples, 0}) {
        if (samples < 0) continue;
        requestContext(samples);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                   options.height, flags);
        if (!window_) continue;
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            samples_ = samples;
            SDL_GL_MakeCurrent(window_, context_);
            // Naming the renderer needs a current context, so a software rasteriser shows itself
            // only after creation. A request for 4 samples on llvmpipe then drops this context and
            // window, and the loop goes round again with 0.
            if (samples == 0 || options.msaaOnSoftwareRenderer || !isSoftwareRenderer(rendererName())) break;
            SDL_GL_DeleteContext(context_);
            context_ = nullptr;
        }
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (samples == 0) break;
    }
    if (!window_ || !context_) {
        // The text is copied before the shutdown, which may replace SDL's last error. A destructor
        // does not run after its constructor throws, so the subsystems are released here.
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open an OpenGL 3.3 window: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    int got = 0;
    // The driver may grant another count than was asked for; if it reports 0, multisampling stays
    // off below.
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

// On a window 1280 units wide with a drawable of 2560 pixels, x = 100 becomes 200. A window size
// of zero leaves the coordinate as it is instead of dividing by zero.
void Window::toPixels(float& x, float& y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    windowSize(ww, wh);
    drawableSize(dw, dh);
    if (ww > 0) x *= float(dw) / float(ww);
    if (wh > 0) y *= float(dh) / float(wh);
}

void Window::setFullscreen(bool on) {
    // The flag follows only a switch that SDL accepted, so after a refusal toggleFullscreen asks
    // for the same mode again.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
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
    // Interval -1 asks for adaptive vsync and 1 for the plain kind, tried only if the first is
    // refused. When both are refused, vsync() reads false even though it was asked for.
    vsync_ = on && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    if (!on) SDL_GL_SetSwapInterval(0);
}

}  // namespace sc::sdl
