#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "level/route_driver.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

// The pieces an arena track is made of, as a level file describes them, and their layout:
// where each slab, volume and prop ends up when the pieces are laid end to end. The layout
// is plain data (no objects, no physics), so it can be checked on its own; the arena
// scene builder turns it into objects.
namespace game {

// Physics layers of the arena scenes. The ground probe of the cars looks at kTrackLayer
// only, so trigger volumes and props never count as ground under the car.
inline constexpr int kTrackLayer = 8;
inline constexpr int kPropLayer = 9;
inline constexpr int kVolumeLayer = 10;
inline constexpr int kCarLayer = 11;

// ---------------------------------------------------------------- track pieces
// Lengths in metres along the piece, angles in degrees (positive turns right, seen from
// above), speeds in metres per second.

// Flat road.
struct StraightDef {
    float length = 30;
    bool operator==(const StraightDef&) const = default;
};
// A flat bend of `angle` degrees on a centre-line radius of `radius` metres.
struct TurnDef {
    float angle = 90;
    float radius = 30;
    bool operator==(const TurnDef&) const = default;
};
// A slope climbing `rise` metres (negative: descending) over `length` metres. With `jump`
// its lip carries a jump volume ("jumpcollider"); a jump ramp must be followed by a gap.
struct RampDef {
    float length = 14;
    float rise = 3;
    bool jump = true;
    bool operator==(const RampDef&) const = default;
};
// Where the camera watches a jump from, measured from the middle of its gap at the height
// of the lip: metres right of the centre line (negative: left), metres up, and metres along
// the road (negative: back towards the ramp).
struct JumpShot {
    float side = 18;
    float up = 6;
    float along = 0;
    bool operator==(const JumpShot&) const = default;
};
// Empty air the car must fly over; the far side is `drop` metres lower than the lip.
// A car that falls in is caught by the level's one "gameover" net. `camera` places the jump's camera; empty: beside
// the gap, 12 m off the road and 6 m up, on alternate sides from jump to jump.
struct GapDef {
    float length = 10;
    float drop = 0;
    std::optional<JumpShot> camera;
    bool operator==(const GapDef&) const = default;
};
// A landing deck: flat road tagged "ground" with a "ground" volume over it, which ends
// the jump as soon as the car comes down on it.
struct DeckDef {
    float length = 40;
    bool operator==(const DeckDef&) const = default;
};
// The finish line and the run-out behind it, ended by a wall.
enum class FinishKind { Brake, Flight };  // tags "Finish" and "finish2"
struct FinishDef {
    FinishKind kind = FinishKind::Brake;
    float length = 110;
    bool operator==(const FinishDef&) const = default;
};

using PieceShape = std::variant<StraightDef, TurnDef, RampDef, GapDef, DeckDef, FinishDef>;

// ---------------------------------------------------------------- props
// Placed on a flat piece (straight, deck, finish) at `at` metres from its start and
// `offset` metres to the right of its centre line.

// A loose box, a trigger until the car touches it, then a solid body that gets knocked over.
struct BoxDef {
    float size = 1.2f;
    bool operator==(const BoxDef&) const = default;
};
// A star to collect (a trigger sphere).
struct StarDef {
    bool operator==(const StarDef&) const = default;
};
// A checkpoint across the road: passing it moves the reset anchor here.
struct CheckPointDef {
    bool operator==(const CheckPointDef&) const = default;
};
// A volume across the road ("movethepath"); passing it releases rocks that fall onto the
// lane at `offset` of the volume, `ahead` metres further on, from `height` metres up.
struct MovePathDef {
    float ahead = 45;
    float height = 12;
    int rocks = 3;
    float laneOffset = 3;
    bool operator==(const MovePathDef&) const = default;
};
// A hammer at the road's edge (`offset` picks the side) that swings about its post
// (hammar): its arm sweeps `reach` metres across the road.
struct HammerDef {
    float speed = 22;
    float reach = 5.5f;
    float startYaw = 275;  // the swing runs from 190 to 360 degrees of yaw
    bool operator==(const HammerDef&) const = default;
};
// A pendulum hanging from a gantry over the road (hammar2): it hangs across the centre
// line and swings up towards the left side of the road to `maxLimit` degrees.
struct PendulumDef {
    float speed = 22;
    int maxLimit = 80;
    float length = 5.5f;
    bool operator==(const PendulumDef&) const = default;
};
// A fan block in one lane that shuttles up and down (Fanmovement): at the bottom it
// blocks the lane, at the top (`maxLength` metres) it clears the car.
struct LiftFanDef {
    float speed = 2;
    int maxLength = 4;
    bool operator==(const LiftFanDef&) const = default;
};
// A fan block that slides sideways over the right half of the road (fanverticalmov),
// `maxLength` metres from the centre line outwards.
struct SweepFanDef {
    float speed = 2;
    int maxLength = 3;
    bool operator==(const SweepFanDef&) const = default;
};
// A rotor on a hub at the road's edge whose blades (`radius` metres) spin over the
// road at car height (helicoperfan), `speed` degrees per frame.
struct RotorDef {
    float speed = 3;
    float radius = 4.5f;
    bool operator==(const RotorDef&) const = default;
};
// A fan wheel standing beside the road, turning (FansRotation); scenery.
struct FanWheelDef {
    float radius = 4;
    bool operator==(const FanWheelDef&) const = default;
};

using PropShape = std::variant<BoxDef, StarDef, CheckPointDef, MovePathDef, HammerDef, PendulumDef, LiftFanDef,
                               SweepFanDef, RotorDef, FanWheelDef>;

struct PropDef {
    PropShape shape;
    float at = 0;
    float offset = 0;
    bool operator==(const PropDef&) const = default;
};

struct PieceDef {
    PieceShape shape;
    float width = 12;
    // The speed the route driver holds on this piece; empty: the piece's own choice (the
    // cruise speed, a safe cornering speed, or the middle of a jump's speed window).
    std::optional<float> speed;
    // Where the route runs on this piece, metres right of the centre line; empty: the
    // driver's own lane. Hazards in one lane set the other lane here.
    std::optional<float> lane;
    std::vector<PropDef> props;
    bool operator==(const PieceDef&) const = default;
};

// Length of a piece along its centre line.
float pieceLength(const PieceDef& piece);
// Names as the level files spell them ("straight", "hammer", ...).
const char* pieceTypeName(const PieceShape& shape);
const char* propTypeName(const PropShape& shape);
const char* finishTag(FinishKind kind);

// What is wrong with a piece sequence, or empty when it can be laid out and driven:
// sizes in range, props on flat pieces within their length and the road's width, every
// jump ramp followed by a gap and every gap preceded by one and followed by a deck,
// exactly one finish, last. `field` receives the offending element ("pieces[3].length").
std::string validatePieces(const std::vector<PieceDef>& pieces, std::string& field);
// One piece's own numbers, without the rules of what comes before and after it: with
// `props` false its width, speed, lane and shape, with `props` true its props. `sub`
// receives the offending field within the piece ("length", "props[1].at").
std::string validatePiece(const PieceDef& piece, std::string& sub, bool props);

// ---------------------------------------------------------------- layout

// One box of the track: a slab of road, a wall, or a trigger volume.
struct TrackBlock {
    std::string name;
    sc::Vec3 position;  // centre, world
    sc::Quat rotation;
    sc::Vec3 size;      // full edge lengths
    std::string tag = "Untagged";
    bool trigger = false;
    bool collider = true;              // false for scenery the car drives through
    std::optional<sc::Visual> visual;  // trigger volumes a player does not see have none
    int piece = -1;                    // index of the piece it belongs to; -1 for level-wide
};

struct PropPlacement {
    PropShape shape;
    sc::Vec3 position;  // on the road surface, world
    float offset = 0;   // metres right of the road's centre line
    float heading = 0;  // degrees, the road's direction there
    sc::Vec3 right;         // the road's right there, unit
    float width = 12;   // of the road there
    int piece = 0;
    int index = 0;      // n-th prop of the level
};

// A point of the centre line the route follows.
struct RouteSample {
    sc::Vec3 position;  // on the road surface, world
    sc::Vec3 right;     // unit, horizontal
    std::optional<float> lane;
    float speed = 0;
    bool airborne = false;  // reached by flying over a gap
};

// Where a gap lies: the centre of the lip it is jumped from and of the far edge, on the
// road's centre line, and the road's width there.
struct GapSpan {
    sc::Vec3 lip, far;
    sc::Vec3 right{1, 0, 0};
    float width = 12;
};

struct TrackLayout {
    std::vector<TrackBlock> blocks;
    std::vector<GapSpan> gaps;
    std::vector<PropPlacement> props;
    std::vector<RouteSample> route;
    // One per jump volume, in the order the car meets them: beside the jump, looking on.
    std::vector<sc::Vec3> jumpCameras;
    sc::Vec3 finishCamera;  // where the camera flies after a "finish2" finish
    sc::Vec3 finishLine;    // centre of the finish volume on the road surface
    FinishKind finishKind = FinishKind::Brake;
    sc::Vec3 spawnPosition;  // on the road surface
    float spawnHeading = 0;
    sc::Vec3 spawnRight{1, 0, 0};
    sc::Vec3 boundsMin, boundsMax;  // of every road slab
    // Where each piece begins on the road's centre line, and the road's heading there
    // (degrees), one per piece.
    struct PieceStart {
        sc::Vec3 position;
        float heading = 0;
    };
    std::vector<PieceStart> pieceStarts;
};

struct LayoutOptions {
    float spawnAt = 8;       // metres from the start of the first piece
    float spawnOffset = 0;   // metres right of its centre line
    float cruiseSpeed = 22;  // route speed on straights and decks, m/s
    float cornerGrip = 5;    // lateral acceleration the route allows in bends, m/s²
};

// The road's direction and its right at a heading of `headingDeg` degrees (0 along +Z,
// positive turning right seen from above), unit and horizontal.
sc::Vec3 roadDirection(float headingDeg);
sc::Vec3 roadRight(float headingDeg);

// Lays the pieces end to end from the origin, heading along +Z (track_layout.cpp). The
// pieces must have passed validatePieces.
TrackLayout layoutTrack(const std::vector<PieceDef>& pieces, const LayoutOptions& options = {});

// The speed window of a jump in m/s: from the slowest take-off that carries the car past
// the gap with room for its length, to the fastest that still comes down on the deck.
struct JumpWindow {
    float minSpeed = 0, maxSpeed = 0;
};
JumpWindow jumpWindow(const RampDef& ramp, const GapDef& gap, float deckLength);
// Where along the deck after a jump the car taking off at `speed` m/s comes down, metres
// from the deck's start.
float landingAlong(const RampDef& ramp, const GapDef& gap, float speed);

// The waypoints a driver follows, `defaultLane` metres right of the centre line wherever
// a piece does not fix its lane.
std::vector<RoutePoint> routePoints(const TrackLayout& layout, float defaultLane);

}  // namespace game
