#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "scenes/track_pieces.hpp"

// layoutTrack: the pieces laid end to end, one function per kind of piece.
namespace game {

namespace {

constexpr float kSlabThickness = 1.0f;
// How far the fail net's centre lies below the lowest road surface, metres (it is 4 m thick).
constexpr float kFailNetDepth = 15;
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

float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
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

// The piece being laid: where it starts and which way it runs.
struct PieceFrame {
    const PieceDef& piece;
    int index;
    std::string base;  // its blocks' names start with this ("Piece3_")
    sc::Vec3 start, d, r;  // its start on the centre line, its direction and its right
    sc::Quat yawRot;
    float cruise;
    // The run-up to a jump holds the jump's speed all along, so the take-off speed is
    // reached before the ramp, not on it; and its last stretch is already in the jump's
    // lane: a car still changing lanes on the ramp takes off at a slant and comes down
    // beside the deck.
    float runUpSpeed = 0;
    const PieceDef* jumpPiece = nullptr;
};

// Lays the pieces one after the other, carrying the road's end and heading from piece to
// piece, and the jump in flight from its ramp over the gap to the deck.
class TrackLayouter {
public:
    TrackLayouter(const std::vector<PieceDef>& pieces, const LayoutOptions& options)
        : pieces_(pieces), options_(options) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        out_.boundsMin = {inf, inf, inf};
        out_.boundsMax = {-inf, -inf, -inf};
    }

    TrackLayout run() && {
        for (size_t i = 0; i < pieces_.size(); ++i) {
            PieceFrame f = frameOf(i);
            out_.pieceStarts.push_back({f.start, heading_});
            std::visit([&](const auto& shape) { lay(shape, f); }, f.piece.shape);
            placeProps(f);
        }
        out_.spawnPosition = roadDirection(0) * options_.spawnAt + roadRight(0) * options_.spawnOffset;
        out_.spawnHeading = 0;
        out_.spawnRight = roadRight(0);
        layFailNet();
        return std::move(out_);
    }

private:
    PieceFrame frameOf(size_t i) const {
        const PieceDef& piece = pieces_[i];
        PieceFrame f{piece,
                     static_cast<int>(i),
                     "Piece" + std::to_string(i + 1) + "_",
                     pos_,
                     roadDirection(heading_),
                     roadRight(heading_),
                     sc::Quat::euler(0, heading_, 0),
                     piece.speed.value_or(options_.cruiseSpeed)};
        if (i + 3 < pieces_.size())
            if (const auto* ramp = std::get_if<RampDef>(&pieces_[i + 1].shape); ramp && ramp->jump) {
                f.runUpSpeed = jumpSpeed(pieces_, i + 1);
                f.jumpPiece = &pieces_[i + 1];
            }
        return f;
    }

    // ------------------------------------------------------------ blocks and route samples

    void grow(const TrackBlock& b) {
        float r = 0.5f * b.size.length();  // the block's bounding sphere is enough here
        out_.boundsMin = {std::min(out_.boundsMin.x, b.position.x - r), std::min(out_.boundsMin.y, b.position.y - r),
                          std::min(out_.boundsMin.z, b.position.z - r)};
        out_.boundsMax = {std::max(out_.boundsMax.x, b.position.x + r), std::max(out_.boundsMax.y, b.position.y + r),
                          std::max(out_.boundsMax.z, b.position.z + r)};
    }

    // Road, seen and solid; it counts towards the level's bounds.
    void slab(int piece, std::string name, sc::Vec3 centre, sc::Quat rot, sc::Vec3 size, sc::Color color,
              std::string tag, sc::Look look) {
        TrackBlock b;
        b.name = std::move(name);
        b.position = centre;
        b.rotation = rot;
        b.size = size;
        b.tag = std::move(tag);
        b.visual = sc::Visual{sc::Shape::Box, size, color, look};
        b.piece = piece;
        grow(b);
        out_.blocks.push_back(std::move(b));
    }

    // A trigger a player does not see.
    void volume(int piece, std::string name, sc::Vec3 centre, float yaw, sc::Vec3 size, std::string tag) {
        TrackBlock b;
        b.name = std::move(name);
        b.position = centre;
        b.rotation = sc::Quat::euler(0, yaw, 0);
        b.size = size;
        b.tag = std::move(tag);
        b.trigger = true;
        b.piece = piece;
        out_.blocks.push_back(std::move(b));
    }

    // Seen, never in the car's way.
    void scenery(const PieceFrame& f, std::string name, sc::Vec3 centre, sc::Vec3 size, sc::Color color, sc::Look look) {
        TrackBlock b;
        b.name = f.base + std::move(name);
        b.position = centre;
        b.rotation = f.yawRot;
        b.size = size;
        b.collider = false;
        b.visual = sc::Visual{sc::Shape::Box, size, color, look};
        b.piece = f.index;
        out_.blocks.push_back(std::move(b));
    }

    void sample(sc::Vec3 p, float h, const PieceDef& piece, float speed, bool airborne) {
        out_.route.push_back(RouteSample{p, roadRight(h), piece.lane, speed, airborne});
    }

    // Samples every kSampleSpacing metres along a flat piece past `skipUntil`, and one at its end.
    void flatSamples(const PieceFrame& f, float length, float speed, float skipUntil) {
        auto at = [&](float a) {
            sample(f.start + f.d * a, heading_, f.jumpPiece && a > length - kRunUpStraight ? *f.jumpPiece : f.piece,
                   speed, false);
        };
        for (float a = kSampleSpacing; a < length - 0.5f; a += kSampleSpacing)
            if (a > skipUntil) at(a);
        at(length);
    }

    // ------------------------------------------------------------ the pieces

    void lay(const StraightDef& s, const PieceFrame& f) {
        const float w = f.piece.width;
        slab(f.index, f.base + "Straight", f.start + f.d * (s.length / 2) - up_ * (kSlabThickness / 2), f.yawRot,
             {w, kSlabThickness, s.length}, kRoadColor, "ground", sc::Look::Road);
        float skip = f.index == 0 ? options_.spawnAt + 2 : 0;
        flatSamples(f, s.length, f.runUpSpeed > 0 ? f.runUpSpeed : f.cruise, skip);
        pos_ = f.start + f.d * s.length;
    }

    // A bend as a fan of short straight slabs, one every 10 degrees or less.
    void lay(const TurnDef& t, const PieceFrame& f) {
        const float w = f.piece.width;
        int n = std::max(1, static_cast<int>(std::ceil(std::fabs(t.angle) / 10.0f)));
        float step = t.angle / static_cast<float>(n);
        float halfStep = std::fabs(step) / 2 * sc::kDegToRad;
        float chord = 2 * t.radius * std::sin(halfStep);
        float corner =
            f.piece.speed.value_or(std::min(options_.cruiseSpeed, std::sqrt(options_.cornerGrip * t.radius)));
        for (int k = 0; k < n; ++k) {
            float hs = heading_ + step / 2;
            sc::Vec3 ds = roadDirection(hs);
            slab(f.index, f.base + "Turn" + std::to_string(k + 1), pos_ + ds * (chord / 2) - up_ * (kSlabThickness / 2),
                 sc::Quat::euler(0, hs, 0), {w, kSlabThickness, chord + w * std::tan(halfStep) + 0.05f}, kRoadColor,
                 "ground", sc::Look::TurnRoad);
            pos_ = pos_ + ds * chord;
            heading_ = wrapDegrees(heading_ + step);
            sample(pos_, heading_, f.piece, corner, false);
        }
    }

    void lay(const RampDef& ramp, const PieceFrame& f) {
        const float w = f.piece.width;
        float pitch = -std::atan2(ramp.rise, ramp.length) * sc::kRadToDeg;
        sc::Quat rot = sc::Quat::euler(pitch, heading_, 0);
        float slope = std::sqrt(ramp.length * ramp.length + ramp.rise * ramp.rise);
        sc::Vec3 normal = rot * up_;
        sc::Vec3 mid = f.start + f.d * (ramp.length / 2) + up_ * (ramp.rise / 2);
        slab(f.index, f.base + "Ramp", mid - normal * (kSlabThickness / 2), rot, {w, kSlabThickness, slope}, kRampColor,
             "Untagged", sc::Look::Ramp);
        pos_ = f.start + f.d * ramp.length + up_ * ramp.rise;
        float speed = f.piece.speed.value_or(f.cruise);
        if (ramp.jump) {
            speed = jumpSpeed(pieces_, static_cast<size_t>(f.index));
            pendingJumpSpeed_ = speed;
            lastRamp_ = &ramp;
            ++jumps_;
            volume(f.index, f.base + "JumpVolume", pos_ - f.d * 1.25f + up_ * 1.5f, heading_, {w, 3.0f, 2.5f},
                   "jumpcollider");
        }
        sample(f.start + f.d * (ramp.length / 2) + up_ * (ramp.rise / 2), heading_, f.piece, speed, false);
        sample(pos_, heading_, f.piece, speed, false);
    }

    void lay(const GapDef& gap, const PieceFrame& f) {
        const float w = f.piece.width;
        sc::Vec3 far = f.start + f.d * gap.length - up_ * gap.drop;
        sc::Vec3 mid = f.start + f.d * (gap.length / 2);
        // No fail volume of its own: one under the gap would lie over the level's net,
        // and a car falling through both would fail twice for one fall.
        out_.gaps.push_back(GapSpan{f.start, far, f.r, w});
        // One shot per jump: where the level puts it, else beside the gap on alternate sides.
        if (gap.camera) {
            out_.jumpCameras.push_back(mid + f.r * gap.camera->side + up_ * gap.camera->up + f.d * gap.camera->along);
        } else {
            float side = (jumps_ % 2 == 1) ? 1.0f : -1.0f;
            out_.jumpCameras.push_back(mid + f.r * (side * (w / 2 + 12)) + up_ * 6.0f);
        }
        lastGap_ = &gap;
        pos_ = far;
    }

    // The landing deck ends the jump in flight.
    void lay(const DeckDef& deck, const PieceFrame& f) {
        const float w = f.piece.width;
        slab(f.index, f.base + "Deck", f.start + f.d * (deck.length / 2) - up_ * (kSlabThickness / 2), f.yawRot,
             {w, kSlabThickness, deck.length}, kDeckColor, "ground", sc::Look::Deck);
        // Low over the deck, so the slow motion lasts until the car is about to touch down.
        volume(f.index, f.base + "GroundVolume", f.start + f.d * (deck.length / 2) + up_ * 0.6f, heading_,
               {w, 1.2f, deck.length}, "ground");
        float speed = f.runUpSpeed > 0 ? f.runUpSpeed : f.cruise;
        float skip = 0;
        if (pendingJumpSpeed_ > 0 && lastRamp_ && lastGap_) {
            // The flight ends where the car comes down, not at the deck's edge.
            float land = std::clamp(landingAlong(*lastRamp_, *lastGap_, pendingJumpSpeed_) + 3.0f, 4.0f,
                                    deck.length - 4.0f);
            sample(f.start + f.d * land, heading_, f.piece, std::max(pendingJumpSpeed_, speed), true);
            skip = land;
        }
        pendingJumpSpeed_ = 0;
        lastRamp_ = nullptr;
        lastGap_ = nullptr;
        flatSamples(f, deck.length, speed, skip);
        pos_ = f.start + f.d * deck.length;
    }

    void lay(const FinishDef& fin, const PieceFrame& f) {
        const float w = f.piece.width;
        slab(f.index, f.base + "FinishRoad", f.start + f.d * (fin.length / 2) - up_ * (kSlabThickness / 2), f.yawRot,
             {w, kSlabThickness, fin.length}, kFinishRoadColor, "ground", sc::Look::FinishRoad);
        sc::Vec3 line = f.start + f.d * 4.0f;
        volume(f.index, f.base + "FinishVolume", line + up_ * 2.0f, heading_, {w, 4, 2}, finishTag(fin.kind));
        // The arch over the line is scenery: no collider stands in the car's way.
        scenery(f, "ArchPostLeft", line - f.r * (w / 2 + 0.6f) + up_ * 3.0f, {0.6f, 6, 0.6f}, kArchColor,
                sc::Look::FinishPost);
        scenery(f, "ArchPostRight", line + f.r * (w / 2 + 0.6f) + up_ * 3.0f, {0.6f, 6, 0.6f}, kArchColor,
                sc::Look::FinishPost);
        scenery(f, "ArchBanner", line + up_ * 6.5f, {w + 1.8f, 1.2f, 0.3f}, kBannerColor, sc::Look::FinishBanner);
        slab(f.index, f.base + "EndWall", f.start + f.d * (fin.length - 0.5f) + up_ * 1.5f, f.yawRot, {w, 3, 1},
             kWallColor, "Untagged", sc::Look::Plain);

        out_.finishLine = line;
        out_.finishKind = fin.kind;
        out_.finishCamera = line + f.d * 22.0f + f.r * (w / 2 + 10) + up_ * 8.0f;
        // Across the line at speed, then a stop well before the wall.
        for (float a = kSampleSpacing; a <= 4.0f + kSampleSpacing; a += kSampleSpacing)
            sample(f.start + f.d * a, heading_, f.piece, f.cruise, false);
        float stopAt = std::max(fin.length - 25.0f, std::min(12.0f, fin.length - 4.0f));
        sample(f.start + f.d * stopAt, heading_, f.piece, 0, false);
        pos_ = f.start + f.d * fin.length;
    }

    // Props stand on flat pieces, along the piece's own axis.
    void placeProps(const PieceFrame& f) {
        for (const PropDef& prop : f.piece.props) {
            PropPlacement p;
            p.shape = prop.shape;
            p.position = f.start + f.d * prop.at + f.r * prop.offset;
            p.offset = prop.offset;
            p.heading = heading_;
            p.right = f.r;
            p.width = f.piece.width;
            p.piece = f.index;
            p.index = static_cast<int>(out_.props.size());
            out_.props.push_back(p);
        }
    }

    // The level's only fail volume: one flat net under the whole level, so whatever way a car
    // leaves the road (into a gap, off an edge, knocked off by a hazard) it falls through
    // exactly one "gameover" volume. It lies below the lowest road surface: deep enough that
    // a car going over an edge can still be reset on its way down, near enough that a car
    // that misses a jump fails soon after it drops out of sight of the deck.
    void layFailNet() {
        float lowestRoad = std::numeric_limits<float>::infinity();
        for (const RouteSample& s : out_.route) lowestRoad = std::min(lowestRoad, s.position.y);
        if (out_.route.empty()) lowestRoad = 0;
        sc::Vec3 c = (out_.boundsMin + out_.boundsMax) * 0.5f;
        sc::Vec3 e = out_.boundsMax - out_.boundsMin;
        TrackBlock net;
        net.name = "FailNet";
        net.position = {c.x, lowestRoad - kFailNetDepth, c.z};
        net.size = {e.x + 300, 4, e.z + 300};
        net.tag = "gameover";
        net.trigger = true;
        out_.blocks.push_back(net);
    }

    const std::vector<PieceDef>& pieces_;
    const LayoutOptions& options_;
    const sc::Vec3 up_ = sc::Vec3::up();
    TrackLayout out_;
    sc::Vec3 pos_{};      // the end of the road laid so far, on its centre line
    float heading_ = 0;   // degrees, the road's direction there
    int jumps_ = 0;
    float pendingJumpSpeed_ = 0;  // set by a jump ramp for the gap and deck after it
    const RampDef* lastRamp_ = nullptr;
    const GapDef* lastGap_ = nullptr;
};

}  // namespace

sc::Vec3 roadDirection(float headingDeg) {
    float h = headingDeg * sc::kDegToRad;
    return {std::sin(h), 0, std::cos(h)};
}

sc::Vec3 roadRight(float headingDeg) {
    float h = headingDeg * sc::kDegToRad;
    return {std::cos(h), 0, -std::sin(h)};
}

TrackLayout layoutTrack(const std::vector<PieceDef>& pieces, const LayoutOptions& options) {
    return TrackLayouter(pieces, options).run();
}

std::vector<RoutePoint> routePoints(const TrackLayout& layout, float defaultLane) {
    std::vector<RoutePoint> out;
    out.reserve(layout.route.size());
    for (const RouteSample& s : layout.route)
        out.push_back(RoutePoint{s.position + s.right * s.lane.value_or(defaultLane), s.speed, s.airborne});
    return out;
}

}  // namespace game
