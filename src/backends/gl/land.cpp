/*
 * Turns the boxes of a track into a landscape: a height grid with colours, and lists of scenery
 * and road supports. buildLand() takes the ground level from the lowest road, marks roads and gaps
 * in two distance fields, spreads them, and samples Shaper::height() at the grid points. Colours
 * follow from the finished heights and normals, and scenery and pillars are then stood on that
 * grid through Land::heightAt(). Random choices come from hashes of the site's seed, so the same
 * site, theme and options give the same land.
 */
#include "backends/gl/land.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sc::gl {

namespace {

// Stands for "no distance known yet" in the fields and for the inverted bounds of an empty
// Footprint.
constexpr float kInf = std::numeric_limits<float>::infinity();
// The flat land lies this far under the lowest road surface: low road sits on it like a
// causeway, higher road stands on supports.
constexpr float kGroundUnderRoad = 0.5f;
// Cells of the distance fields, metres.
constexpr float kFieldCell = 2;
// The fine grid reaches this far beyond the road, then its steps grow towards the mountains.
constexpr float kFineMargin = 90;
constexpr float kOuterReach = 760;
// Scenery keeps this far from the road's footprint, metres beyond its own radius.
constexpr float kCorridorMargin = 4;
// How far the valley under a gap reaches, and how deep it goes under the flat land.
constexpr float kValleyReach = 26;
constexpr float kValleyDepth = 9;
// A valley cut to its full depth has its floor 9 - 2.2 = 6.8 metres under the water.
constexpr float kWaterUnderGround = 2.2f;

// Also works with a above b, where it falls instead of rising: smoothstep(0.86, 0.66, 0.76) is
// 0.5. The two must differ, as their difference is the divisor.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// The result is opaque whatever alpha the two colours have.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same numbers with every
// compiler.
uint32_t hash(uint32_t x) {
    x ^= x >> 16, x *= 0x7feb352du, x ^= x >> 15, x *= 0x846ca68bu, x ^= x >> 16;
    return x;
}
uint32_t hash2(int32_t i, int32_t k, uint32_t seed) { return hash(uint32_t(i) * 0x8da6b343u ^ uint32_t(k) * 0xd8163841u ^ seed); }
// Keeps the top 24 bits, as many as a float holds exactly, so the result stays below 1: at most
// 16777215 / 16777216.
float unit(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

// Value noise in [0, 1], smooth between the integer lattice.
float valueNoise(float x, float z, uint32_t seed) {
    // floor() rather than a plain cast, which rounds towards zero: x = -0.3 belongs to cell -1
    // with fraction 0.7, and a cast would fold the cells either side of 0 together.
    const float fx = std::floor(x), fz = std::floor(z);
    const int32_t i = int32_t(fx), k = int32_t(fz);
    float tx = x - fx, tz = z - fz;
    tx = tx * tx * (3 - 2 * tx), tz = tz * tz * (3 - 2 * tz);
    const float a = unit(hash2(i, k, seed)), b = unit(hash2(i + 1, k, seed)), c = unit(hash2(i, k + 1, seed)),
                d = unit(hash2(i + 1, k + 1, seed));
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}
// Sums octaves of halving strength and roughly doubling frequency, each with its own seed.
// Dividing by the summed strengths (0.9375 for four octaves) keeps the result in [0, 1] for any
// number of octaves from 1 up.
float fbm(float x, float z, uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, z, seed + uint32_t(o) * 1013u);
        norm += amp;
        amp *= 0.5f, x *= 2.03f, z *= 2.03f;
    }
    return sum / norm;
}

// A small deterministic random source for the scattering.
struct Dice {
    uint32_t state;
    // Each draw advances the state, so the numbers depend on the order of the calls: one more draw
    // in the middle changes all that follow.
    float next() { return unit(state = hash(state + 0x9e3779b9u)); }
    float range(float a, float b) { return a + (b - a) * next(); }
};

// Distances to a set of footprints on a grid of kFieldCell: exact at the footprints (0),
// a chamfer estimate away from them, the rim's distance plus the way out beyond the grid.
struct DistanceField {
    // Corner of the grid in world metres; d holds nz rows of nx points each.
    float x0 = 0, z0 = 0;
    int nx = 0, nz = 0;
    std::vector<float> d;

    void init(float minX, float minZ, float maxX, float maxZ) {
        x0 = minX, z0 = minZ;
        // At least two points each way, so that sample() has a whole cell to interpolate in.
        nx = std::max(2, int(std::ceil((maxX - minX) / kFieldCell)) + 1);
        nz = std::max(2, int(std::ceil((maxZ - minZ) / kFieldCell)) + 1);
        d.assign(size_t(nx) * size_t(nz), kInf);
    }
    float& at(int i, int k) { return d[size_t(k) * size_t(nx) + size_t(i)]; }
    float get(int i, int k) const { return d[size_t(k) * size_t(nx) + size_t(i)]; }
    template <class Covers>
    void mark(float minX, float minZ, float maxX, float maxZ, const Covers& covers) {
        // The index range is clamped to the grid, so a footprint reaching past it is cut off. The
        // rectangle only narrows the search; covers() decides at each grid point.
        const int i0 = std::max(0, int((minX - x0) / kFieldCell)), i1 = std::min(nx - 1, int((maxX - x0) / kFieldCell) + 1);
        const int k0 = std::max(0, int((minZ - z0) / kFieldCell)), k1 = std::min(nz - 1, int((maxZ - z0) / kFieldCell) + 1);
        for (int k = k0; k <= k1; ++k)
            for (int i = i0; i <= i1; ++i)
                if (covers(x0 + float(i) * kFieldCell, z0 + float(k) * kFieldCell)) at(i, k) = 0;
    }
    // Two sweeps carry the distances outwards: the first from the left and the row before, the
    // second from the right and the row after. Straight steps cost 2 and diagonal ones 2.83, so a
    // point 3 cells across and 1 along gets 2.83 + 2 * 2 = 6.83, where the true distance is 6.32.
    // Run it after the last mark(), since a later mark would not reach its neighbours.
    void spread() {
        const float a = kFieldCell, b = kFieldCell * 1.41421356f;
        for (int k = 0; k < nz; ++k)
            for (int i = 0; i < nx; ++i) {
                float& v = at(i, k);
                if (i > 0) v = std::min(v, get(i - 1, k) + a);
                if (k > 0) v = std::min(v, get(i, k - 1) + a);
                if (i > 0 && k > 0) v = std::min(v, get(i - 1, k - 1) + b);
                if (i + 1 < nx && k > 0) v = std::min(v, get(i + 1, k - 1) + b);
            }
        for (int k = nz - 1; k >= 0; --k)
            for (int i = nx - 1; i >= 0; --i) {
                float& v = at(i, k);
                if (i + 1 < nx) v = std::min(v, get(i + 1, k) + a);
                if (k + 1 < nz) v = std::min(v, get(i, k + 1) + a);
                if (i + 1 < nx && k + 1 < nz) v = std::min(v, get(i + 1, k + 1) + b);
                if (i > 0 && k + 1 < nz) v = std::min(v, get(i - 1, k + 1) + b);
            }
    }
    float sample(float x, float z) const {
        const float fx = (x - x0) / kFieldCell, fz = (z - z0) / kFieldCell;
        // A point beyond the grid is read at the nearest rim point, and the way to it is added on
        // top.
        const float cx = std::clamp(fx, 0.0f, float(nx - 1)), cz = std::clamp(fz, 0.0f, float(nz - 1));
        const float outside = std::hypot(fx - cx, fz - cz) * kFieldCell;
        // On the far rim this picks the last cell with a fraction of 1, so the i + 1 and k + 1
        // reads stay in range.
        const int i = std::min(int(cx), nx - 2), k = std::min(int(cz), nz - 2);
        const float tx = cx - float(i), tz = cz - float(k);
        const float a = get(i, k), b = get(i + 1, k), c = get(i, k + 1), e = get(i + 1, k + 1);
        // With nothing marked the field stays infinite, and interpolating would give infinity
        // minus infinity, which is not a number. The minimum keeps it infinite, which callers read
        // as far away.
        if (!std::isfinite(a + b + c + e)) return std::min({a, b, c, e}) + outside;
        return (a + (b - a) * tx) + ((c + (e - c) * tx) - (a + (b - a) * tx)) * tz + outside;
    }
};

// A box's footprint with its axes worked out once: the fields test it thousands of times.
struct FlatBox {
    float cx = 0, cz = 0, ax = 1, az = 0, bx = 0, bz = 1, ex = 0, ez = 0;
    explicit FlatBox(const SiteBox& b) : cx(b.centre.x), cz(b.centre.z) {
        const Vec3 x = b.rotation * Vec3::right(), z = b.rotation * Vec3::forward();
        // Length of the box's axes as seen from above. A slab with half length 10 pitched by 30
        // degrees covers only 8.66 on the ground. The lower limit prevents a division by zero for
        // an axis that stands upright.
        const float lx = std::max(std::hypot(x.x, x.z), 1e-4f), lz = std::max(std::hypot(z.x, z.z), 1e-4f);
        ax = x.x / lx, az = x.z / lx, bx = z.x / lz, bz = z.z / lz;
        ex = b.half.x * lx, ez = b.half.z * lz;
    }
    bool covers(float x, float z, float margin = 0) const {
        const float dx = x - cx, dz = z - cz;
        return std::fabs(dx * ax + dz * az) <= ex + margin && std::fabs(dx * bx + dz * bz) <= ez + margin;
    }
};

// Rectangle around a set of boxes. It starts inverted, so the first add() sets all four sides.
struct Footprint {
    float minX = kInf, minZ = kInf, maxX = -kInf, maxZ = -kInf;
    void add(const SiteBox& b, float grow = 0) {
        // The half diagonal bounds the box at any yaw: half sizes 3 and 4 give 5.
        const float r = std::hypot(b.half.x, b.half.z) + grow;
        minX = std::min(minX, b.centre.x - r), maxX = std::max(maxX, b.centre.x + r);
        minZ = std::min(minZ, b.centre.z - r), maxZ = std::max(maxZ, b.centre.z + r);
    }
    // How far (x, z) lies outside the rectangle, 0 inside.
    float outside(float x, float z) const {
        const float dx = std::max({minX - x, 0.0f, x - maxX}), dz = std::max({minZ - z, 0.0f, z - maxZ});
        return std::hypot(dx, dz);
    }
};

// Grid lines: fine steps over [lo, hi], growing steps out to `reach` beyond either end.
std::vector<float> gridLine(float lo, float hi, float fine, float reach) {
    std::vector<float> inner;
    // Rounding up keeps the step at or under `fine` while the last line lands on hi: 101 metres at
    // 5 give 21 steps of 4.81.
    const int n = std::max(2, int(std::ceil((hi - lo) / fine)));
    for (int i = 0; i <= n; ++i) inner.push_back(lo + (hi - lo) * float(i) / float(n));
    std::vector<float> before, after;
    float step = fine, off = 0;
    // Each step is 1.22 times the one before. From a fine step of 5 to a reach of 760 this adds 17
    // lines at either end, the outermost about 787 metres out, so the reach is always passed.
    while (off < reach) {
        step *= 1.22f;
        off += step;
        before.push_back(lo - off);
        after.push_back(hi + off);
    }
    // The near side was collected outwards, so it goes in reversed: Land::heightAt() searches the
    // line by bisection and needs it ascending.
    std::vector<float> line(before.rbegin(), before.rend());
    line.insert(line.end(), inner.begin(), inner.end());
    line.insert(line.end(), after.begin(), after.end());
    return line;
}

// The shape of the land as a function of position. It holds references, so site and theme must
// outlive it, and the fields, bounds, ground and netTop must be filled in before height() is
// called.
struct Shaper {
    const WorldSite& site;
    const Theme& theme;
    DistanceField road, gap;
    Footprint bounds;
    float ground = 0, netTop = -kInf;
    uint32_t seed = 0;

    float height(float x, float z) const {
        const float d = road.sample(x, z);
        const float rim = bounds.outside(x, z);
        // No hills within 8 metres of the road, full hills from 70 on.
        const float open = smoothstep(8, 70, d);
        // The power flattens the low parts of the noise, leaving broad plains between the hills.
        float h = ground + theme.hills * open * std::pow(fbm(x / 140, z / 140, seed), 1.6f) * 1.8f;
        if (!site.gaps.empty()) {
            // v is 1 up to 4 metres from the gap and 0 from 26 on, and pulls the height towards
            // the valley floor. At 15 metres v is 0.5, so with the ground at 0 a height of 1
            // becomes 1 + (-9 - 1) * 0.5 = -4.
            const float v = 1 - smoothstep(4, kValleyReach, gap.sample(x, z));
            h += (ground - kValleyDepth - h) * v;
        }
        // Measured from the rectangle around the whole track, not from the nearest road, so
        // mountains ring the track and none rise inside a loop.
        const float m = smoothstep(170, 430, rim);
        if (m > 0) {
            // Folds the noise at its middle: 0.5 becomes 1, while 0 and 1 become 0. The lines
            // where the noise crosses 0.5 turn into crests, and squaring sharpens them.
            const float ridge = 1 - std::fabs(2 * fbm(x / 220, z / 220, seed ^ 0x51u, 5) - 1);
            h += m * theme.mountains * (0.35f + 0.65f * ridge * ridge);
        }
        // Applied last and as a maximum, so a valley cannot pull the land below the net's top
        // here.
        if (site.failNet && site.failNet->coversXZ(x, z, 4)) h = std::max(h, netTop + 1.5f);
        return h;
    }
};

// Degrees, counted from +z towards +x: a forward of (1, 0, 0) gives 90.
float yawOf(Vec3 forward) { return std::atan2(forward.x, forward.z) / kDegToRad; }

// Whether scenery of `radius` and `height` standing at `foot` is clear of the road's
// footprint (by `margin` beyond its radius) and of every volume and moving thing.
bool clearOfTheTrack(const WorldSite& site, const DistanceField& road, Vec3 foot, float radius, float height,
                     float margin) {
    // Cheap answers come first: the field rejects what is too near, and the boxes are tested only
    // in the band where its estimate could mislead.
    const float near = road.sample(foot.x, foot.z);
    if (near < radius + margin + kFieldCell) return false;
    // The field's estimate runs up to a tenth long: the road's own boxes decide nearby.
    if (near < (radius + margin) * 1.1f + 3 * kFieldCell)
        for (const SiteBox& b : site.roads)
            if (b.coversXZ(foot.x, foot.z, radius + margin)) return false;
    // Compares squared distances on the ground with the box's bounding sphere, which holds however
    // the box is turned and saves the costlier tests.
    auto far = [&](const SiteBox& b, float grow) {
        const float reach = b.half.length() + grow;
        const float dx = b.centre.x - foot.x, dz = b.centre.z - foot.z;
        return dx * dx + dz * dz > reach * reach;
    };
    // Tests the foot, the middle and the top, so a volume above low scenery does not reject it.
    auto inside = [&](const SiteBox& b) {
        for (float t : {0.0f, 0.5f, 1.0f})
            if (b.contains(foot + Vec3{0, height * t, 0}, radius + 0.5f)) return true;
        return false;
    };
    for (const SiteBox& b : site.triggers)
        if (!far(b, radius + 1) && inside(b)) return false;
    // Unlike the triggers, props block at any height, because only their ground footprint is
    // compared.
    for (const SiteBox& b : site.props)
        if (!far(b, radius + margin + 1) && b.coversXZ(foot.x, foot.z, radius + margin)) return false;
    return true;
}

}  // namespace

// Radius at scale 1, in metres. place() multiplies it by the scale and keeps that circle clear, so
// a mesh that grows needs its number raised here too.
float sceneryRadius(SceneryKind kind) {
    switch (kind) {
        case SceneryKind::ConeTree: return 1.6f;
        case SceneryKind::BallTree: return 2.0f;
        case SceneryKind::Pine: return 1.8f;
        case SceneryKind::Cactus: return 1.0f;
        case SceneryKind::Rock: return 1.3f;
        case SceneryKind::Boulder: return 2.6f;
        case SceneryKind::Mesa: return 22;
        case SceneryKind::Arch: return 12;
        case SceneryKind::Barn: return 6;
        case SceneryKind::Cabin: return 4;
        case SceneryKind::Tower: return 5;
        case SceneryKind::Billboard: return 4.5f;
        case SceneryKind::LampPost: return 0.5f;
        case SceneryKind::Flag: return 0.6f;
        case SceneryKind::Fence: return 2.1f;
        case SceneryKind::Grandstand: return 11;
        case SceneryKind::Crowd: return 0.4f;
        case SceneryKind::Pillar: return 0.6f;
        case SceneryKind::Count: break;
    }
    return 1;
}

// Height at scale 1, used by place() to test for volumes above the foot.
float sceneryHeight(SceneryKind kind) {
    switch (kind) {
        case SceneryKind::ConeTree: return 7;
        case SceneryKind::BallTree: return 6;
        case SceneryKind::Pine: return 9;
        case SceneryKind::Cactus: return 4;
        case SceneryKind::Rock: return 1.5f;
        case SceneryKind::Boulder: return 3.5f;
        case SceneryKind::Mesa: return 30;
        case SceneryKind::Arch: return 16;
        case SceneryKind::Barn: return 8;
        case SceneryKind::Cabin: return 5;
        case SceneryKind::Tower: return 30;
        case SceneryKind::Billboard: return 8;
        case SceneryKind::LampPost: return 6;
        case SceneryKind::Flag: return 7;
        case SceneryKind::Fence: return 1.2f;
        case SceneryKind::Grandstand: return 8;
        case SceneryKind::Crowd: return 1.8f;
        case SceneryKind::Pillar: return 1;
        case SceneryKind::Count: break;
    }
    return 1;
}

// Interpolates between the four grid points around (x, z). Without a grid it returns the flat
// ground level, and beyond the grid the height at its edge.
float Land::heightAt(float x, float z) const {
    if (xs.size() < 2 || zs.size() < 2) return ground;
    const auto cell = [](const std::vector<float>& line, float v, float& t) {
        // The first line above v, less one, starts the cell: in {0, 5, 10}, v = 7 gives cell 1 and
        // t = 0.4. The clamp keeps v = 10 in that last cell, with t = 1, so line[i + 1] exists.
        size_t i = size_t(std::upper_bound(line.begin(), line.end(), v) - line.begin());
        i = std::clamp<size_t>(i, 1, line.size() - 1) - 1;
        t = std::clamp((v - line[i]) / (line[i + 1] - line[i]), 0.0f, 1.0f);
        return i;
    };
    float tx = 0, tz = 0;
    const size_t i = cell(xs, x, tx), k = cell(zs, z, tz);
    const size_t w = xs.size();
    const float a = heights[k * w + i], b = heights[k * w + i + 1], c = heights[(k + 1) * w + i],
                d = heights[(k + 1) * w + i + 1];
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// Takes the slope from the neighbours on either side, or from one side at the edge. It divides by
// their real distance because the grid's steps are uneven.
Vec3 Land::normalAt(size_t i, size_t k) const {
    const size_t w = xs.size(), n = zs.size();
    const size_t i0 = i > 0 ? i - 1 : i, i1 = std::min(i + 1, w - 1), k0 = k > 0 ? k - 1 : k, k1 = std::min(k + 1, n - 1);
    const float dx = (heights[k * w + i1] - heights[k * w + i0]) / std::max(xs[i1] - xs[i0], 1e-3f);
    const float dz = (heights[k1 * w + i] - heights[k0 * w + i]) / std::max(zs[k1] - zs[k0], 1e-3f);
    return Vec3{-dx, 1, -dz}.normalized();
}

Land buildLand(const WorldSite& site, const Theme& theme, const LandOptions& options) {
    Land land;
    // Without a road there is no lowest top and no bounds to build a grid from, so the land stays
    // empty.
    if (site.roads.empty()) return land;
    Shaper s{site, theme, {}, {}, {}, 0, -kInf, site.seed};
    float lowest = kInf;
    for (const SiteBox& b : site.roads) {
        s.bounds.add(b);
        lowest = std::min(lowest, b.top());
    }
    s.ground = lowest - kGroundUnderRoad;
    if (site.failNet) s.netTop = site.failNet->top();
    land.ground = s.ground;
    land.waterLevel = s.ground - kWaterUnderGround;

    // Distance fields over the fine part of the land.
    const float fx0 = s.bounds.minX - kFineMargin, fx1 = s.bounds.maxX + kFineMargin;
    const float fz0 = s.bounds.minZ - kFineMargin, fz1 = s.bounds.maxZ + kFineMargin;
    s.road.init(fx0, fz0, fx1, fz1);
    for (const SiteBox& b : site.roads) {
        Footprint f;
        f.add(b);
        const FlatBox flat(b);
        s.road.mark(f.minX, f.minZ, f.maxX, f.maxZ, [&](float x, float z) { return flat.covers(x, z); });
    }
    s.road.spread();
    s.gap.init(fx0, fz0, fx1, fz1);
    for (const SiteGap& g : site.gaps) {
        SiteBox b;
        const Vec3 along{g.to.x - g.from.x, 0, g.to.z - g.from.z};
        b.centre = (g.from + g.to) * 0.5f;
        // Turns the gap into a box whose z axis runs from one lip to the other, so that FlatBox
        // can test it like a road.
        b.rotation = Quat::euler(0, yawOf(along.normalized()), 0);
        b.half = {g.width * 0.5f, 1, along.length() * 0.5f};
        Footprint f;
        f.add(b);
        const FlatBox flat(b);
        s.gap.mark(f.minX, f.minZ, f.maxX, f.maxZ, [&](float x, float z) { return flat.covers(x, z); });
    }
    s.gap.spread();

    // The grid: about five metres a step near the road, fewer over a long track.
    const float fine = std::max(5.0f, std::max(fx1 - fx0, fz1 - fz0) / 200);
    land.xs = gridLine(fx0, fx1, fine, kOuterReach);
    land.zs = gridLine(fz0, fz1, fine, kOuterReach);
    const size_t w = land.xs.size(), n = land.zs.size();
    land.heights.resize(w * n);
    // Heights are completed before any colour is worked out, because normalAt() reads neighbouring
    // points.
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < w; ++i) land.heights[k * w + i] = s.height(land.xs[i], land.zs[k]);
    land.min = {land.xs.front(), land.waterLevel - kValleyDepth, land.zs.front()};
    land.max = {land.xs.back(), s.ground + theme.mountains * 1.2f + theme.hills, land.zs.back()};

    land.colours.resize(w * n);
    const float capLine = s.ground + theme.mountains * 0.6f;
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < w; ++i) {
            const float x = land.xs[i], z = land.zs[k], h = land.heights[k * w + i];
            const float d = s.road.sample(x, z);
            const float grain = fbm(x / 9, z / 9, site.seed ^ 0xabcu, 2);
            // Each layer paints over those before it: path, then rock, peak and seabed, so a steep
            // bank under water still ends up as seabed.
            Color c = scaled(theme.land, 0.9f + 0.2f * grain);
            c = mix(c, theme.path, (1 - smoothstep(1, 7, d)) * 0.85f);
            const Vec3 nrm = land.normalAt(i, k);
            // nrm.y is 1 on the level and drops with the slope: rock begins at about 31 degrees
            // and is complete at about 49.
            c = mix(c, theme.rock, smoothstep(0.86f, 0.66f, nrm.y));
            // The grain shifts the line by up to 12 metres, so the cap gets a ragged edge instead
            // of a level one.
            c = mix(c, theme.peak, smoothstep(capLine, capLine + 25, h + 12 * grain));
            c = mix(c, theme.seabed, smoothstep(land.waterLevel + 0.3f, land.waterLevel - 1.5f, h));
            land.colours[k * w + i] = c;
        }

    // ---------------------------------------------------------------- scenery
    Dice dice{site.seed ^ 0x5ce7e5u};
    // Adds one piece if it is clear of the track and at least 0.4 above the water; otherwise it
    // adds nothing and returns false. The land must be complete, as the foot comes from the grid.
    auto place = [&](SceneryKind kind, Vec3 foot, float yaw, float scale, Color tint, float margin) {
        const float r = sceneryRadius(kind) * scale, ht = sceneryHeight(kind) * scale;
        if (!clearOfTheTrack(site, s.road, foot, r, ht, margin)) return false;
        if (foot.y < land.waterLevel + 0.4f) return false;
        land.scenery.push_back({kind, foot, yaw, {scale, scale, scale}, tint, r, ht});
        return true;
    };
    // On the drawn surface (the grid), not the shape it samples: nothing floats or sinks.
    auto ground = [&](float x, float z) { return Vec3{x, land.heightAt(x, z), z}; };

    // Stands at the start and the finish, facing the road, with their crowds.
    auto stands = [&](Vec3 at, Vec3 forward) {
        // The horizontal perpendicular: forward (0, 0, 1) gives right (1, 0, 0).
        const Vec3 right{forward.z, 0, -forward.x};
        for (float side : {1.0f, -1.0f}) {
            // Tries the near place first and one 9 metres further back if that fails; the break
            // below leaves at most one stand a side.
            for (float off : {site.roadWidth * 0.5f + 15, site.roadWidth * 0.5f + 24}) {
                const Vec3 c = at + right * (side * off);
                const Vec3 foot = ground(c.x, c.z);
                const float yaw = yawOf(right * -side);
                if (std::fabs(foot.y - s.ground) > 2.5f) continue;
                if (!place(SceneryKind::Grandstand, foot, yaw, 1, {1, 1, 1, 1}, kCorridorMargin)) continue;
                // Rows of cut-outs on its steps: the stand's front faces the road.
                const Vec3 toRoad = right * -side, along = forward;
                for (int row = 0; row < 3; ++row)
                    for (int seat = -7; seat <= 7; ++seat) {
                        // Leaves about a quarter of the 45 seats empty.
                        if (dice.next() < 0.25f) continue;
                        // Each row sits 2 metres further from the road and 1.6 higher: the first
                        // at 2.4 and 1.5, the last at -1.6 and 4.7.
                        const Vec3 p = foot + toRoad * (2.4f - 2.0f * float(row)) + along * (1.3f * float(seat)) +
                                       Vec3{0, 1.5f + 1.6f * float(row), 0};
                        const Color shirt = mix(theme.accent, theme.accent2, dice.next());
                        // Values in braces are evaluated left to right, so the three draws reach
                        // r, g and b in a fixed order.
                        const Color tint = mix(shirt, Color{dice.next(), dice.next(), dice.next(), 1}, 0.5f);
                        // Added without place(): the stand beneath has already been tested.
                        land.scenery.push_back({SceneryKind::Crowd, p, yaw, {1, 1, 1}, tint, 0.4f, 1.8f});
                    }
                break;
            }
        }
        // Flags along the road on either side.
        for (float side : {1.0f, -1.0f})
            for (int k = -2; k <= 2; ++k) {
                const Vec3 c = at + right * (side * (site.roadWidth * 0.5f + 5)) + forward * (9.0f * float(k));
                // The lowest bit also tells odd from even for negative k, so the colours alternate
                // through 0.
                const Color tint = (k & 1) ? theme.accent : theme.accent2;
                place(SceneryKind::Flag, ground(c.x, c.z), yawOf(forward), 1, tint, 2.5f);
            }
    };
    if (site.start) stands(*site.start, site.startForward);
    if (site.finish) stands(*site.finish, site.finishForward);

    // Along the road on the land: fences (meadow, snow, park), lamp posts (canyon, neon).
    const bool fences = theme.kind == ThemeKind::Meadow || theme.kind == ThemeKind::Snow || theme.kind == ThemeKind::Park;
    const bool lamps = theme.kind == ThemeKind::Canyon || theme.kind == ThemeKind::Neon;
    int slab = 0;
    for (const SiteBox& b : site.roads) {
        // Counted before the checks, so the pattern of fences and lamps does not shift when a slab
        // is left out.
        ++slab;
        // Only slabs lying close to the land, at least 12 metres long and 6 wide.
        if (b.bottom() > s.ground + 1.2f || b.half.z < 6 || b.half.x < 3) continue;
        const Vec3 fwd = (b.rotation * Vec3::forward());
        if (std::fabs(fwd.y) > 0.05f) continue;  // not beside a ramp
        const Vec3 f = Vec3{fwd.x, 0, fwd.z}.normalized(), r{f.z, 0, -f.x};
        if (fences && (slab % 3) != 0)
            for (float side : {1.0f, -1.0f})
                for (float t = -b.half.z + 2; t <= b.half.z - 2; t += 4.2f) {
                    const Vec3 c = b.centre + f * t + r * (side * (b.half.x + 6.5f));
                    place(SceneryKind::Fence, ground(c.x, c.z), yawOf(f), 1, {1, 1, 1, 1}, 3);
                }
        if (lamps)
            for (float t = -b.half.z + 4; t <= b.half.z - 4; t += 26) {
                // Each lamp raises the floor by one, which switches sides. A negative odd sum
                // gives -1, which still counts as true. With a half length of 30, slab 1 has lamps
                // at -26, 0 and 26 on sides -1, 1 and -1.
                const float side = (int(std::floor(t / 26)) + slab) % 2 ? 1.0f : -1.0f;
                const Vec3 c = b.centre + f * t + r * (side * (b.half.x + 3.5f));
                place(SceneryKind::LampPost, ground(c.x, c.z), yawOf(r * -side), 1, {1, 1, 1, 1}, 2.5f);
            }
    }

    // Billboards beside the road, facing it.
    if (theme.kind == ThemeKind::Desert || theme.kind == ThemeKind::Neon || theme.kind == ThemeKind::Park) {
        for (size_t i = 0; i < site.roads.size(); i += 5) {
            const SiteBox& b = site.roads[i];
            if (b.half.z < 8) continue;
            const Vec3 fwd = b.rotation * Vec3::forward();
            const Vec3 f = Vec3{fwd.x, 0, fwd.z}.normalized(), r{f.z, 0, -f.x};
            // i / 5 numbers the chosen slabs 0, 1, 2 and so on, so the sides alternate.
            const float side = (i / 5) % 2 ? 1.0f : -1.0f;
            const Vec3 c = b.centre + r * (side * (b.half.x + 16));
            const Color tint = (i / 5) % 3 == 0 ? theme.accent : theme.accent2;
            place(SceneryKind::Billboard, ground(c.x, c.z), yawOf(r * -side), 1, tint, kCorridorMargin);
        }
    }

    // The scattering: a jittered grid, thinned by a noise of clumps and clearings.
    float total = 0;
    for (const auto& [k, share] : theme.scatter) total += share;
    const float step = 10;
    // The grid widens by 160 metres only when far scenery is wanted.
    const float reach = options.sceneryReach + (options.farDensity > 0 ? 160 : 0);
    for (float z = s.bounds.minZ - reach; z <= s.bounds.maxZ + reach; z += step)
        for (float x = s.bounds.minX - reach; x <= s.bounds.maxX + reach; x += step) {
            // Each cell has a source of its own, seeded by its position, so what happens in one
            // cell does not disturb the others. Raising sceneryDensity adds pieces without moving
            // those already there.
            const uint32_t cellSeed = hash2(int32_t(std::lround(x)), int32_t(std::lround(z)), site.seed);
            Dice cell{cellSeed};
            // Jitter of 4.5 on steps of 10 leaves neighbouring cells' points at least a metre
            // apart.
            const float px = x + cell.range(-4.5f, 4.5f), pz = z + cell.range(-4.5f, 4.5f);
            const float d = s.road.sample(px, pz);
            if (d < 5) continue;
            float keep = options.sceneryDensity;
            if (d > options.sceneryReach) keep = options.farDensity;
            const float clumps = fbm(px / 60, pz / 60, site.seed ^ 0x77u, 3);
            // Noise below 0.35 makes clearings and above 0.7 full clumps. With keep at 1, a noise
            // of 0.525 lets 0.5 * 0.8 = 40 percent through.
            if (cell.next() > keep * smoothstep(0.35f, 0.7f, clumps) * 0.8f) continue;
            // The loop runs over a rectangle, while this distance is round at the corners, so the
            // corners are cut off.
            if (s.bounds.outside(px, pz) > reach) continue;
            float pick = cell.next() * total;
            // Picks in proportion to the shares: with 3 and 1, a pick of 3.2 passes the first,
            // leaves 0.2 and takes the second. The first kind stands in if rounding carries the
            // pick past the last share, so theme.scatter must not be empty.
            SceneryKind kind = theme.scatter.front().first;
            for (const auto& [k, share] : theme.scatter) {
                if (pick < share) {
                    kind = k;
                    break;
                }
                pick -= share;
            }
            // Buildings back from the road; mesas and arches out on the far land.
            const bool far = kind == SceneryKind::Mesa || kind == SceneryKind::Arch;
            const bool building = kind == SceneryKind::Barn || kind == SceneryKind::Cabin || kind == SceneryKind::Tower;
            // The cell stays empty instead of picking another kind, so buildings and mesas are
            // thinned near the road.
            if ((far && d < 110) || (building && d < 30)) continue;
            const Vec3 foot = ground(px, pz);
            // Not on the slopes of the valleys and mountains.
            if (std::fabs(s.height(px + 2, pz) - foot.y) + std::fabs(s.height(px, pz + 2) - foot.y) > 1.6f) continue;
            // Scale and shade are drawn in statements of their own, before the yaw, which fixes
            // the order of the draws.
            const float scale = cell.range(0.75f, 1.3f);
            const float shade = cell.range(0.85f, 1.1f);
            place(kind, foot, cell.range(0, 360), scale, {shade, shade, shade, 1}, kCorridorMargin);
        }

    // ---------------------------------------------------------------- supports
    for (const SiteBox& b : site.roads) {
        if (b.bottom() < s.ground + 0.8f) continue;
        const Vec3 fwd = b.rotation * Vec3::forward();
        const float yaw = yawOf(Vec3{fwd.x, 0, fwd.z}.normalized());
        // A 40 metre slab gets 3 rows, at -18.5, 0 and 18.5 along it. A single row stands in the
        // middle, which also avoids dividing by rows - 1 = 0.
        const int rows = std::max(1, int(std::ceil(2 * b.half.z / 14)));
        for (int row = 0; row < rows; ++row) {
            const float t = rows == 1 ? 0 : -b.half.z + 1.5f + (2 * b.half.z - 3) * float(row) / float(rows - 1);
            for (float side : {-1.0f, 1.0f}) {
                // A point on the slab's underside, turned with the slab so that pillars meet ramps
                // and banked road. They stand 1.5 metres in from the edge, or on the centre line
                // of a slab under 3 metres wide.
                const Vec3 top = b.centre + b.rotation * Vec3{side * std::max(0.0f, b.half.x - 1.5f), -b.half.y, t};
                // Sunk half a metre so that no gap shows on sloping land.
                const float foot = land.heightAt(top.x, top.z) - 0.5f;
                const float tall = top.y - foot;
                // This includes the sunken half metre, so a pillar needs at least 0.8 metres of
                // open space under the slab.
                if (tall < 1.3f) continue;
                // The pillar's height at scale 1 is 1, so the vertical scale is the height itself.
                // Supports have a list of their own and skip place(), whose clearance from the
                // road would reject them.
                land.supports.push_back(
                    {SceneryKind::Pillar, {top.x, foot, top.z}, yaw, {1, tall, 1}, {1, 1, 1, 1}, 0.6f, tall});
            }
        }
    }
    return land;
}

}  // namespace sc::gl
