#pragma once
#include "platform/object.hpp"

namespace sc {

// A camera that renders the scene from its object. The enabled one that is highest in
// `depth` is the one on screen.
class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearPlane = 0.1f, farPlane = 2000;
    int depth = 0;
};

// The scene's sky: a gradient a renderer draws behind everything.
struct SkyMaterial {
    std::string name;
    Color zenith = Color::rgb255(70, 130, 200);
    Color horizon = Color::rgb255(200, 220, 240);
};

}  // namespace sc
