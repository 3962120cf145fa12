/*
 * Builds six fixed looks for the world and picks one for a level from its sky's name and whether
 * it is timed. The table is filled once, on first use, and then shared read-only by its readers.
 * Selection goes by position in the table, so the order in which the themes are filled and the
 * indexes used when choosing must change together. A sky whose name matches nothing gets a
 * per-thread copy of the first theme with its own two sky colours put in.
 */
#include "backends/gl/world_theme.hpp"

#include <cstdint>

namespace sc::gl {

namespace {

// The shifts bind tighter than the masks, so each channel is moved down and then cut to 8 bits:
// 0x5aa9e6 gives 90, 169, 230. Bits above the low 24 are dropped, so an alpha byte in front would
// have no effect.
Color hex(uint32_t v) { return Color::rgb255(int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)); }

using K = SceneryKind;

// Fields a block leaves out keep the defaults of Theme, such as exposure 1 and white cloud. Each
// slot's index equals its ThemeKind value, from Meadow at 0 to Park at 5.
std::vector<Theme> makeThemes() {
    std::vector<Theme> t(6);

    // The vector has its full size from the start and never grows here, so these references into
    // it stay valid while the blocks fill it.
    Theme& meadow = t[0];
    meadow.kind = ThemeKind::Meadow, meadow.name = "meadow morning";
    meadow.zenith = hex(0x5aa9e6), meadow.horizon = hex(0xcfe8f7);
    // Normalizing leaves just the direction, so the three numbers matter by their ratio and need
    // not have length 1 themselves.
    meadow.look.toSun = Vec3{0.45f, 0.72f, -0.52f}.normalized();
    meadow.look.sun = hex(0xfff3dc), meadow.look.sunStrength = 1.05f, meadow.look.sunDiscSize = 1.0f;
    meadow.look.skyAmbient = hex(0x9cc8ee), meadow.look.groundAmbient = hex(0x6a8a45), meadow.look.ambientStrength = 0.75f;
    meadow.look.fogDensity = 0.0021f;
    meadow.land = hex(0x7fbf5a), meadow.path = hex(0xc9b27c), meadow.rock = hex(0x8c8a80), meadow.peak = hex(0xe8eef2);
    meadow.water = hex(0x3f86c6), meadow.seabed = hex(0x4f6b3a);
    meadow.hills = 9, meadow.mountains = 130, meadow.cloudCover = 0.45f;
    meadow.accent = hex(0xe23b2e), meadow.accent2 = hex(0xf5c842);
    // The shares are not fractions of one: these add up to 6.75, and the sum differs from theme to
    // theme.
    meadow.scatter = {{K::ConeTree, 3}, {K::BallTree, 3}, {K::Rock, 0.6f}, {K::Barn, 0.15f}};

    Theme& desert = t[1];
    desert.kind = ThemeKind::Desert, desert.name = "desert noon";
    desert.zenith = hex(0x3f8fd8), desert.horizon = hex(0xf3e2c0);
    desert.look.toSun = Vec3{0.18f, 0.95f, -0.25f}.normalized();
    desert.look.sun = hex(0xffffff), desert.look.sunStrength = 0.85f, desert.look.sunDiscSize = 1.0f;
    desert.look.skyAmbient = hex(0xa9c6e6), desert.look.groundAmbient = hex(0xb08a55), desert.look.ambientStrength = 0.55f;
    desert.look.fogDensity = 0.0017f;
    desert.land = hex(0xe0b872), desert.path = hex(0xd2a460), desert.rock = hex(0xc9794a), desert.peak = hex(0xb8643c);
    desert.water = hex(0x2f9fa8), desert.seabed = hex(0xa2824c);
    desert.hills = 6, desert.mountains = 90, desert.cloudCover = 0.12f;
    desert.accent = hex(0xf28a1e), desert.accent2 = hex(0x27c3b5);
    desert.scatter = {{K::Cactus, 3}, {K::Rock, 2}, {K::Boulder, 0.8f}, {K::Mesa, 0.25f}};

    Theme& canyon = t[2];
    canyon.kind = ThemeKind::Canyon, canyon.name = "canyon dusk";
    canyon.zenith = hex(0x3b2f63), canyon.horizon = hex(0xf08a5d);
    // A low sun: y is 0.2 here against 0.95 in the desert noon.
    canyon.look.toSun = Vec3{-0.62f, 0.2f, 0.76f}.normalized();
    canyon.look.sun = hex(0xffb070), canyon.look.sunStrength = 0.95f, canyon.look.sunDiscSize = 1.6f;
    canyon.look.skyAmbient = hex(0x8a6d9e), canyon.look.groundAmbient = hex(0x7a3c2a), canyon.look.ambientStrength = 0.85f;
    canyon.look.fogDensity = 0.0024f;
    canyon.land = hex(0xa95a40), canyon.path = hex(0xc98a5e), canyon.rock = hex(0x6e3b2e), canyon.peak = hex(0x8e4632);
    canyon.water = hex(0x3a5f7a), canyon.seabed = hex(0x5a2e22);
    canyon.hills = 14, canyon.mountains = 170, canyon.cloudCover = 0.35f, canyon.cloud = hex(0xffc9a8);
    canyon.accent = hex(0x29e0e8), canyon.accent2 = hex(0xe83ad0);
    canyon.scatter = {{K::Boulder, 2.5f}, {K::Rock, 2}, {K::Arch, 0.2f}, {K::Mesa, 0.3f}};

    Theme& snow = t[3];
    snow.kind = ThemeKind::Snow, snow.name = "snowy evening";
    snow.zenith = hex(0x28406b), snow.horizon = hex(0xc7d6e8);
    snow.look.toSun = Vec3{0.7f, 0.16f, 0.7f}.normalized();
    snow.look.sun = hex(0xffe6d0), snow.look.sunStrength = 1.0f, snow.look.sunDiscSize = 1.3f;
    snow.look.skyAmbient = hex(0xa9bcdc), snow.look.groundAmbient = hex(0x8d9cb4), snow.look.ambientStrength = 1.0f;
    snow.look.fogDensity = 0.0026f;
    snow.land = hex(0xeef3f8), snow.path = hex(0xb9c6d6), snow.rock = hex(0x6f7c8c), snow.peak = hex(0xf6f9fc);
    snow.water = hex(0x6f88a8), snow.seabed = hex(0x5c6e84);
    // The highest exposure of the six; the other blocks leave it at 1, except the neon night with
    // 1.3.
    snow.exposure = 2.1f, snow.hills = 11, snow.mountains = 180, snow.cloudCover = 0.38f, snow.cloud = hex(0xc9d3e6);
    snow.accent = hex(0xd8282e), snow.accent2 = hex(0xe5b93a);
    snow.scatter = {{K::Pine, 5}, {K::Rock, 0.7f}, {K::Cabin, 0.15f}, {K::Flag, 0.2f}};

    Theme& neon = t[4];
    neon.kind = ThemeKind::Neon, neon.name = "neon night";
    neon.zenith = hex(0x0b0f2a), neon.horizon = hex(0x3a1f5c);
    neon.look.toSun = Vec3{-0.4f, 0.6f, 0.55f}.normalized();
    neon.look.sun = hex(0xa8c0ff), neon.look.sunStrength = 0.7f, neon.look.sunDiscSize = 0.9f;
    // The weakest sun of the six is paired with the strongest ambient light, so the night's
    // surfaces take much of their light from the ambient colours.
    neon.look.skyAmbient = hex(0x6a6cb0), neon.look.groundAmbient = hex(0x3a3060), neon.look.ambientStrength = 1.7f;
    neon.look.fogDensity = 0.0022f;
    neon.land = hex(0x1f2240), neon.path = hex(0x262a48), neon.rock = hex(0x2b2950), neon.peak = hex(0x3a2f66);
    neon.water = hex(0x1b2a6a), neon.seabed = hex(0x101226);
    neon.exposure = 1.3f, neon.hills = 5, neon.mountains = 110, neon.cloudCover = 0.2f, neon.cloud = hex(0x5a3f8a);
    // No other block sets these two flags; elsewhere they stay false.
    neon.gridLines = true, neon.nightSky = true;
    neon.accent = hex(0xff2fa8), neon.accent2 = hex(0x2f8cff);
    neon.scatter = {{K::Tower, 2}, {K::Billboard, 0.6f}, {K::LampPost, 0.5f}, {K::Rock, 0.4f}};

    Theme& park = t[5];
    park.kind = ThemeKind::Park, park.name = "timed park";
    park.zenith = hex(0x6fb7ff), park.horizon = hex(0xe6f4ff);
    park.look.toSun = Vec3{-0.35f, 0.75f, -0.55f}.normalized();
    park.look.sun = hex(0xffefd2), park.look.sunStrength = 1.05f, park.look.sunDiscSize = 1.0f;
    park.look.skyAmbient = hex(0xa8d0f5), park.look.groundAmbient = hex(0x6f9a48), park.look.ambientStrength = 0.75f;
    park.look.fogDensity = 0.0019f;
    park.land = hex(0x8fd16a), park.path = hex(0xd9c48a), park.rock = hex(0x9a988e), park.peak = hex(0xeef3f6);
    park.water = hex(0x4a9ad8), park.seabed = hex(0x5b7a40);
    park.hills = 7, park.mountains = 120, park.cloudCover = 0.35f;
    park.accent = hex(0xffd21f), park.accent2 = hex(0x2f6fe0);
    park.scatter = {{K::BallTree, 4}, {K::ConeTree, 1.5f}, {K::Billboard, 0.4f}, {K::Flag, 0.4f}};
    return t;
}

}  // namespace

// The static is built on the first call, and the language makes that initialization happen once
// even when threads race. References to its elements hold until the program's static objects are
// destroyed.
const std::vector<Theme>& allThemes() {
    static const std::vector<Theme> themes = makeThemes();
    return themes;
}

const Theme& themeFor(const SkyMaterial& sky, bool timedLevel) {
    const auto& t = allThemes();
    // Tested before the names, so a timed level never looks at its sky.
    if (timedLevel) return t[5];
    // The match is exact, case included: "day" would fall through to the copy at the end.
    if (sky.name == "Day") return t[0];
    if (sky.name == "Overcast") return t[1];
    if (sky.name == "Sunset") return t[2];
    if (sky.name == "Dusk") return t[3];
    if (sky.name == "Night") return t[4];
    // A sky without a theme (the menu's): its own colours over the meadow's light.
    static thread_local Theme own;
    // Copying the whole meadow first wipes the colours of the previous sky. The next unmatched sky
    // on the same thread overwrites this object, so a caller that needs the theme for longer must
    // copy it.
    own = t[0];
    own.zenith = sky.zenith, own.horizon = sky.horizon;
    return own;
}

}  // namespace sc::gl
