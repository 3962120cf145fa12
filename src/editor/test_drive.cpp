/*
 * Builds a level as a drivable track, follows the car through it and reports the outcome. begin()
 * creates everything under one root object, onPhysicsTick() advances the clock, and DriveContacts
 * passes trigger volumes to crossed(). A finish, a timeout or giving up leads to end(), which
 * stores the result and calls onEnded but leaves the scene objects standing. stop() removes them,
 * so call it before the next begin().
 */
#include "editor/test_drive.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

#include "level/player_driving.hpp"
#include "level/route_driver.hpp"
#include "editor/level_checks.hpp"
#include "frontend/ui_layout.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/track_builder.hpp"

namespace game {
namespace {

// Times are counted in whole ticks and turned into seconds with this: 50 ticks make one second. It
// must match the engine's step, or clocks and medal times drift.
constexpr float kTick = 0.02f;  // the engine's fixed physics step, s of game time
// The camera of a drive shows over any camera the scene had before it.
constexpr int kDriveCameraDepth = 50;
// A drive from a chosen piece starts this far into it, metres.
constexpr float kStartInto = 6;
const sc::Color kGhostColour{0.75f, 0.85f, 1.0f, 0.35f};

// A body already in the physics world is given the same pose, so that object and body agree.
void placeAt(sc::Object& o, sc::Vec3 position, sc::Quat rotation) {
    o.setPosition(position);
    o.setLocalRotation(rotation);
    if (auto* rb = o.get<sc::RigidBody>(); rb && rb->inWorld()) {
        rb->movePosition(position);
        rb->moveRotation(o.rotation());
    }
}

// The road, its volumes and its props, under the drive's root.
void buildDriveTrack(sc::Engine& e, sc::Object& root, const TrackLayout& layout) {
    sc::Object& track = e.create("Track", &root);
    buildTrackBlocks(e, track, layout);
    sc::Object& props = e.create("Props", &root);
    for (const PropPlacement& p : layout.props) buildTrackProp(e, props, p);
}

// The player's car of the roster's entry `carIndex`, driven by the keys.
sc::Object& buildDriveCar(sc::Engine& e, sc::Object& root, const DriveCars& cars, size_t carIndex) {
    sc::Object& car = e.create("Car", &root);
    car.setTag("Player");
    car.setLayer(kCarLayer);
    // One index serves both lists, so tunings must have an entry for each roster car.
    buildCarShell(e, car, cars.tunings[carIndex], cars.roster.cars[carIndex].color, carIndex);
    sc::makeCar(car, cars.tunings[carIndex]);
    car.add<PlayerDriving>();
    return car;
}

// Where a drive starts and a reset puts the car back.
struct Anchor {
    sc::Vec3 position;
    sc::Quat rotation;
};

Anchor spawnAnchor(const TrackLayout& layout) {
    return {layout.spawnPosition + sc::Vec3::up() * kCarSpawnHeight, sc::Quat::euler(0, layout.spawnHeading, 0)};
}

// The start of a drive from `piece`. A jump is driven from its run-up: no car starts in the
// air or on the ramp's slope.
Anchor pieceAnchor(const UserLevel& level, const TrackLayout& layout, int piece) {
    // Steps back over ramps and gaps to the piece before them. With road, ramp, gap and a choice
    // of piece 2, the drive starts on piece 0. The search stops at piece 0 whatever its shape.
    int from = piece;
    while (from > 0 && (std::holds_alternative<GapDef>(level.pieces[size_t(from)].shape) ||
                        std::holds_alternative<RampDef>(level.pieces[size_t(from)].shape)))
        --from;
    const auto& start = layout.pieceStarts[static_cast<size_t>(from)];
    // A few metres in, so the car stands wholly on the piece (a deck begins at a gap's edge).
    const float in = std::min(kStartInto, pieceLength(level.pieces[size_t(from)]) / 2);
    // The smaller of 6 m and half the piece: a 40 m piece starts the car 6 m in, an 8 m piece 4 m
    // in.
    return {start.position + roadDirection(start.heading) * in + sc::Vec3::up() * kCarSpawnHeight,
            sc::Quat::euler(0, start.heading, 0)};
}

}  // namespace

std::string driveTimeText(float seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f s", static_cast<double>(seconds));
    return buffer;
}

void DriveContacts::onTriggerEnter(sc::Collider& other) {
    if (TestDrive* d = drive.get()) d->crossed(other.object());
}

bool TestDrive::begin(const UserLevel& level, int fromPiece, bool autopilot) {
    // Refused before any state changes, so a drive that is already running is not disturbed.
    if (running_ || !cars || cars->roster.cars.empty() || level.pieces.empty()) return false;
    sc::Engine& e = engine();
    const TrackLayout layout = layoutTrack(level.pieces, level.layoutOptions());
    // With 10 pieces, a request for 99 starts at piece 9. Zero or less counts as the start line,
    // which uses the spawn point instead of a piece.
    const int piece = std::clamp(fromPiece, 0, static_cast<int>(level.pieces.size()) - 1);
    fromStart_ = fromPiece <= 0;
    autopilot_ = autopilot;
    // Zero means no time limit, and the later checks test for it with levelTime_ > 0.
    levelTime_ = level.kind == LevelKind::Timed ? level.levelTime : 0;
    ticks_ = 0;
    finishTicks_ = -1;
    resets_ = 0;
    path_.clear();
    result_.reset();

    // All that is built below hangs under this root, so stop() has a single object to destroy.
    sc::Object& root = e.create("Drive", &object());
    root_ = &root;
    buildDriveTrack(e, root, layout);

    const size_t carIndex = static_cast<size_t>(std::clamp(level.car, 0, static_cast<int>(cars->roster.cars.size()) - 1));
    sc::Object& car = buildDriveCar(e, root, *cars, carIndex);
    car.add<DriveContacts>().drive = this;
    auto& driver = car.add<RouteDriver>();
    driver.waypoints = routePoints(layout, level.spawnOffset);
    // Kept off while the car is still being placed; setAutopilot() at the end of begin() switches
    // it on if wanted, once its reset button is known.
    driver.setEnabled(false);
    car_ = &car;

    const Anchor anchor = fromStart_ ? spawnAnchor(layout) : pieceAnchor(level, layout, piece);
    anchorPosition_ = anchor.position;
    anchorRotation_ = anchor.rotation;
    car.setPosition(anchorPosition_);
    car.setLocalRotation(anchorRotation_);

    sc::Object& cam = e.create("DriveCamera", &root);
    // Three metres above and seven behind the car, turned with its heading.
    cam.setPosition(anchorPosition_ + anchorRotation_ * sc::Vec3{0, 3, -7});
    cam.add<sc::Camera>().depth = kDriveCameraDepth;
    auto& chase = cam.add<sc::ChaseCamera>();
    chase.target = &car;

    ghostPath_.clear();
    ghost_ = nullptr;
    // The author's path is matched to the clock from the start line, so it would not fit a drive
    // from a later piece. Two points are the least that moveGhost() can interpolate between.
    if (authorGhost && fromStart_ && level.author && level.author->path.size() > 1) {
        ghostPath_ = level.author->path;
        sc::Object& ghost = e.create("AuthorGhost", &root);
        const sc::Vec3 size = cars->tunings[carIndex].size;
        ghost.visual = sc::Visual{sc::Shape::Box, size, kGhostColour};
        ghost_ = &ghost;
        // Places the ghost on its first path point before any tick has run.
        moveGhost();
    }

    // The drive's own few controls: its clock and the reset button the autopilot presses.
    sc::Object& hud = ui::group(e, &root, "Hud", ui::at(0, 0, ui::kReferenceWidth, ui::kReferenceHeight));
    clock_ = &ui::text(e, &hud, "Clock", ui::at(540, 20, 200, 60), driveTimeText(levelTime_), 40, sc::TextAlign::Center,
                       ui::colour::gold);
    ui::text(e, &hud, "Hint", ui::at(340, 660, 600, 40), "ESC: back", 24);
    sc::Button& reset = ui::button(e, &hud, "ResetButton", ui::at(1180, 20, 80, 80), ui::colour::secondary, "R", 32);
    reset.addListener("TestDrive.resetCar", [this] { resetCar(); });
    driver.resetButton = &reset;

    running_ = true;
    instance = this;
    setAutopilot(autopilot);
    return true;
}

sc::Object* TestDrive::car() const { return car_.get(); }

float TestDrive::elapsed() const { return static_cast<float>(ticks_) * kTick; }

// Without a car and its driver nothing changes, autopilot_ included. The driver rejoins the route
// because the car may have been driven away from where the driver last knew it.
void TestDrive::setAutopilot(bool on) {
    sc::Object* car = car_.get();
    auto* driver = car ? car->get<RouteDriver>() : nullptr;
    if (!driver) return;
    autopilot_ = on;
    driver->setEnabled(on);
    if (on) driver->rejoin();
}

void TestDrive::resetCar() {
    sc::Object* car = car_.get();
    if (!car || !running_) return;
    ++resets_;
    if (auto* rb = car->get<sc::RigidBody>()) {
        // Speed and spin are cleared first, or the car would leave the anchor with the motion it
        // had before.
        rb->setVelocity(sc::Vec3::zero());
        rb->setAngularVelocity(sc::Vec3::zero());
    }
    placeAt(*car, anchorPosition_, anchorRotation_);
    if (auto* driver = car->get<RouteDriver>(); driver && driver->enabled()) driver->rejoin();
    // The 26th reset ends the drive, and the text counts the 25 allowed before it.
    if (resets_ > kGiveUpResets)
        end(false, "gave up after " + std::to_string(resets_ - 1) + " resets at " + driveTimeText(elapsed()));
}

// Acts on the tag of the volume the car entered. Volumes are ignored once the drive has ended,
// though the car may still be rolling through them.
void TestDrive::crossed(sc::Object& volume) {
    if (!running_) return;
    const std::string& tag = volume.tag();
    if (tag == "Finish" || tag == "finish2") {
        if (finishTicks_ >= 0) return;
        finishTicks_ = ticks_;
        // A late finish is no finish: 30.02 s against a limit of 30 s ends as time up.
        if (levelTime_ > 0 && elapsed() > levelTime_) {
            end(false, "time up: the finish was reached in " + driveTimeText(elapsed()) + " of " +
                           driveTimeText(levelTime_));
            return;
        }
        end(true, "finished in " + driveTimeText(elapsed()));
    } else if (tag == "checkPoint") {
        // Later resets return the car here, facing the way the checkpoint does.
        anchorPosition_ = volume.position();
        anchorRotation_ = volume.rotation();
    } else if (tag == "star") {
        volume.setActive(false);
    } else if (tag == "box") {
        // The box is a trigger until touched; it then turns solid and gets a body so that physics
        // can move it. The check avoids adding a second body.
        if (auto* box = volume.get<sc::BoxCollider>()) box->setTrigger(false);
        if (!volume.get<sc::RigidBody>()) volume.add<sc::RigidBody>();
    } else if (tag == "movethepath") {
        if (sc::Object* rocks = volume.child(0)) rocks->setActive(true);
    } else if (tag == "gameover") {
        resetCar();
    }
}

void TestDrive::onPhysicsTick() {
    if (!running_) return;
    // Counted before anything else, so path sampling, ghost and clock all use the same tick.
    ++ticks_;
    sc::Object* car = car_.get();
    if (car && ticks_ % AuthorRun::kPathEveryTicks == 0) path_.push_back(car->position());
    moveGhost();
    // A timed level's clock counts down what is left of its time.
    if (sc::Text* clock = clock_.get(); clock && ticks_ % 5 == 0)
        clock->text = driveTimeText(levelTime_ > 0 ? std::max(0.0f, levelTime_ - elapsed()) : elapsed());
    if (levelTime_ > 0 && elapsed() > levelTime_) {
        end(false, "time up: " + driveTimeText(levelTime_) + " went by before the finish");
        return;
    }
    // Ends an untimed drive that never reaches the finish, for instance an autopilot that is
    // stuck.
    if (elapsed() >= kGiveUpSeconds) end(false, "gave up after " + driveTimeText(elapsed()));
}

// Between the two path points around the drive's tick, facing the way the run went.
void TestDrive::moveGhost() {
    sc::Object* ghost = ghost_.get();
    if (!ghost || ghostPath_.size() < 2) return;
    // The tick as a fractional path index: 3.25 lies a quarter of the way from point 3 to point 4.
    // Past the end, the index stays on the last pair and the share at 1, so the ghost waits on its
    // final point.
    const double at = double(ticks_) / AuthorRun::kPathEveryTicks;
    const size_t i = std::min(static_cast<size_t>(at), ghostPath_.size() - 2);
    const float share = static_cast<float>(std::min(1.0, at - double(i)));
    const sc::Vec3 a = ghostPath_[i], b = ghostPath_[i + 1];
    ghost->setPosition(sc::lerp(a, b, share));
    const sc::Vec3 d = b - a;
    // Points less than about 1 cm apart on the ground give no reliable direction, so the ghost
    // keeps its last heading.
    if (d.x * d.x + d.z * d.z > 1e-4f) ghost->setLocalRotation(sc::Quat::euler(0, std::atan2(d.x, d.z) * sc::kRadToDeg, 0));
}

// The running_ check lets one ending through, so onEnded is called at most once per drive.
// running_ is cleared before the callback, which therefore sees a drive that has ended.
void TestDrive::end(bool finished, std::string ending) {
    if (!running_) return;
    DriveResult r;
    r.finished = finished;
    r.fromStart = fromStart_;
    r.autopilot = autopilot_;
    r.timeUp = !finished && levelTime_ > 0 && elapsed() > levelTime_;
    r.time = elapsed();
    r.resets = resets_;
    r.ending = std::move(ending);
    r.path = path_;
    // The last stretch rarely ends on a sampling tick, so the final position is added by hand.
    if (sc::Object* car = car_.get()) r.path.push_back(car->position());
    result_ = r;
    // The car rolls on to its stop behind the line; the drive's clock stands still.
    running_ = false;
    if (onEnded) onEnded(*result_);
}

// Does not go through end(): a drive cut short here gives no result and no onEnded call. It may be
// called when nothing is running.
void TestDrive::stop() {
    running_ = false;
    if (sc::Object* root = root_.get()) engine().destroy(*root);
    root_ = nullptr;
    car_ = nullptr;
    clock_ = nullptr;
    ghost_ = nullptr;
}

void TestDrive::onDestroyed() { running_ = false; }

}  // namespace game
