// Seeking in a replay lands on the state that playing the run to that moment reaches.
#include <gtest/gtest.h>

#include <cstring>

#include "replay/level_probe.hpp"
#include "replay/run_file.hpp"
#include <SDL.h>

#include "replay_controls.hpp"
#include "replay_viewer.hpp"

namespace {

namespace fs = std::filesystem;
const fs::path kContent = STUNTCAR_DATA_DIR;

// What two viewers must agree on. Equality is exact: the car's position is compared by its bytes,
// so even a difference in the last bit of a float counts.
struct Seen {
    double seconds = 0;
    uint64_t world = 0;
    sc::Vec3 car;
    bool operator==(const Seen& o) const {
        return seconds == o.seconds && world == o.world && std::memcmp(&car, &o.car, sizeof car) == 0;
    }
};

// The car is looked up in this viewer's own engine. Without a car the position is the zero vector.
Seen seen(app::ReplayViewer& v) {
    const sc::Object* car = game::level_probe::playerCar(v.replay().host->engine());
    return {v.seconds(), v.replay().host->worldTap().hash(), car ? car->position() : sc::Vec3{}};
}

// Played frame by frame up to the last frame starting by a moment (one viewer at a time:
// the level's controllers are the process's last registered ones).
Seen playedTo(const game::RunRecord& run, double seconds) {
    // The loop adds the next frame's length before it steps, so the viewer stops at the last frame
    // boundary not past `seconds`. A frame that would end at 6.01 is not played when 6 is asked
    // for.
    app::ReplayViewer v(run, kContent);
    while (!v.done() && v.seconds() + v.replay().player->nextFrameTime() <= seconds && v.step()) {
    }
    return seen(v);
}

TEST(ReplayViewer, ASeekBackOrForwardLandsOnTheStateOfPlayingToThatMoment) {
    for (const char* name : {"arena-1-5.run", "timed-3.run"}) {
        SCOPED_TRACE(name);
        const game::RunRecord run = game::readRunFile(kContent / "ghosts" / name);
        // Both reference states are taken before the viewer under test is made, and playedTo()
        // destroys its viewer on return, so no two are alive together.
        const Seen at6 = playedTo(run, 6), at12 = playedTo(run, 12);
        // A run that ended early would make the second reference merely its end state.
        ASSERT_GT(at12.seconds, 11.9);

        app::ReplayViewer v(run, kContent);
        // seek() returns whether it had to take a fresh replay, which is false as long as the
        // target lies ahead.
        EXPECT_FALSE(v.seek(6)) << "forward plays on";
        EXPECT_EQ(seen(v), at6);
        EXPECT_FALSE(v.seek(at12.seconds));
        EXPECT_EQ(seen(v), at12);
        // Moves close to the end so that the next seek to 6 goes a long way back.
        EXPECT_FALSE(v.seek(v.length() - 1));
        EXPECT_TRUE(v.seek(6)) << "back takes a fresh replay";
        // After a seek that took a fresh replay, the previous one is let go before the state is
        // read.
        v.releasePrevious();
        EXPECT_EQ(seen(v), at6);
        EXPECT_FALSE(v.seek(at12.seconds));
        EXPECT_EQ(seen(v), at12);
        // And the run still reproduces to its end, every second checked.
        while (v.step()) {
        }
        EXPECT_TRUE(v.replay().player->verified());
    }
}

TEST(ReplayViewer, ASeekIsClampedToTheRun) {
    const game::RunRecord run = game::readRunFile(kContent / "ghosts" / "arena-1-1.run");
    app::ReplayViewer v(run, kContent);
    // Far past the end stops at the run's length, and a negative time lands on exactly 0. The
    // second call goes backwards, so it returns true.
    v.seek(1e9);
    EXPECT_TRUE(v.done());
    EXPECT_DOUBLE_EQ(v.seconds(), v.length());
    EXPECT_TRUE(v.seek(-5));
    v.releasePrevious();
    EXPECT_EQ(v.seconds(), 0);
}

}  // namespace

namespace {

// The viewer's controls: pause, a frame at a time, speed, 5 s steps and the time bar.
TEST(ReplayControls, KeysAndTheTimeBarPauseStepSpeedAndSeek) {
    const game::RunRecord run = game::readRunFile(kContent / "ghosts" / "arena-1-5.run");
    app::ReplayViewer v(run, kContent);
    app::ReplayControls c(v);
    int fresh = 0;
    c.onFreshReplay = [&] { ++fresh; };

    // The window's frames, a sixtieth of a second each.
    auto watch = [&](double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a product just under a whole number
        // loses none: 4 seconds give 240 calls.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) c.advance(1.0 / 60);
    };
    watch(1.0);
    // The viewer moves by whole recorded frames, so its time may be up to one frame off the time
    // asked for.
    EXPECT_NEAR(v.seconds(), 1.0, 1.0 / 60 + 1e-9);
    // The second argument marks a key repeat.
    c.key(SDLK_SPACE, false);
    ASSERT_TRUE(c.paused());
    const double at = v.seconds();
    watch(2.0);
    EXPECT_EQ(v.seconds(), at) << "paused";
    c.key(SDLK_SPACE, true);
    EXPECT_TRUE(c.paused()) << "a held key's repeat does not toggle";
    c.key(SDLK_PERIOD, false);
    EXPECT_NEAR(v.seconds(), at + 1.0 / 60, 1e-6) << "one frame";

    c.key(SDLK_SPACE, false);
    // After six presses the speed stands at exactly 4, and six presses the other way bring it to
    // exactly 0.25.
    for (int i = 0; i < 6; ++i) c.key(SDLK_RIGHTBRACKET, false);
    EXPECT_EQ(c.speed(), 4.0f);
    for (int i = 0; i < 6; ++i) c.key(SDLK_LEFTBRACKET, false);
    EXPECT_EQ(c.speed(), 0.25f);
    const double before = v.seconds();
    watch(4.0);
    // Four seconds watched at a quarter speed move the replay by 4 * 0.25 = 1 second.
    EXPECT_NEAR(v.seconds(), before + 1.0, 1.0 / 60 + 1e-9) << "a quarter of real time";

    c.key(SDLK_RIGHT, false);
    // One second watched plus the 5 second step make 6; the step back below returns to 1.
    EXPECT_NEAR(v.seconds(), before + 6.0, 1.0 / 60 + 1e-9);
    EXPECT_EQ(fresh, 0);
    c.key(SDLK_LEFT, false);
    EXPECT_NEAR(v.seconds(), before + 1.0, 1.0 / 60 + 1e-9);
    EXPECT_EQ(fresh, 1) << "back is a fresh replay";

    // Half-way along the bar, dragged to three quarters.
    const sc::ScreenRect& bar = app::ReplayControls::kTimeBar;
    // The last argument is the pointer's phase: 0 presses, 1 drags, 2 releases.
    c.pointer(bar.x + bar.width / 2, bar.y + 5, 0);
    EXPECT_NEAR(v.seconds(), v.length() / 2, 1.0 / 60 + 1e-9);
    c.pointer(bar.x + bar.width * 0.75f, bar.y + 200, 1);
    EXPECT_NEAR(v.seconds(), v.length() * 0.75, 1.0 / 60 + 1e-9) << "a drag follows off the bar";
    // The release ends the drag, so the next press is judged by where it lands.
    c.pointer(bar.x + bar.width * 0.75f, bar.y + 200, 2);
    c.pointer(bar.x + bar.width * 0.1f, 100, 0);
    EXPECT_NEAR(v.seconds(), v.length() * 0.75, 1.0 / 60 + 1e-9) << "a press away from the bar seeks nothing";
    EXPECT_NE(c.stateText().find(" / "), std::string::npos);
}

}  // namespace

namespace {

// The viewer's cameras: the game's chase camera, an orbit around the car, the nearest
// trackside point looking at the car, and a free camera that flies from where it started.
TEST(ReplayControls, TheCamerasLookAtTheCarFromWhereEachStands) {
    const game::RunRecord run = game::readRunFile(kContent / "ghosts" / "arena-1-5.run");
    app::ReplayViewer v(run, kContent);
    app::ReplayControls c(v);
    c.seek(10);
    const sc::Object* car = game::level_probe::playerCar(v.replay().host->engine());
    ASSERT_NE(car, nullptr);
    // The cameras aim 0.8 above the car's position, so distances and directions are measured from
    // there.
    const sc::Vec3 at = car->position() + sc::Vec3::up() * 0.8f;
    sc::gl::ViewPoint live;
    live.eye = {1, 2, 3};
    // An empty result leaves the caller with the live view.
    EXPECT_FALSE(c.view(live, 0)) << "the chase camera is the game's own";

    // Compares two unit vectors, the camera's forward and the direction to the car. A gap below
    // 0.001 is an angle of about 0.06 degrees.
    auto looksAtTheCar = [&](const sc::gl::ViewPoint& shot) {
        const sc::Vec3 to = at - shot.eye;
        const sc::Vec3 ahead = shot.rotation * sc::Vec3::forward();
        return (ahead - to * (1 / to.length())).length() < 1e-3f;
    };
    c.key(SDLK_c, false);
    ASSERT_EQ(c.camera(), app::ReplayControls::Camera::Orbit);
    const auto orbit = c.view(live, 1.0);
    ASSERT_TRUE(orbit);
    // The eye stands kOrbitMetres out and 3.5 up, so its distance is the hypotenuse of the two.
    EXPECT_NEAR((orbit->eye - at).length(), std::hypot(app::ReplayControls::kOrbitMetres, 3.5f), 1e-3);
    EXPECT_TRUE(looksAtTheCar(*orbit));
    EXPECT_GT((c.view(live, 1.0)->eye - orbit->eye).length(), 1) << "the orbit turns with time";

    c.key(SDLK_c, false);
    ASSERT_EQ(c.camera(), app::ReplayControls::Camera::Trackside);
    const auto side = c.view(live, 0);
    ASSERT_TRUE(side);
    ASSERT_GT(c.tracksidePoints().size(), 3u);
    // No other point may be nearer than the chosen one, apart from float rounding.
    for (const sc::Vec3& p : c.tracksidePoints()) EXPECT_LE((side->eye - at).length(), (p - at).length() + 1e-4f);
    EXPECT_TRUE(looksAtTheCar(*side));

    c.key(SDLK_c, false);
    ASSERT_EQ(c.camera(), app::ReplayControls::Camera::Free);
    const auto start = c.view(live, 0);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->eye, live.eye);
    c.key(SDLK_w, false);
    // A repeat moves the free camera as a first press does. The two keys move it 1.5 each at right
    // angles, about 2.12 together.
    c.key(SDLK_e, true);
    const auto moved = c.view(live, 0);
    EXPECT_NEAR((moved->eye - live.eye).length(), std::hypot(1.5f, 1.5f), 1e-3);
    c.key(SDLK_c, false);
    EXPECT_EQ(c.camera(), app::ReplayControls::Camera::Chase);
    EXPECT_NE(c.stateText().find("CHASE"), std::string::npos);
}

}  // namespace
