#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <functional>

#include "backends/gl/mat4.hpp"

namespace sc::gl {

// The sun's view of a frame: an orthographic box around the focus, half again as wide as
// the sharpest shadows need and moved in steps of a third of that, so it stays put while
// the car drives about in it and the map of still things is drawn again only then.
struct SunBox {
    Vec3 centre;
    float radius = 0;  // m, half the box's width
    Mat4 viewProj;
    // Clip space to the shadow map's texture space.
    Mat4 shadowMatrix() const;
};
SunBox sunBoxAround(Vec3 focus, Vec3 toSun, float shadowRadius);

// What the still things in the sun's map were drawn from: when any of it changes they are
// drawn again.
struct StillCasters {
    uint64_t set = 0;   // a hash of the still casters and where they stand
    uint64_t land = 0;  // the land shown (its scenery casts too)
    bool operator==(const StillCasters&) const = default;
};

// The sun's shadow maps: one of the still things, drawn again only when the sun's box or
// the still things change, and one of every caster, the moving ones drawn over a copy of
// the still map each frame. Needs a current context.
class SunShadow {
public:
    ~SunShadow() { release(); }
    // Maps of `texels` a side; 0 (or a driver that cannot make them) leaves none.
    void make(int texels);
    void release();
    bool available() const { return sun_.fbo != 0; }
    int size() const { return sun_.size; }
    // The map for this frame, drawn with `depthProgram` (bound here): drawStill draws the
    // still casters when their map is out of date, drawMoving the moving ones over a copy of
    // it (none, and the still map is the one sampled). Leaves `screenFbo` bound and returns
    // the texture to sample; `redrawn` tells whether the still map was drawn again.
    GLuint render(const SunBox& box, GLuint depthProgram, const StillCasters& still, bool moving,
                  const std::function<void()>& drawStill, const std::function<void()>& drawMoving, GLuint screenFbo,
                  bool& redrawn);
    // The texture a frame without shadows binds (the last full map, or none).
    GLuint texture() const { return sun_.texture; }

private:
    struct DepthMap {
        GLuint fbo = 0, texture = 0;
        int size = 0;
        bool make(int texels);
        void release();
    };
    DepthMap still_, sun_;  // the still things; the still things and the moving ones
    bool stillValid_ = false;
    Vec3 stillCentre_;
    StillCasters stillDrawn_;
};

}  // namespace sc::gl
