#include "scenes/track_pieces.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kSlabThickness = 1.0f;
// How far the fail net's centre lies below the lowest road surface, metres (it is 4 m thick).
constexpr float kFailNetDepth = 15;
// A gap's jump must carry the car's centre this far past the gap, metres.
constexpr float kLandingMargin = 3.0f;
// Route samples on flat road, metres apart.
constexpr float kSampleSpacing = 8.0f;
// The route runs straight in the jump's lane for this long before a jump ramp, metres.
constexpr float kRunUpStraight = 30.0f;

const sc::Color kRoadColor{0.33f, 0.34f, 0.37f, 1};
const sc::Color kRampColor{0.95f, 0.55f, 0.10f, 1};
const sc::Color kDeckColor{0.25f, 0.45f, 0.65f, 1};
const sc::Color kFinishRoadColor{0.85f, 0.85f, 0.85f, 1};
const sc::Color kWallColor{0.85f, 0.15f, 0.15f, 1};
const sc::Color kArchColor{0.10f, 0.10f, 0.10f, 1};
const sc::Color kBannerColor{1.00f, 1.00f, 1.00f, 1};

sc::Vec3 dirOf(float headingDeg) {
    float h = headingDeg * sc::kDegToRad;
    return {std::sin(h), 0, std::cos(h)};
}
sc::Vec3 rightOf(float headingDeg) {
    float h = headingDeg * sc::kDegToRad;
    return {std::cos(h), 0, -std::sin(h)};
}
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

template <class T>
const T* as(const PieceShape& s) {
    return std::get_if<T>(&s);
}

bool isFlat(const PieceShape& s) {
    return as<StraightDef>(s) || as<DeckDef>(s) || as<FinishDef>(s);
}

std::string num(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

std::string range(float lo, float hi) { return "expected a number from " + num(lo) + " to " + num(hi); }

// Horizontal distance covered by a take-off at `speed` up a slope of `angleRad`, coming
// down `drop` metres below the lip.
float flightRange(float speed, float angleRad, float drop) {
    float vy = speed * std::sin(angleRad), vx = speed * std::cos(angleRad);
    float t = (vy + std::sqrt(vy * vy + 2 * kGravity * std::max(drop, 0.0f))) / kGravity;
    return vx * t;
}

float speedForRange(float wanted, float angleRad, float drop) {
    float lo = 0.5f, hi = 120;
    if (flightRange(hi, angleRad, drop) < wanted) return std::numeric_limits<float>::infinity();
    for (int i = 0; i < 60; ++i) {
        float mid = (lo + hi) / 2;
        (flightRange(mid, angleRad, drop) < wanted ? lo : hi) = mid;
    }
    return hi;
}

std::string validateProp(const PropDef& prop, const PieceDef& piece, std::string& sub) {
    float length = pieceLength(piece);
    if (!within(prop.at, 0, length)) {
        sub = "at";
        return range(0, length) + " (the piece's length)";
    }
    float half = piece.width / 2;
    if (!within(prop.offset, -half, half)) {
        sub = "offset";
        return range(-half, half) + " (within the road's width)";
    }
    return std::visit(
        [&](const auto& p) -> std::string {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, BoxDef>) {
                if (!within(p.size, 0.3f, 4)) return sub = "size", range(0.3f, 4);
            } else if constexpr (std::is_same_v<T, MovePathDef>) {
                if (!within(p.ahead, 5, 200)) return sub = "ahead", range(5, 200);
                if (!within(p.height, 2, 60)) return sub = "height", range(2, 60);
                if (p.rocks < 1 || p.rocks > 8) return sub = "rocks", "expected a whole number from 1 to 8";
                if (!within(p.laneOffset, -half, half)) return sub = "laneOffset", range(-half, half);
            } else if constexpr (std::is_same_v<T, HammerDef>) {
                if (!within(p.speed, 1, 180)) return sub = "speed", range(1, 180);
                if (!within(p.reach, 1, piece.width)) return sub = "reach", range(1, piece.width);
                if (!(p.startYaw >= 190 && p.startYaw < 360)) return sub = "startYaw", "expected degrees from 190 up to 360";
            } else if constexpr (std::is_same_v<T, PendulumDef>) {
                if (!within(p.speed, 1, 180)) return sub = "speed", range(1, 180);
                if (p.maxLimit < 10 || p.maxLimit > 89) return sub = "maxLimit", "expected whole degrees from 10 to 89";
                if (!within(p.length, 2, 8)) return sub = "length", range(2, 8);
            } else if constexpr (std::is_same_v<T, LiftFanDef>) {
                if (!within(p.speed, 0.2f, 20)) return sub = "speed", range(0.2f, 20);
                if (p.maxLength < 2 || p.maxLength > 20) return sub = "maxLength", "expected a whole number from 2 to 20";
            } else if constexpr (std::is_same_v<T, SweepFanDef>) {
                if (!within(p.speed, 0.2f, 20)) return sub = "speed", range(0.2f, 20);
                if (p.maxLength < 1 || p.maxLength > static_cast<int>(half))
                    return sub = "maxLength", "expected a whole number from 1 to " + std::to_string(static_cast<int>(half)) +
                                                  " (half the road's width)";
            } else if constexpr (std::is_same_v<T, RotorDef>) {
                if (!within(p.speed, 0.1f, 30)) return sub = "speed", range(0.1f, 30);
                if (!within(p.radius, 1, piece.width)) return sub = "radius", range(1, piece.width);
            } else if constexpr (std::is_same_v<T, FanWheelDef>) {
                if (!within(p.radius, 1, 10)) return sub = "radius", range(1, 10);
            }
            return {};
        },
        prop.shape);
}

std::string validateShape(const PieceDef& piece, std::string& sub) {
    return std::visit(
        [&](const auto& p) -> std::string {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, StraightDef>) {
                if (!within(p.length, 2, 600)) return sub = "length", range(2, 600);
            } else if constexpr (std::is_same_v<T, TurnDef>) {
                if (!within(std::fabs(p.angle), 5, 180)) return sub = "angle", "expected degrees from 5 to 180, either way";
                float minRadius = piece.width / 2 + 4;
                if (!within(p.radius, minRadius, 300)) return sub = "radius", range(minRadius, 300) + " (half the width + 4)";
            } else if constexpr (std::is_same_v<T, RampDef>) {
                if (!within(p.length, 4, 80)) return sub = "length", range(4, 80);
                if (!within(std::fabs(p.rise), 0.2f, p.length * 0.6f) )
                    return sub = "rise", "expected a rise (or fall) from 0.2 to " + num(p.length * 0.6f) + " m (0.6 x length)";
                if (p.jump && p.rise < 0) return sub = "jump", "a jump ramp must climb (positive rise)";
            } else if constexpr (std::is_same_v<T, GapDef>) {
                if (!within(p.length, 2, 40)) return sub = "length", range(2, 40);
                if (!within(p.drop, 0, 25)) return sub = "drop", range(0, 25);
                if (p.camera) {
                    // Off the road, so the car never flies into its own camera.
                    const float off = piece.width / 2 + 2;
                    if (!within(std::fabs(p.camera->side), off, 80))
                        return sub = "camera.side", "expected metres from " + num(off) + " to 80 either side (off the road)";
                    if (!within(p.camera->up, 1, 40)) return sub = "camera.up", range(1, 40);
                    if (!within(p.camera->along, -40, 40)) return sub = "camera.along", range(-40, 40);
                }
            } else if constexpr (std::is_same_v<T, DeckDef>) {
                if (!within(p.length, 10, 400)) return sub = "length", range(10, 400);
            } else if constexpr (std::is_same_v<T, FinishDef>) {
                if (!within(p.length, 20, 400)) return sub = "length", range(20, 400);
            }
            return {};
        },
        piece.shape);
}

// Where along the deck after a jump the car comes down, metres from the deck's start.
float landingAlong(const RampDef& ramp, const GapDef& gap, float speed) {
    return flightRange(speed, std::atan2(ramp.rise, ramp.length), gap.drop) - gap.length;
}

// The take-off speed the route asks for at the jump ramp pieces[rampIndex]: a little above
// the slowest that clears the gap, well below the fastest that still lands on the deck.
float jumpSpeed(const std::vector<PieceDef>& pieces, size_t rampIndex) {
    const PieceDef& piece = pieces[rampIndex];
    if (piece.speed) return *piece.speed;
    const auto& ramp = std::get<RampDef>(piece.shape);
    const auto& gap = std::get<GapDef>(pieces[rampIndex + 1].shape);
    const auto& deck = std::get<DeckDef>(pieces[rampIndex + 2].shape);
    JumpWindow win = jumpWindow(ramp, gap, deck.length);
    return std::clamp(win.minSpeed * 1.12f + 1.5f, win.minSpeed + 1.5f, (win.minSpeed + win.maxSpeed) / 2);
}

}  // namespace

float pieceLength(const PieceDef& piece) {
    return std::visit(
        [](const auto& p) -> float {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, TurnDef>)
                return std::fabs(p.angle) * sc::kDegToRad * p.radius;
            else
                return p.length;
        },
        piece.shape);
}

const char* pieceTypeName(const PieceShape& shape) {
    static constexpr const char* names[] = {"straight", "turn", "ramp", "gap", "deck", "finish"};
    return names[shape.index()];
}

const char* propTypeName(const PropShape& shape) {
    static constexpr const char* names[] = {"box",      "star",     "checkPoint", "movethepath", "hammer",
                                            "pendulum", "liftFan",  "sweepFan",   "rotor",       "fanWheel"};
    return names[shape.index()];
}

const char* finishTag(FinishKind kind) { return kind == FinishKind::Brake ? "Finish" : "finish2"; }

JumpWindow jumpWindow(const RampDef& ramp, const GapDef& gap, float deckLength) {
    float angle = std::atan2(ramp.rise, ramp.length);
    JumpWindow w;
    w.minSpeed = speedForRange(gap.length + kLandingMargin, angle, gap.drop);
    w.maxSpeed = speedForRange(gap.length + deckLength * 0.7f, angle, gap.drop);
    return w;
}

std::string validatePieces(const std::vector<PieceDef>& pieces, std::string& field) {
    if (pieces.empty()) {
        field = "pieces";
        return "expected at least a straight and a finish";
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        const PieceDef& piece = pieces[i];
        std::string at = "pieces[" + std::to_string(i) + "]";
        std::string sub;
        auto fail = [&](const std::string& problem) {
            field = sub.empty() ? at : at + "." + sub;
            return problem;
        };
        if (std::string p = validatePiece(piece, sub, false); !p.empty()) return fail(p);

        if (i == 0) {
            const auto* s = as<StraightDef>(piece.shape);
            if (!s || s->length < 20) return fail("the first piece must be a straight of at least 20 m (the start)");
        }
        bool last = i + 1 == pieces.size();
        if (as<FinishDef>(piece.shape) && !last) return fail("the finish must be the last piece");
        if (last && !as<FinishDef>(piece.shape)) return fail("the last piece must be a finish");

        if (const auto* ramp = as<RampDef>(piece.shape); ramp && ramp->jump) {
            const PieceDef& before = pieces[i - 1];
            if (!as<StraightDef>(before.shape) && !as<DeckDef>(before.shape))
                return fail("a jump ramp needs a straight or a deck before it (the run-up)");
            if (last || !as<GapDef>(pieces[i + 1].shape)) return fail("a jump ramp must be followed by a gap");
        }
        if (const auto* gap = as<GapDef>(piece.shape)) {
            const auto* ramp = i > 0 ? as<RampDef>(pieces[i - 1].shape) : nullptr;
            if (!ramp || !ramp->jump) return fail("a gap must come right after a jump ramp");
            const auto* deck = !last ? as<DeckDef>(pieces[i + 1].shape) : nullptr;
            if (!deck) return fail("a gap must be followed by a deck to land on");
            JumpWindow w = jumpWindow(*ramp, *gap, deck->length);
            if (!(w.minSpeed <= 40)) return fail("the jump needs more than 40 m/s to clear the gap; shorten it or steepen the ramp");
            if (w.maxSpeed < w.minSpeed + 3) return fail("the deck after the gap is too short for a safe landing");
        }
        if (std::string p = validatePiece(piece, sub, true); !p.empty()) return fail(p);
    }
    field.clear();
    return {};
}

std::string validatePiece(const PieceDef& piece, std::string& sub, bool props) {
    if (!props) {
        if (!within(piece.width, 6, 40)) return sub = "width", range(6, 40);
        if (piece.speed && !within(*piece.speed, 1, 60)) return sub = "speed", range(1, 60) + " m/s";
        if (piece.lane && !within(*piece.lane, -(piece.width / 2 - 1), piece.width / 2 - 1))
            return sub = "lane", range(-(piece.width / 2 - 1), piece.width / 2 - 1) + " (1 m inside the edges)";
        return validateShape(piece, sub);
    }
    if (!piece.props.empty() && !isFlat(piece.shape)) {
        sub = "props";
        return "props stand only on straights, decks and the finish";
    }
    for (size_t j = 0; j < piece.props.size(); ++j) {
        std::string psub;
        if (std::string p = validateProp(piece.props[j], piece, psub); !p.empty()) {
            sub = "props[" + std::to_string(j) + "]" + (psub.empty() ? "" : "." + psub);
            return p;
        }
    }
    return {};
}

TrackLayout layoutTrack(const std::vector<PieceDef>& pieces, const LayoutOptions& options) {
    TrackLayout out;
    sc::Vec3 pos{};
    float heading = 0;
    constexpr float inf = std::numeric_limits<float>::infinity();
    out.boundsMin = {inf, inf, inf};
    out.boundsMax = {-inf, -inf, -inf};

    auto grow = [&](const TrackBlock& b) {
        float r = 0.5f * b.size.length();  // the block's bounding sphere is enough here
        out.boundsMin = {std::min(out.boundsMin.x, b.position.x - r), std::min(out.boundsMin.y, b.position.y - r),
                         std::min(out.boundsMin.z, b.position.z - r)};
        out.boundsMax = {std::max(out.boundsMax.x, b.position.x + r), std::max(out.boundsMax.y, b.position.y + r),
                         std::max(out.boundsMax.z, b.position.z + r)};
    };
    auto slab = [&](int piece, std::string name, sc::Vec3 centre, sc::Quat rot, sc::Vec3 size, sc::Color color,
                    std::string tag) {
        TrackBlock b;
        b.name = std::move(name);
        b.position = centre;
        b.rotation = rot;
        b.size = size;
        b.tag = std::move(tag);
        b.visual = sc::Visual{sc::Shape::Box, size, color};
        b.piece = piece;
        grow(b);
        out.blocks.push_back(std::move(b));
    };
    auto volume = [&](int piece, std::string name, sc::Vec3 centre, float yaw, sc::Vec3 size, std::string tag) {
        TrackBlock b;
        b.name = std::move(name);
        b.position = centre;
        b.rotation = sc::Quat::euler(0, yaw, 0);
        b.size = size;
        b.tag = std::move(tag);
        b.trigger = true;
        b.piece = piece;
        out.blocks.push_back(std::move(b));
    };
    auto sample = [&](sc::Vec3 p, float h, const PieceDef& piece, float speed, bool airborne) {
        out.route.push_back(RouteSample{p, rightOf(h), piece.lane, speed, airborne});
    };

    const sc::Vec3 up = sc::Vec3::up();
    int jumps = 0;
    float pendingJumpSpeed = 0;  // set by a jump ramp for the gap and deck after it
    const RampDef* lastRamp = nullptr;
    const GapDef* lastGap = nullptr;

    for (size_t i = 0; i < pieces.size(); ++i) {
        const PieceDef& piece = pieces[i];
        const int pi = static_cast<int>(i);
        const float w = piece.width;
        const std::string base = "Piece" + std::to_string(i + 1) + "_";
        sc::Vec3 start = pos;
        sc::Vec3 d = dirOf(heading), r = rightOf(heading);
        sc::Quat yawRot = sc::Quat::euler(0, heading, 0);
        float cruise = piece.speed.value_or(options.cruiseSpeed);
        out.pieceStarts.push_back({start, heading});

        // The run-up to a jump holds the jump's speed all along, so the take-off speed is
        // reached before the ramp, not on it; and its last stretch is already in the jump's
        // lane: a car still changing lanes on the ramp takes off at a slant and comes down
        // beside the deck.
        float runUpSpeed = 0;
        const PieceDef* jumpPiece = nullptr;
        if (i + 3 < pieces.size())
            if (const auto* ramp = as<RampDef>(pieces[i + 1].shape); ramp && ramp->jump) {
                runUpSpeed = jumpSpeed(pieces, i + 1);
                jumpPiece = &pieces[i + 1];
            }

        auto flatSamples = [&](float length, float speed, float skipUntil) {
            auto at = [&](float a) {
                sample(start + d * a, heading, jumpPiece && a > length - kRunUpStraight ? *jumpPiece : piece, speed, false);
            };
            for (float a = kSampleSpacing; a < length - 0.5f; a += kSampleSpacing)
                if (a > skipUntil) at(a);
            at(length);
        };

        if (const auto* s = as<StraightDef>(piece.shape)) {
            slab(pi, base + "Straight", start + d * (s->length / 2) - up * (kSlabThickness / 2), yawRot,
                 {w, kSlabThickness, s->length}, kRoadColor, "ground");
            float skip = i == 0 ? options.spawnAt + 2 : 0;
            flatSamples(s->length, runUpSpeed > 0 ? runUpSpeed : cruise, skip);
            pos = start + d * s->length;
        } else if (const auto* t = as<TurnDef>(piece.shape)) {
            int n = std::max(1, static_cast<int>(std::ceil(std::fabs(t->angle) / 10.0f)));
            float step = t->angle / static_cast<float>(n);
            float halfStep = std::fabs(step) / 2 * sc::kDegToRad;
            float chord = 2 * t->radius * std::sin(halfStep);
            float corner = piece.speed.value_or(std::min(options.cruiseSpeed, std::sqrt(options.cornerGrip * t->radius)));
            for (int k = 0; k < n; ++k) {
                float hs = heading + step / 2;
                sc::Vec3 ds = dirOf(hs);
                slab(pi, base + "Turn" + std::to_string(k + 1), pos + ds * (chord / 2) - up * (kSlabThickness / 2),
                     sc::Quat::euler(0, hs, 0), {w, kSlabThickness, chord + w * std::tan(halfStep) + 0.05f}, kRoadColor,
                     "ground");
                pos = pos + ds * chord;
                heading = wrapDegrees(heading + step);
                sample(pos, heading, piece, corner, false);
            }
        } else if (const auto* ramp = as<RampDef>(piece.shape)) {
            float pitch = -std::atan2(ramp->rise, ramp->length) * sc::kRadToDeg;
            sc::Quat rot = sc::Quat::euler(pitch, heading, 0);
            float slope = std::sqrt(ramp->length * ramp->length + ramp->rise * ramp->rise);
            sc::Vec3 normal = rot * up;
            sc::Vec3 mid = start + d * (ramp->length / 2) + up * (ramp->rise / 2);
            slab(pi, base + "Ramp", mid - normal * (kSlabThickness / 2), rot, {w, kSlabThickness, slope}, kRampColor,
                 "Untagged");
            pos = start + d * ramp->length + up * ramp->rise;
            float speed = piece.speed.value_or(cruise);
            if (ramp->jump) {
                speed = jumpSpeed(pieces, i);
                pendingJumpSpeed = speed;
                lastRamp = ramp;
                ++jumps;
                volume(pi, base + "JumpVolume", pos - d * 1.25f + up * 1.5f, heading, {w, 3.0f, 2.5f}, "jumpcollider");
            }
            sample(start + d * (ramp->length / 2) + up * (ramp->rise / 2), heading, piece, speed, false);
            sample(pos, heading, piece, speed, false);
        } else if (const auto* gap = as<GapDef>(piece.shape)) {
            sc::Vec3 far = start + d * gap->length - up * gap->drop;
            sc::Vec3 mid = start + d * (gap->length / 2);
            // No fail volume of its own: one under the gap would lie over the level's net,
            // and a car falling through both would fail twice for one fall.
            out.gaps.push_back(GapSpan{start, far, r, w});
            // One shot per jump: where the level puts it, else beside the gap on alternate sides.
            if (gap->camera) {
                out.jumpCameras.push_back(mid + r * gap->camera->side + up * gap->camera->up + d * gap->camera->along);
            } else {
                float side = (jumps % 2 == 1) ? 1.0f : -1.0f;
                out.jumpCameras.push_back(mid + r * (side * (w / 2 + 12)) + up * 6.0f);
            }
            lastGap = gap;
            pos = far;
        } else if (const auto* deck = as<DeckDef>(piece.shape)) {
            slab(pi, base + "Deck", start + d * (deck->length / 2) - up * (kSlabThickness / 2), yawRot,
                 {w, kSlabThickness, deck->length}, kDeckColor, "ground");
            // Low over the deck, so the slow motion lasts until the car is about to touch down.
            volume(pi, base + "GroundVolume", start + d * (deck->length / 2) + up * 0.6f, heading,
                   {w, 1.2f, deck->length}, "ground");
            float speed = runUpSpeed > 0 ? runUpSpeed : cruise;
            float skip = 0;
            if (pendingJumpSpeed > 0 && lastRamp && lastGap) {
                // The flight ends where the car comes down, not at the deck's edge.
                float land = std::clamp(landingAlong(*lastRamp, *lastGap, pendingJumpSpeed) + 3.0f, 4.0f,
                                        deck->length - 4.0f);
                sample(start + d * land, heading, piece, std::max(pendingJumpSpeed, speed), true);
                skip = land;
            }
            pendingJumpSpeed = 0;
            lastRamp = nullptr;
            lastGap = nullptr;
            flatSamples(deck->length, speed, skip);
            pos = start + d * deck->length;
        } else if (const auto* fin = as<FinishDef>(piece.shape)) {
            slab(pi, base + "FinishRoad", start + d * (fin->length / 2) - up * (kSlabThickness / 2), yawRot,
                 {w, kSlabThickness, fin->length}, kFinishRoadColor, "ground");
            sc::Vec3 line = start + d * 4.0f;
            volume(pi, base + "FinishVolume", line + up * 2.0f, heading, {w, 4, 2}, finishTag(fin->kind));
            // The arch over the line is scenery: no collider stands in the car's way.
            auto scenery = [&](std::string name, sc::Vec3 centre, sc::Vec3 size, sc::Color color) {
                TrackBlock b;
                b.name = base + std::move(name);
                b.position = centre;
                b.rotation = yawRot;
                b.size = size;
                b.collider = false;
                b.visual = sc::Visual{sc::Shape::Box, size, color};
                b.piece = pi;
                out.blocks.push_back(std::move(b));
            };
            scenery("ArchPostLeft", line - r * (w / 2 + 0.6f) + up * 3.0f, {0.6f, 6, 0.6f}, kArchColor);
            scenery("ArchPostRight", line + r * (w / 2 + 0.6f) + up * 3.0f, {0.6f, 6, 0.6f}, kArchColor);
            scenery("ArchBanner", line + up * 6.5f, {w + 1.8f, 1.2f, 0.3f}, kBannerColor);
            slab(pi, base + "EndWall", start + d * (fin->length - 0.5f) + up * 1.5f, yawRot, {w, 3, 1}, kWallColor,
                 "Untagged");

            out.finishLine = line;
            out.finishKind = fin->kind;
            out.finishCamera = line + d * 22.0f + r * (w / 2 + 10) + up * 8.0f;
            // Across the line at speed, then a stop well before the wall.
            for (float a = kSampleSpacing; a <= 4.0f + kSampleSpacing; a += kSampleSpacing)
                sample(start + d * a, heading, piece, cruise, false);
            float stopAt = std::max(fin->length - 25.0f, std::min(12.0f, fin->length - 4.0f));
            sample(start + d * stopAt, heading, piece, 0, false);
            pos = start + d * fin->length;
        }

        // Props stand on flat pieces, along the piece's own axis.
        for (const PropDef& prop : piece.props) {
            PropPlacement p;
            p.shape = prop.shape;
            p.position = start + d * prop.at + r * prop.offset;
            p.offset = prop.offset;
            p.heading = heading;
            p.right = r;
            p.width = w;
            p.piece = pi;
            p.index = static_cast<int>(out.props.size());
            out.props.push_back(p);
        }
    }

    out.spawnPosition = dirOf(0) * options.spawnAt + rightOf(0) * options.spawnOffset;
    out.spawnHeading = 0;
    out.spawnRight = rightOf(0);

    // The level's only fail volume: one flat net under the whole level, so whatever way a car
    // leaves the road (into a gap, off an edge, knocked off by a hazard) it falls through
    // exactly one "gameover" volume. It lies below the lowest road surface: deep enough that
    // a car going over an edge can still be reset on its way down, near enough that a car
    // that misses a jump fails soon after it drops out of sight of the deck.
    float lowestRoad = std::numeric_limits<float>::infinity();
    for (const RouteSample& s : out.route) lowestRoad = std::min(lowestRoad, s.position.y);
    if (out.route.empty()) lowestRoad = 0;
    sc::Vec3 c = (out.boundsMin + out.boundsMax) * 0.5f;
    sc::Vec3 e = out.boundsMax - out.boundsMin;
    TrackBlock net;
    net.name = "FailNet";
    net.position = {c.x, lowestRoad - kFailNetDepth, c.z};
    net.size = {e.x + 300, 4, e.z + 300};
    net.tag = "gameover";
    net.trigger = true;
    out.blocks.push_back(net);
    return out;
}

std::vector<RoutePoint> routePoints(const TrackLayout& layout, float defaultLane) {
    std::vector<RoutePoint> out;
    out.reserve(layout.route.size());
    for (const RouteSample& s : layout.route)
        out.push_back(RoutePoint{s.position + s.right * s.lane.value_or(defaultLane), s.speed, s.airborne});
    return out;
}

}  // namespace game
