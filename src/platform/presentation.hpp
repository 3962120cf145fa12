#pragma once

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

}  // namespace sc
