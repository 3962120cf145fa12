#pragma once
#include <string>

struct SDL_Window;

namespace sc::sdl {

struct WindowOptions {
    int width = 1280, height = 720;  // window size in screen units
    bool fullscreen = false;          // desktop fullscreen
    bool vsync = true;
    int msaaSamples = 4;              // 0 for none; falls back to none when refused
    // A software rasteriser shades every sample on the CPU: multisampling there costs
    // more frame rate than its smoother edges are worth, unless asked for.
    bool msaaOnSoftwareRenderer = false;
    std::string title = "Stunt Car";
    bool touchControls = true;        // the on-screen driving buttons may show (--no-touch-controls)
};

// An SDL window with an OpenGL 3.3 core context (resizable, high-DPI aware). Creating it
// initialises SDL's video and game controller parts; destroying it shuts them down.
// Throws std::runtime_error naming what failed when no window or context can be made.
class Window {
public:
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    void* glContext() const { return context_; }
    // Size of the drawable in pixels, and of the window in screen units (they differ on HiDPI).
    void drawableSize(int& width, int& height) const;
    void windowSize(int& width, int& height) const;
    // Window coordinates to framebuffer pixels.
    void toPixels(float& x, float& y) const;
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    void swap();
    int msaaSamples() const { return samples_; }
    bool vsync() const { return vsync_; }
    // Waits for the display's refresh when on (adaptive where the driver allows).
    void setVsync(bool on);
    // "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ..." for logs and the overlay.
    std::string rendererName() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    int samples_ = 0;
};

// True for a renderer name of Mesa's software rasterisers (llvmpipe, softpipe) and the like.
bool isSoftwareRenderer(const std::string& rendererName);

}  // namespace sc::sdl
