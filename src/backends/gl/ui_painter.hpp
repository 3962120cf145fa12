#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/gl/font_atlas.hpp"
#include "backends/gl/font_face.hpp"
#include "backends/gl/ui_batch.hpp"
#include "backends/gl/ui_viewport.hpp"
#include "platform/ui.hpp"

namespace sc::gl {

struct TextStyle {
    int fontSize = 28;
    Color color = Color::white();
    TextAlign align = TextAlign::Center;
    bool rich = true;
    bool bold = false;
    bool shadow = true;  // a soft drop shadow keeps labels readable over the world
};

// Draws the interface's shapes, sprites and text in reference coordinates (1280x720),
// placed in the framebuffer by the frame's viewport. Needs a current OpenGL context.
class UiPainter {
public:
    explicit UiPainter(const std::filesystem::path& fontDir);
    ~UiPainter();

    void begin(const UiViewport& viewport);
    void end();
    const UiViewport& viewport() const { return viewport_; }

    void rect(const ScreenRect& r, Color c, float radius = 0, float border = 0);
    // A rectangle in framebuffer pixels (the letterbox margins, full-window backdrops).
    void pixelRect(float x, float y, float w, float h, Color c);
    void triangle(Point a, Point b, Point c, Color col);
    void circle(float cx, float cy, float radius, Color c, float border = 0);
    void text(const ScreenRect& r, std::string_view s, const TextStyle& style);
    // A named sprite drawn procedurally in `r`; false (nothing drawn) when the name is unknown.
    bool sprite(std::string_view name, const ScreenRect& r, Color c);

    // Clipping in reference coordinates, nested: each push intersects with the current clip.
    void pushClip(const ScreenRect& r);
    void popClip();

    int drawCalls() const { return batch_.drawCalls(); }
    const Fonts& fonts() const { return *fonts_; }

private:
    std::unique_ptr<Fonts> fonts_;
    UiBatch batch_;
    FontAtlas atlas_;
    UiViewport viewport_;
    std::vector<PixelRect> clips_;
};

}  // namespace sc::gl
