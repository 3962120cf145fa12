/*
 * Paints the current scene into an RGBA pixel buffer on the CPU, in three layers: world,
 * interface, toast. The world pass fills the sky, then turns each visual into a box whose faces
 * are clipped, projected and rasterised against a depth buffer. The interface pass walks the same
 * object tree but ignores depth, so there the order of drawing decides what ends up on top. Both
 * passes share one Canvas, which holds the pixels, the depths and the clip rectangle that scroll
 * views narrow.
 */
#include "backends/snapshot/snapshot.hpp"

#include "platform/camera_rig.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <stb/stb_easy_font.h>

#include "platform/ui.hpp"

namespace sc {

namespace {

// Borrows the pixel vector, which must outlive the canvas and keep its size of w * h * 4 bytes.
// Depths start at the largest float, so the first surface drawn at a pixel passes the depth test.
struct Canvas {
    int w, h;
    std::vector<uint8_t>& px;
    std::vector<float> depth;
    float clipX0 = 0, clipY0 = 0, clipX1 = 1e9f, clipY1 = 1e9f;  // UI drawing stays inside

    Canvas(int width, int height, std::vector<uint8_t>& pixels)
        : w(width), h(height), px(pixels), depth(size_t(width) * size_t(height), std::numeric_limits<float>::max()) {}

    // Mixes the colour over what is there, and the result is stored as opaque. White at alpha 0.5
    // over black gives 127.5, rounded to 128. Points outside the canvas are dropped; the clip
    // rectangle is not looked at here, only in fillRect.
    void blend(int x, int y, Color c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        float a = std::clamp(c.a, 0.0f, 1.0f);
        p[0] = uint8_t(std::lround(p[0] * (1 - a) + std::clamp(c.r, 0.f, 1.f) * 255 * a));
        p[1] = uint8_t(std::lround(p[1] * (1 - a) + std::clamp(c.g, 0.f, 1.f) * 255 * a));
        p[2] = uint8_t(std::lround(p[2] * (1 - a) + std::clamp(c.b, 0.f, 1.f) * 255 * a));
        p[3] = 255;
    }
    void fillRect(float x0, float y0, float x1, float y1, Color c) {
        x0 = std::max(x0, clipX0), y0 = std::max(y0, clipY0);
        x1 = std::min(x1, clipX1), y1 = std::min(y1, clipY1);
        // Rounding outwards fills pixels that are partly covered too: x from 10.2 to 12.5 paints
        // columns 10, 11 and 12. The limits to the canvas keep the loops short for huge
        // rectangles.
        int ax = std::max(0, int(std::floor(x0))), bx = std::min(w, int(std::ceil(x1)));
        int ay = std::max(0, int(std::floor(y0))), by = std::min(h, int(std::ceil(y1)));
        for (int y = ay; y < by; ++y)
            for (int x = ax; x < bx; ++x) blend(x, y, c);
    }
};

// ---------------------------------------------------------------- world

struct ViewCam {
    // inv turns world directions into camera space, where z points forward. tanHalf is the tangent
    // of half the vertical field of view; aspect widens it for x.
    Vec3 pos;
    Quat inv;
    float tanHalf, aspect, nearZ = 0.1f;
};

// x and y are in pixels with y downwards; z stays the distance along the camera's forward axis,
// for the depth test.
struct ScreenVert {
    float x, y, z;
};

// Tests the centre of each pixel in the bounding box with barycentric weights. Dividing by the
// signed area makes the weights positive inside for either winding, so callers need not order the
// corners. A triangle with almost no area is skipped, since that division would blow up.
void drawTriangle(Canvas& cv, ScreenVert a, ScreenVert b, ScreenVert c, Color col) {
    float minX = std::floor(std::min({a.x, b.x, c.x})), maxX = std::ceil(std::max({a.x, b.x, c.x}));
    float minY = std::floor(std::min({a.y, b.y, c.y})), maxY = std::ceil(std::max({a.y, b.y, c.y}));
    int x0 = std::max(0, int(minX)), x1 = std::min(cv.w - 1, int(maxX));
    int y0 = std::max(0, int(minY)), y1 = std::min(cv.h - 1, int(maxY));
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-6f) return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            float z = w0 * a.z + w1 * b.z + w2 * c.z;
            float& d = cv.depth[size_t(y) * size_t(cv.w) + size_t(x)];
            // Nearer surfaces win whatever the order of drawing; at equal depth the one drawn
            // first stays.
            if (z >= d) continue;
            d = z;
            cv.blend(x, y, col);
        }
}

// A convex polygon in camera space, clipped at the near plane, projected and filled.
void drawPolygon(Canvas& cv, const ViewCam& cam, std::vector<Vec3> poly, Color col) {
    // Walks the edges, keeping corners in front of the near plane and adding a point where an edge
    // crosses it. With nearZ 0.1, an edge from z = 0 to z = 0.4 is cut at t = 0.25. A square with
    // one corner behind the plane becomes a pentagon.
    std::vector<Vec3> clipped;
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec3 p = poly[i], q = poly[(i + 1) % poly.size()];
        bool pin = p.z >= cam.nearZ, qin = q.z >= cam.nearZ;
        if (pin) clipped.push_back(p);
        if (pin != qin) {
            float t = (cam.nearZ - p.z) / (q.z - p.z);
            clipped.push_back(lerp(p, q, t));
        }
    }
    if (clipped.size() < 3) return;
    std::vector<ScreenVert> s;
    for (Vec3 v : clipped) {
        // Clipping has left z at nearZ or more, so this cannot divide by zero. The visible range
        // is -1..1 on both axes, and y is flipped below because rows count downwards: nx = 0 lands
        // on the middle column.
        float nx = v.x / (v.z * cam.tanHalf * cam.aspect), ny = v.y / (v.z * cam.tanHalf);
        s.push_back({(nx + 1) * 0.5f * cv.w, (1 - ny) * 0.5f * cv.h, v.z});
    }
    // A fan from the first corner covers the polygon because it is convex.
    for (size_t i = 1; i + 1 < s.size(); ++i) drawTriangle(cv, s[0], s[i], s[i + 1], col);
}

void drawBox(Canvas& cv, const ViewCam& cam, const Object& o, const Visual& v) {
    Vec3 half = scale(v.size, o.lossyScale()) * 0.5f;
    Quat rot = o.rotation();
    Vec3 centre = o.position();
    std::array<Vec3, 8> world;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the sign on x, y and z: corner 5 (binary 101) is +x, -y, +z. The
        // face table relies on this numbering, and its rows must stay in step with the normals.
        Vec3 c{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        world[i] = centre + rot * c;
    }
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    const Vec3 light = Vec3{0.4f, 1.0f, -0.3f}.normalized();
    for (int f = 0; f < 6; ++f) {
        Vec3 n = rot * normals[f];
        // A corner of the face is enough for this test, as all four lie in one plane.
        if (dot(n, world[faces[f][0]] - cam.pos) >= 0) continue;  // faces away from the camera
        // Faces turned away from the light keep 0.45 of their colour; one facing it squarely gets
        // all of it.
        float shade = 0.45f + 0.55f * std::max(0.0f, dot(n, light));
        Color c{v.color.r * shade, v.color.g * shade, v.color.b * shade, v.color.a};
        std::vector<Vec3> poly;
        for (int k = 0; k < 4; ++k) poly.push_back(cam.inv * (world[faces[f][k]] - cam.pos));
        drawPolygon(cv, cam, std::move(poly), c);
    }
}

// Picks the active camera with the highest depth, the first found on a tie, or null when there is
// none.
const Camera* liveCamera(Engine& engine) {
    const Camera* best = nullptr;
    for (Camera* c : engine.findAll<Camera>())
        if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

void drawWorld(Canvas& cv, Engine& engine) {
    // Sky: zenith at the top fading to the horizon.
    for (int y = 0; y < cv.h; ++y) {
        // Dividing by h - 1 makes the last row reach the full horizon colour. The sky writes no
        // depth, so it hides nothing drawn later.
        float t = float(y) / float(cv.h - 1);
        Color c{engine.sky.zenith.r + (engine.sky.horizon.r - engine.sky.zenith.r) * t,
                engine.sky.zenith.g + (engine.sky.horizon.g - engine.sky.zenith.g) * t,
                engine.sky.zenith.b + (engine.sky.horizon.b - engine.sky.zenith.b) * t, 1};
        for (int x = 0; x < cv.w; ++x) cv.blend(x, y, c);
    }
    const Camera* cam = liveCamera(engine);
    // The camera rig's opening shot when one is on screen, as the window shows it.
    const VirtualCamera* shot = rigShotOnScreen(engine, engine.time().unscaledTime(), cam != nullptr);
    // Without a viewpoint the picture keeps just the sky; the interface is still drawn afterwards.
    if (!cam && !shot) return;
    ViewCam vc;
    const Object& eye = shot ? shot->object() : cam->object();
    vc.pos = eye.position();
    vc.inv = eye.rotation().inverse();
    vc.tanHalf = std::tan((shot ? shot->fieldOfView : cam->fieldOfView) * 0.5f * kDegToRad);
    vc.aspect = float(cv.w) / float(cv.h);
    // The lower limit keeps the near distance above zero, which the projection in drawPolygon
    // depends on.
    vc.nearZ = cam ? std::max(0.05f, cam->nearPlane) : 0.1f;
    // The lambda takes itself as a parameter so that it can recurse. Returning early skips the
    // children as well, so world visuals below an interface object are not drawn.
    auto visit = [&](auto& self, const Object& o) -> void {
        if (!o.activeInHierarchy() || o.rect) return;  // UI is drawn afterwards
        if (o.visual) drawBox(cv, vc, o, *o.visual);
        for (const Object* c : o.children()) self(self, *c);
    };
    for (const Object* r : engine.roots()) visit(visit, *r);
}

// ---------------------------------------------------------------- interface

struct TextLook {
    int fontSize = 28;
    Color color = Color::white();
    TextAlign align = TextAlign::Center;
    bool richText = true;
};

// Strips tags, wraps the words into lines, centres the block vertically and paints each glyph as
// small rectangles through fillRect, so text obeys the clip rectangle.
void drawText(Canvas& cv, const ScreenRect& r, const std::string& text, const TextLook& t) {
    // Rich-text tags are not drawn.
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '<' opens a tag only when a '>' closes it; a lone "<" is a label like any other.
        if (t.richText && text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        // The font knows ASCII only. The replacement is made per byte, so a two-byte UTF-8 letter
        // shows as two question marks.
        plain += static_cast<unsigned char>(text[i]) < 128 ? text[i] : '?';
    }
    if (plain.empty()) return;
    float scaleBy = float(t.fontSize) / 10.0f;  // the font's cell is about 10 pixels high
    auto widthOf = [&](const std::string& line) {
        return float(stb_easy_font_width(const_cast<char*>(line.c_str()))) * scaleBy;
    };
    // Words wrap at the rectangle's width, as a text box does.
    std::vector<std::string> lines;
    std::string line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        std::string tryLine = line.empty() ? word : line + " " + word;
        // A word too wide for the rectangle still gets a line to itself; testing for an empty line
        // avoids a blank one before it.
        if (!line.empty() && widthOf(tryLine) > r.width) {
            lines.push_back(line);
            line = word;
        } else {
            line = tryLine;
        }
        word.clear();
    };
    for (char ch : plain) {
        // An empty word is ignored by flushWord, so runs of spaces shrink to one. A newline pushes
        // the line even when it is empty, which keeps blank lines.
        if (ch == ' ') flushWord();
        else if (ch == '\n') {
            flushWord();
            lines.push_back(line);
            line.clear();
        } else word += ch;
    }
    flushWord();
    if (!line.empty()) lines.push_back(line);
    const float lineH = 10.0f * scaleBy;
    // For one line of size 18 in a box 60 high, the offset is (60 - 18) / 2 + 2.7 = 23.7 pixels. A
    // block taller than the box starts above it.
    float oy = r.y + (r.height - lineH * float(lines.size())) / 2 + 1.5f * scaleBy;
    // Static because it is large for the stack; the calls share it, so two threads must not draw
    // text at once.
    static char buffer[200000];
    for (const std::string& l : lines) {
        float textW = widthOf(l);
        float ox = r.x;
        if (t.align == TextAlign::Center) ox = r.x + (r.width - textW) / 2;
        if (t.align == TextAlign::Right) ox = r.x + r.width - textW;
        int quads = stb_easy_font_print(0, 0, const_cast<char*>(l.c_str()), nullptr, buffer, sizeof buffer);
        auto* v = reinterpret_cast<float*>(buffer);
        for (int q = 0; q < quads; ++q) {
            float* quad = v + q * 16;  // four vertices of x, y, z, colour
            // Floats 0 and 1 are the first corner and 8 and 9 the third, diagonally opposite,
            // which is enough for an upright rectangle.
            cv.fillRect(ox + quad[0] * scaleBy, oy + quad[1] * scaleBy, ox + quad[8] * scaleBy, oy + quad[9] * scaleBy,
                        t.color);
        }
        oy += lineH;
    }
}

void drawUi(Canvas& cv, Engine& engine) {
    // alpha is passed by value, so a group fades its own object and descendants but not its
    // siblings. Parents are painted before their children, which therefore appear on top.
    auto visit = [&](auto& self, const Object& o, float alpha) -> void {
        if (!o.activeInHierarchy()) return;
        for (const Group* g : o.getAll<Group>())
            if (g->enabled()) alpha *= g->alpha;
        if (o.rect) {
            ScreenRect r = screenRect(o);
            for (const Image* img : o.getAll<Image>())
                if (img->isActiveAndEnabled()) {
                    Color c = img->color;
                    c.a *= alpha;
                    cv.fillRect(r.x, r.y, r.x + r.width * std::clamp(img->fillAmount, 0.f, 1.f), r.y + r.height, c);
                }
            for (const Slider* s : o.getAll<Slider>())
                if (s->isActiveAndEnabled()) {
                    cv.fillRect(r.x, r.y, r.x + r.width, r.y + r.height, Color{0.15f, 0.15f, 0.15f, 0.8f * alpha});
                    cv.fillRect(r.x, r.y, r.x + r.width * s->normalizedValue(), r.y + r.height,
                                Color{0.2f, 0.8f, 0.3f, alpha});
                }
            for (const Text* t : o.getAll<Text>())
                if (t->isActiveAndEnabled()) {
                    Color c = t->color;
                    c.a *= alpha;
                    drawText(cv, r, t->text, TextLook{t->fontSize, c, t->align, t->richText});
                }
        }
        // A scroll view shows its content only inside its own rectangle.
        float saved[4] = {cv.clipX0, cv.clipY0, cv.clipX1, cv.clipY1};
        if (o.rect && o.get<ScrollView>()) {
            ScreenRect r = screenRect(o);
            // Intersecting with the current clip keeps a nested scroll view inside the outer one.
            // It is set after the object's own parts are painted, so it limits the children alone.
            cv.clipX0 = std::max(cv.clipX0, r.x), cv.clipY0 = std::max(cv.clipY0, r.y);
            cv.clipX1 = std::min(cv.clipX1, r.x + r.width), cv.clipY1 = std::min(cv.clipY1, r.y + r.height);
        }
        for (const Object* c : o.children()) self(self, *c, alpha);
        // Restored so that the siblings painted next are not cut to this scroll view.
        cv.clipX0 = saved[0], cv.clipY0 = saved[1], cv.clipX1 = saved[2], cv.clipY1 = saved[3];
    };
    for (const Object* r : engine.roots()) visit(visit, *r, 1.0f);
}

}  // namespace

Snapshot Snapshot::take(Engine& engine) {
    Snapshot s;
    // The buffer gets its final size before the canvas takes a reference to it.
    s.rgba.assign(size_t(s.width) * size_t(s.height) * 4, 0);
    Canvas cv(s.width, s.height, s.rgba);
    drawWorld(cv, engine);
    drawUi(cv, engine);
    // Whatever toast is up sits near the bottom, as on a phone.
    if (const Toast::Shown* t = engine.toast().visibleAt(engine.time().unscaledTime())) {
        // The interface pass has put the clip back to its starting values, so no scroll view cuts
        // the toast. Rich text is off below, so a '<' in the message is shown as typed.
        cv.fillRect(240, 600, 1040, 660, Color{0.1f, 0.1f, 0.1f, 0.85f});
        drawText(cv, ScreenRect{240, 600, 800, 60}, t->text, TextLook{18, Color::white(), TextAlign::Center, false});
    }
    return s;
}

}  // namespace sc
