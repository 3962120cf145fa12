#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/car_roster.hpp"
#include "editor/user_level.hpp"
#include "platform/behaviour.hpp"
#include "platform/ref.hpp"
#include "platform/vehicle.hpp"

namespace sc {
class Object;
class Text;
}  // namespace sc

// Driving a level straight from its description: the track, its props and a car are
// built under the drive's own object in the running scene and taken away again when it
// ends, so whatever else the scene holds (an editor with its camera and history) stays as
// it was.
namespace game {

// The cars a drive can pick from.
struct DriveCars {
    CarRoster roster;
    std::vector<sc::CarTuning> tunings;  // one per roster car
};

struct DriveResult {
    bool finished = false;
    bool fromStart = true;   // started on the start line (not at a chosen piece)
    bool autopilot = false;
    bool timeUp = false;     // a timed level's time ran out before the finish
    float time = 0;          // seconds of game time from the start to the finish (or the end)
    int resets = 0;          // times the car was put back on its last checkpoint
    std::string ending;      // for a person: "finished in 31.42 s", "gave up after ..."
    std::vector<sc::Vec3> path;  // the car's position every AuthorRun::kPathEveryTicks ticks
};

// Put on the car: hears the volumes it drives through and tells its drive.
class DriveContacts;

class TestDrive : public sc::Behaviour {
public:
    // Beyond this much game time, or this many resets, a drive is given up.
    static constexpr float kGiveUpSeconds = 600;
    static constexpr int kGiveUpResets = 25;

    // The drive that began last, while it lives (a weak handle, like the controllers').
    static inline sc::Ref<TestDrive> instance;

    std::shared_ptr<const DriveCars> cars;
    // A drive from the start line of a level with an author's run shows that run as a
    // ghost car (visual only) beside the player.
    bool authorGhost = false;
    // Told once when the drive ends: the finish line crossed, given up, or the time up.
    std::function<void(const DriveResult&)> onEnded;

    // Builds the level and puts the car on its start line, or at the start of piece
    // `fromPiece` (clamped to the level's pieces), driven by the player or the autopilot.
    // The level must pass checkLevel. False, and nothing built, when a drive runs already.
    bool begin(const UserLevel& level, int fromPiece, bool autopilot);
    // Takes away everything the drive built (the result stays readable).
    void stop();
    bool running() const { return running_; }
    float elapsed() const;
    const std::optional<DriveResult>& result() const { return result_; }
    sc::Object* car() const;
    // Puts the car back on its last checkpoint (or where it started).
    void resetCar();
    // Hands the car to the autopilot and back.
    void setAutopilot(bool on);

protected:
    void onPhysicsTick() override;
    void onDestroyed() override;

private:
    friend class DriveContacts;
    void crossed(sc::Object& volume);
    void end(bool finished, std::string ending);
    void moveGhost();

    bool running_ = false;
    bool autopilot_ = false;
    bool fromStart_ = true;
    float levelTime_ = 0;
    long ticks_ = 0;
    long finishTicks_ = -1;
    int resets_ = 0;
    sc::Vec3 anchorPosition_;
    sc::Quat anchorRotation_;
    std::vector<sc::Vec3> path_;
    sc::Ref<sc::Object> root_;
    sc::Ref<sc::Object> car_;
    sc::Ref<sc::Text> clock_;
    sc::Ref<sc::Object> ghost_;
    std::vector<sc::Vec3> ghostPath_;
    std::optional<DriveResult> result_;
};

class DriveContacts : public sc::Behaviour {
public:
    sc::Ref<TestDrive> drive;

protected:
    void onTriggerEnter(sc::Collider& other) override;
};

// "31.42 s".
std::string driveTimeText(float seconds);

}  // namespace game
