#pragma once
#include <array>
#include <memory>

#include "platform/engine.hpp"

union SDL_Event;
struct SDL_Window;

namespace app {

// What the developer overlay shows of the last frame besides the engine's own state.
struct FrameReport {
    float seconds = 0;  // real time of the frame
    int worldDrawCalls = 0, uiDrawCalls = 0;
    int instances = 0, shadowInstances = 0, particles = 0;
    int msaaSamples = 0;
    bool vsync = false;
    const char* renderer = "";
};

// The developer overlay (Dear ImGui), toggled with F3: frame times as a graph, physics
// ticks, draw calls, the active scene with its objects, and the saved settings. Only for
// developers: the game's own screens are the screens layer's.
class DevOverlay {
public:
    DevOverlay(SDL_Window* window, void* glContext);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    void toggle() { visible_ = !visible_; }
    bool visible() const { return visible_; }
    // Takes an event while shown; true when the overlay keeps it (the pointer is over it).
    bool handle(const SDL_Event& event);
    // Records the frame (also while hidden, so the graph is full when it opens) and, when
    // shown, draws the overlay over everything.
    void frame(sc::Engine& engine, const FrameReport& report);
    // Draws it again as last shown (a screenshot of the frame), when shown.
    void redraw(sc::Engine& engine);

private:
    struct Impl;
    void draw(sc::Engine& engine, const FrameReport& report);
    std::unique_ptr<Impl> impl_;
    bool visible_ = false;
};

}  // namespace app
