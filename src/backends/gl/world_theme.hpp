#pragma once
#include <utility>
#include <vector>

#include "backends/gl/sky_look.hpp"
#include "platform/camera.hpp"

namespace sc::gl {

// What stands around a track. Each kind is one mesh drawn with one instanced call.
enum class SceneryKind {
    ConeTree,
    BallTree,
    Pine,       // with snow on its boughs
    Cactus,
    Rock,
    Boulder,
    Mesa,       // a far flat-topped rock
    Arch,       // a rock arch
    Barn,
    Cabin,
    Tower,      // with lit windows
    Billboard,
    LampPost,
    Flag,
    Fence,
    Grandstand,
    Crowd,      // a cut-out figure
    Pillar,     // a support under a deck or ramp
    Count
};
inline constexpr int kSceneryKinds = static_cast<int>(SceneryKind::Count);

enum class ThemeKind { Meadow, Desert, Canyon, Snow, Neon, Park };

// A level's look: its sky, light, land and what grows or stands on it. Colours are sRGB.
struct Theme {
    ThemeKind kind = ThemeKind::Meadow;
    const char* name = "meadow morning";
    Color zenith, horizon;  // the sky, top to horizon; the fog is the horizon's colour
    SkyLook look;
    Color land, path, rock, peak, water, seabed;
    float exposure = 1;       // of the lit world before its tone curve (snow needs more)
    float hills = 10;         // metres of the rolling land's relief
    float mountains = 120;    // metres of the far ring's peaks
    float cloudCover = 0.5f;  // 0 clear .. 1 overcast
    Color cloud{1, 1, 1, 1};
    bool gridLines = false;   // glowing lines on the ground (the neon night)
    bool nightSky = false;    // stars in the sky instead of clouds lit by day
    Color accent{1, 0.2f, 0.2f, 1}, accent2{1, 0.85f, 0.2f, 1};
    // The kinds scattered over the land, each with its share.
    std::vector<std::pair<SceneryKind, float>> scatter;
};

// The theme of a level's sky: "Day" the meadow morning, "Overcast" the desert noon, "Sunset"
// the canyon dusk, "Dusk" the snowy evening, "Night" the neon night; a timed level is the
// park whatever its sky. Any other sky (the menu's) keeps its own colours over a meadow.
const Theme& themeFor(const SkyMaterial& sky, bool timedLevel);
// Every theme, in the order above (the park last).
const std::vector<Theme>& allThemes();

}  // namespace sc::gl
