#pragma once
#include <algorithm>
#include <cmath>

#include "platform/object.hpp"

namespace sc {

// How the player asked the game to look and move on screen: what a window applies, what a
// headless run leaves at these defaults (none of it reaches the simulation). Field of view
// and the chase camera's factors are read where the view is made; the rest by the screens.
struct Presentation {
    float uiScale = 1;  // interface elements' size, 0.75 .. 1.5; hit tests follow it
    bool highContrast = false;  // texts over the world on a dark plate, in plain white
    bool colourSafe = false;    // a palette told apart without red and green, with shapes
    bool reducedMotion = false;  // no shake, no speed streaks, gentler camera swings
    float fieldOfView = 60;      // degrees: the chase camera's at rest
    bool nitroWidening = true;   // the nitro's wider view
    bool cameraShake = true;
    float chaseDistance = 1, chaseHeight = 1;  // factors on a level's own
    float chaseSmoothing = 1;                  // factor on the chase camera's easing time
    bool skipIntro = false;                    // the opening flight around a level
};

// A colour as the colour-blind-safe palette shows it: each strong hue moved to the nearest of
// a palette told apart with any of the common colour vision deficiencies (red to vermillion,
// green to bluish green, blue to sky blue or blue, purple to reddish purple; yellow and
// orange stay), at the colour's own brightness. Greys and pale colours stay as they are.
inline Color colourSafe(Color c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi <= 0 || (hi - lo) / hi < 0.35f) return c;
    const float d = hi - lo;
    float hue = hi == c.r ? std::fmod((c.g - c.b) / d + 6, 6.0f) : (hi == c.g ? (c.b - c.r) / d + 2 : (c.r - c.g) / d + 4);
    hue *= 60;
    Color to;
    if (hue < 20 || hue >= 330) to = {0.84f, 0.37f, 0.0f, 1};          // vermillion
    else if (hue < 45) to = {0.90f, 0.62f, 0.0f, 1};                   // orange
    else if (hue < 70) to = {0.94f, 0.89f, 0.26f, 1};                  // yellow
    else if (hue < 170) to = {0.0f, 0.62f, 0.45f, 1};                  // bluish green
    else if (hue < 215) to = {0.34f, 0.71f, 0.91f, 1};                 // sky blue
    else if (hue < 270) to = {0.0f, 0.45f, 0.70f, 1};                  // blue
    else to = {0.80f, 0.47f, 0.65f, 1};                                // reddish purple
    const float toHi = std::max({to.r, to.g, to.b});
    const float k = hi / toHi;
    return {std::min(to.r * k, 1.0f), std::min(to.g * k, 1.0f), std::min(to.b * k, 1.0f), c.a};
}

}  // namespace sc
