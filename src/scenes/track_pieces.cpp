/*
 * Checks a track's list of pieces before it is laid out and works out the speeds at which its
 * jumps can be made. validatePieces walks the list in order, has validatePiece check each piece's
 * own numbers, then applies the rules between neighbours, and stops at the first problem. A
 * problem comes back as text, with the path of the field at fault in an out parameter; an empty
 * string means the piece or list passed. The jump rules rest on a simple ballistic model, which
 * layoutTrack uses again through jumpWindow and landingAlong, so a change to it moves both what is
 * accepted and how the route is driven.
 */
#include "scenes/track_pieces.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

// Metres per second squared; the flight model has no drag and treats the car as a point.
constexpr float kGravity = 9.81f;
// A gap's jump must carry the car's centre this far past the gap, metres.
constexpr float kLandingMargin = 3.0f;

// Null when the shape is of another kind. The pointer looks into the variant itself, so it lasts
// only as long as the piece does.
template <class T>
const T* as(const PieceShape& s) {
    return std::get_if<T>(&s);
}

// Turns are left out although they are level: a prop is placed along one straight axis from the
// piece's start, and a bend leaves that axis.
bool isFlat(const PieceShape& s) {
    return as<StraightDef>(s) || as<DeckDef>(s) || as<FinishDef>(s);
}

// Trims the six decimals of to_string for messages: 0.3 gives "0.300000", then "0.3". The decimal
// point stops the trimming, so 20 becomes "20." and then "20", never "2".
std::string num(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Both ends count as inside; NaN and infinities are refused.
bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

std::string range(float lo, float hi) { return "expected a number from " + num(lo) + " to " + num(hi); }

// Horizontal distance covered by a take-off at `speed` up a slope of `angleRad`, coming
// down `drop` metres below the lip.
float flightRange(float speed, float angleRad, float drop) {
    // The time in the air is the positive root of drop = g*t*t/2 - vy*t. A negative drop counts as
    // 0, which also keeps the square root real.
    float vy = speed * std::sin(angleRad), vx = speed * std::cos(angleRad);
    float t = (vy + std::sqrt(vy * vy + 2 * kGravity * std::max(drop, 0.0f))) / kGravity;
    return vx * t;
}

// Bisects for the slowest speed that covers `wanted` metres, between 0.5 and 120 m/s. This relies
// on the range growing with speed. Infinity means that even 120 m/s falls short, and callers have
// to expect it.
float speedForRange(float wanted, float angleRad, float drop) {
    float lo = 0.5f, hi = 120;
    if (flightRange(hi, angleRad, drop) < wanted) return std::numeric_limits<float>::infinity();
    // The range at `hi` stays at or above `wanted` throughout, so returning `hi` errs on the side
    // of clearing the distance. Sixty halvings are more than a float can resolve.
    for (int i = 0; i < 60; ++i) {
        float mid = (lo + hi) / 2;
        (flightRange(mid, angleRad, drop) < wanted ? lo : hi) = mid;
    }
    return hi;
}

// Names the offending field in `sub` and returns the problem, or returns an empty string and
// leaves `sub` alone. The piece's width and length must have been checked already, since several
// limits come from them.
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
    // The returns below use the comma operator: `sub` is assigned first, then the text after the
    // comma is returned. Kinds without a branch have no numbers checked beyond the position above.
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
                // Written as a negated range so that NaN fails too; 360 itself is excluded.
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
                // The half width is cut to a whole number: a road 9 m wide allows 1 to 4. The
                // minimum width of 6 keeps this range from being empty.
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

// Checks the numbers of one shape by itself; what may stand next to it is left to validatePieces.
std::string validateShape(const PieceDef& piece, std::string& sub) {
    return std::visit(
        [&](const auto& p) -> std::string {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, StraightDef>) {
                if (!within(p.length, 2, 600)) return sub = "length", range(2, 600);
            } else if constexpr (std::is_same_v<T, TurnDef>) {
                if (!within(std::fabs(p.angle), 5, 180)) return sub = "angle", "expected degrees from 5 to 180, either way";
                // Keeps the inner edge of the road at least 4 m from the centre of the bend: a
                // width of 12 needs a radius of 10 or more.
                float minRadius = piece.width / 2 + 4;
                if (!within(p.radius, minRadius, 300)) return sub = "radius", range(minRadius, 300) + " (half the width + 4)";
            } else if constexpr (std::is_same_v<T, RampDef>) {
                if (!within(p.length, 4, 80)) return sub = "length", range(4, 80);
                // The sign is free here, so a plain ramp may descend; a length of 10 allows 0.2 to
                // 6 m either way.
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

}  // namespace

// Metres along the centre line for a turn, so 90 degrees at radius 20 gives about 31.4. For a ramp
// it is the horizontal length, not the longer slope.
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

// Indexed by the variant's alternative, so the names must stay in the order PieceShape declares
// them.
const char* pieceTypeName(const PieceShape& shape) {
    static constexpr const char* names[] = {"straight", "turn", "ramp", "gap", "deck", "finish"};
    return names[shape.index()];
}

// The same ordering rule ties this table to PropShape.
const char* propTypeName(const PropShape& shape) {
    static constexpr const char* names[] = {"box",      "star",     "checkPoint", "movethepath", "hammer",
                                            "pendulum", "liftFan",  "sweepFan",   "rotor",       "fanWheel"};
    return names[shape.index()];
}

// buildTrackBlocks compares block tags with the literal "finish2", so the two spellings must stay
// equal.
const char* finishTag(FinishKind kind) { return kind == FinishKind::Brake ? "Finish" : "finish2"; }

// Metres past the gap's far edge where the car's centre comes down; negative when it falls short.
float landingAlong(const RampDef& ramp, const GapDef& gap, float speed) {
    return flightRange(speed, std::atan2(ramp.rise, ramp.length), gap.drop) - gap.length;
}

// The slowest speed lands kLandingMargin past the gap, the fastest 70% of the way along the deck.
// With a rise of 3 over 10 m, a level gap of 10 and a deck of 40, the ranges wanted are 13 and 38
// m, giving about 15.2 to 26.0 m/s. Either speed may be infinite.
JumpWindow jumpWindow(const RampDef& ramp, const GapDef& gap, float deckLength) {
    float angle = std::atan2(ramp.rise, ramp.length);
    JumpWindow w;
    w.minSpeed = speedForRange(gap.length + kLandingMargin, angle, gap.drop);
    w.maxSpeed = speedForRange(gap.length + deckLength * 0.7f, angle, gap.drop);
    return w;
}

// On failure `field` holds a path such as "pieces[2].props[0].size", or just "pieces[2]" when a
// rule between neighbours is broken. On success it is cleared.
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
        // Runs before the neighbour rules, so the jump calculation below works with a ramp and gap
        // whose sizes are in range.
        if (std::string p = validatePiece(piece, sub, false); !p.empty()) return fail(p);

        if (i == 0) {
            const auto* s = as<StraightDef>(piece.shape);
            if (!s || s->length < 20) return fail("the first piece must be a straight of at least 20 m (the start)");
        }
        bool last = i + 1 == pieces.size();
        if (as<FinishDef>(piece.shape) && !last) return fail("the finish must be the last piece");
        if (last && !as<FinishDef>(piece.shape)) return fail("the last piece must be a finish");

        if (const auto* ramp = as<RampDef>(piece.shape); ramp && ramp->jump) {
            // Index i - 1 exists because a first piece that is not a straight has already been
            // refused.
            const PieceDef& before = pieces[i - 1];
            if (!as<StraightDef>(before.shape) && !as<DeckDef>(before.shape))
                return fail("a jump ramp needs a straight or a deck before it (the run-up)");
            if (last || !as<GapDef>(pieces[i + 1].shape)) return fail("a jump ramp must be followed by a gap");
        }
        if (const auto* gap = as<GapDef>(piece.shape)) {
            const auto* ramp = i > 0 ? as<RampDef>(pieces[i - 1].shape) : nullptr;
            // jumpSpeed in the layout takes the gap and deck from the two places after a jump ramp
            // without checking, so this order has to hold before a track is laid.
            if (!ramp || !ramp->jump) return fail("a gap must come right after a jump ramp");
            const auto* deck = !last ? as<DeckDef>(pieces[i + 1].shape) : nullptr;
            if (!deck) return fail("a gap must be followed by a deck to land on");
            JumpWindow w = jumpWindow(*ramp, *gap, deck->length);
            // Negated so that an infinite or NaN speed is refused as well.
            if (!(w.minSpeed <= 40)) return fail("the jump needs more than 40 m/s to clear the gap; shorten it or steepen the ramp");
            // The 3 m/s of room also keeps the clamp in jumpSpeed valid: its lower bound, min +
            // 1.5, passes its upper bound, the middle of the window, as soon as the window is
            // narrower.
            if (w.maxSpeed < w.minSpeed + 3) return fail("the deck after the gap is too short for a safe landing");
        }
        // Props come last, so a misplaced piece is reported before a fault in its props.
        if (std::string p = validatePiece(piece, sub, true); !p.empty()) return fail(p);
    }
    field.clear();
    return {};
}

// Works in two passes chosen by `props`: false checks width, speed, lane and shape, true checks
// only the props. The first must have passed before the second, whose limits build on the width
// and length.
std::string validatePiece(const PieceDef& piece, std::string& sub, bool props) {
    if (!props) {
        if (!within(piece.width, 6, 40)) return sub = "width", range(6, 40);
        if (piece.speed && !within(*piece.speed, 1, 60)) return sub = "speed", range(1, 60) + " m/s";
        // A width of 10 allows lanes from -4 to 4; an unset lane or speed is skipped.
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
            // Puts the prop's index before the field validateProp named, giving for example
            // "props[0].offset".
            sub = "props[" + std::to_string(j) + "]" + (psub.empty() ? "" : "." + psub);
            return p;
        }
    }
    return {};
}

}  // namespace game
