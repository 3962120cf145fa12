/*
 * Checks when coroutines, delayed calls and physics steps run as the clock moves, with the time
 * scale at 1, 0.3 and 0. The fixture loads a scene with one Host; a test starts a routine or
 * delayed call on it, then drives the engine by frames or by real seconds. Routines note the
 * unscaled time in one shared list, and the test reads how many marks there are and when they
 * fell. The last case replaces a scene while a routine is still suspended and checks that its
 * captures are freed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_engine.hpp"

namespace {

using sc::Engine;
using sc::Routine;

// A behaviour that runs whatever routine a test hands it and notes when steps happen.
class Host : public sc::Behaviour {
public:
    // Taken from the unscaled clock, so marks made under different time scales can be compared
    // directly with real seconds. Routines on one host share the list, so entries stand in the
    // order they were made.
    std::vector<double> marks;  // real time at each mark
    void mark() { marks.push_back(engine().time().unscaledTime()); }

    Routine gameWait(float s) {
        co_await sc::WaitSeconds{s};
        mark();
    }
    Routine realWait(float s) {
        co_await sc::WaitRealSeconds{s};
        mark();
    }
    Routine frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await sc::NextFrame{};
            mark();
        }
    }
    Routine child() {
        co_await sc::WaitSeconds{1};
        mark();
    }
    Routine parent() {
        co_await child();
        mark();
    }
    Routine waiter(sc::RoutineHandle other) {
        co_await other;
        mark();
    }
    // Waits a frame before throwing, so the exception is raised while the engine resumes the
    // routine and not inside the startRoutine call.
    Routine thrower() {
        co_await sc::NextFrame{};
        throw std::runtime_error("boom");
    }
};

struct SchedulerTest : ::testing::Test {
    sc::test::TestEngine t;
    // Owned by the engine and set by the scene builder during SetUp. It must not be used once its
    // object is destroyed.
    Host* host = nullptr;
    void SetUp() override {
        t.loadScene("s", [this](Engine& e) { host = &e.create("Host").add<Host>(); });
    }
    double now() { return t.engine.time().unscaledTime(); }
};

// The expected time is waitSeconds / scale, for example 1.5 / 0.3 = 5.0. Scale 0 has no such
// quotient, so a negative number marks it.
struct ScaleCase {
    float scale;
    float waitSeconds;
    double expectedRealSeconds;  // < 0: never within the run
};

class ScaledWait : public SchedulerTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaledWait, GameSecondsStretchWithTheTimeScaleAndRealSecondsDoNot) {
    const ScaleCase c = GetParam();
    t.engine.time().setTimeScale(c.scale);
    double start = now();
    host->startRoutine(host->gameWait(c.waitSeconds));
    host->startRoutine(host->realWait(c.waitSeconds));
    // Outlasts the slowest finite case, 5 real seconds, and gives a wait at scale 0 ample time to
    // show up if it ended wrongly.
    t.engine.advance(12.0);
    ASSERT_FALSE(host->marks.empty());
    // The real-time wait always ends first (or together) and on time.
    EXPECT_NEAR(host->marks.front() - start, c.waitSeconds, 1.5 / 60.0);
    if (c.expectedRealSeconds < 0) {
        EXPECT_EQ(host->marks.size(), 1u) << "a game-time wait must stand still at time scale 0";
    } else {
        ASSERT_EQ(host->marks.size(), 2u);
        EXPECT_NEAR(host->marks.back() - start, c.expectedRealSeconds, 1.5 / 60.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledWait,
                         ::testing::Values(ScaleCase{1.0f, 2.0f, 2.0}, ScaleCase{0.3f, 1.5f, 5.0},
                                           ScaleCase{0.0f, 1.0f, -1}));

TEST_F(SchedulerTest, DelayedCallsRunOnGameTimeAndHoldAtTimeScaleZero) {
    int calls = 0;
    double calledAt = -1, start = now();
    host->invoke("Ping", 1.0f, [&] {
        ++calls;
        calledAt = now();
    });
    EXPECT_TRUE(host->isInvoking("Ping"));
    t.engine.advance(0.5);
    t.engine.time().setTimeScale(0);
    // Five real seconds pass without any game time, so the call still has 0.5 game seconds to go.
    t.engine.advance(5.0);
    EXPECT_EQ(calls, 0);
    t.engine.time().setTimeScale(0.3f);
    // The remaining 0.5 game seconds take 0.5 / 0.3, about 1.67 real seconds; the extra 0.1 leaves
    // room for whole frames.
    t.engine.advance(0.5 / 0.3 + 0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(calledAt - start, 0.5 + 5.0 + 0.5 / 0.3, 2.0 / 60.0);
    EXPECT_FALSE(host->isInvoking("Ping"));
}

TEST_F(SchedulerTest, DelayedCallSurvivesDeactivationButNotDestruction) {
    int calls = 0;
    host->invoke("A", 0.1f, [&] { ++calls; });
    host->object().setActive(false);
    t.engine.advance(0.2);
    EXPECT_EQ(calls, 1);
    host->invoke("B", 0.1f, [&] { ++calls; });
    // The pending "B" goes with the object, so the count stays at the 1 that "A" left.
    t.engine.destroy(host->object());
    t.engine.advance(0.5);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, CancelInvokeByName) {
    int a = 0, b = 0;
    host->invoke("A", 0.1f, [&] { ++a; });
    host->invoke("B", 0.1f, [&] { ++b; });
    host->cancelInvoke("A");
    t.engine.advance(0.5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(SchedulerTest, NextFrameResumesOncePerFrame) {
    host->startRoutine(host->frames(3));
    EXPECT_TRUE(host->marks.empty()) << "a routine runs to its first wait when started";
    t.engine.frame();
    EXPECT_EQ(host->marks.size(), 1u);
    // One of the three waits is used up, so five more frames add two marks and then find the
    // routine finished.
    t.engine.runFrames(5);
    EXPECT_EQ(host->marks.size(), 3u);
}

TEST_F(SchedulerTest, RoutinesEndWhenTheirObjectIsDeactivated) {
    auto h = host->startRoutine(host->gameWait(1));
    EXPECT_TRUE(host->isRunning(h));
    host->object().setActive(false);
    EXPECT_FALSE(host->isRunning(h));
    // Reactivating does not revive the routine: the two seconds that follow exceed its one-second
    // wait, yet no mark appears.
    host->object().setActive(true);
    t.engine.advance(2);
    EXPECT_TRUE(host->marks.empty());
}

TEST_F(SchedulerTest, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
    host->object().setActive(false);
    auto h = host->startRoutine(host->gameWait(0.1f));
    EXPECT_FALSE(h);
    EXPECT_TRUE(t.engine.log().contains("Coroutine couldn't be started"));
}

TEST_F(SchedulerTest, AwaitingARoutineRunsItAsAChildAndResumesAfterIt) {
    double start = now();
    host->startRoutine(host->parent());
    t.engine.advance(2);
    ASSERT_EQ(host->marks.size(), 2u);
    EXPECT_NEAR(host->marks[0] - start, 1.0, 1.5 / 60.0);
    // The tiny slack accepts equal times, since the parent may resume in the same frame in which
    // the child ends.
    EXPECT_GT(host->marks[1], host->marks[0] - 1e-9);
}

TEST_F(SchedulerTest, ARoutineCanWaitForAnotherByHandle) {
    auto first = host->startRoutine(host->gameWait(0.5f));
    host->startRoutine(host->waiter(first));
    t.engine.advance(0.4);
    EXPECT_TRUE(host->marks.empty());
    t.engine.advance(0.3);
    // 0.7 s have passed in total, so the timed routine has ended and released the waiter: one mark
    // from each.
    EXPECT_EQ(host->marks.size(), 2u);
}

TEST_F(SchedulerTest, StopRoutineEndsOnlyThatOne) {
    auto a = host->startRoutine(host->gameWait(0.2f));
    host->startRoutine(host->gameWait(0.2f));
    host->stopRoutine(a);
    t.engine.advance(0.5);
    EXPECT_EQ(host->marks.size(), 1u);
}

TEST_F(SchedulerTest, AFailingRoutineIsLoggedAndTheGameGoesOn) {
    host->startRoutine(host->thrower());
    // The first frame resumes the routine into its throw. The engine has to catch it, or the
    // exception would leave runFrames and fail the test here.
    t.engine.runFrames(2);
    EXPECT_TRUE(t.engine.log().contains("boom"));
}

TEST_F(SchedulerTest, PhysicsStepsFollowGameTime) {
    uint64_t before = t.engine.time().physicsTickCount();
    t.engine.advance(1.0);
    // 50 ticks per game second means a step of 0.02 s. At scale 0.3 one real second holds 0.3 game
    // seconds, hence 15 ticks, give or take one for where the span begins.
    EXPECT_EQ(t.engine.time().physicsTickCount() - before, 50u);
    t.engine.time().setTimeScale(0.3f);
    before = t.engine.time().physicsTickCount();
    t.engine.advance(1.0);
    EXPECT_NEAR(static_cast<double>(t.engine.time().physicsTickCount() - before), 15.0, 1.0);
    t.engine.time().setTimeScale(0);
    before = t.engine.time().physicsTickCount();
    t.engine.advance(1.0);
    EXPECT_EQ(t.engine.time().physicsTickCount(), before);
}

}  // namespace

namespace {

// The token holds 7 and the condition waits for 0, so the routine stays suspended until its scene
// goes. The member, the routine's local and the lambda each hold a share, and all three must be
// released before the token expires.
class Poller : public sc::Behaviour {
public:
    std::shared_ptr<int> token = std::make_shared<int>(7);
    sc::Routine poll() {
        auto held = token;
        sc::WaitUntil cond{[held] { return *held == 0; }};
        co_await cond;
        *held = 1;
    }
    void onStart() override { startRoutine(poll()); }
};

TEST(SchedulerTeardown, ARoutineWaitingOnAConditionDiesCleanlyWithItsScene) {
    sc::test::TestEngine t;
    t.loadScene("a", [](sc::Engine& e) { e.create("P").add<Poller>(); });
    // A weak reference, so the test itself does not keep the token alive. It is taken now because
    // the Poller goes away with the scene.
    std::weak_ptr<int> seen = t.engine.findBehaviour<Poller>()->token;
    // Lets onStart run and the routine reach its wait before the scene is replaced.
    t.engine.runFrames(3);
    t.loadScene("b", [](sc::Engine&) {});
    t.engine.frame();  // the old scene's memory goes back from the second frame after the load on
    EXPECT_TRUE(seen.expired()) << "the routine's captures are released with it";
}

}  // namespace
