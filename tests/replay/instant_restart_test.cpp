// The instant restart on real levels: held long enough it reloads the level at once, and
// the level it leaves is, object for object, the one a fresh load makes.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <typeinfo>

#include "backends/adsim/ad_sim.hpp"
#include "timed/game_manager_script.hpp"
#include "level/instant_restart.hpp"
#include "platform/physics.hpp"
#include "replay_fixture.hpp"
#include "replay_run.hpp"

namespace {

using sc::test::RecordedLevel;

std::string bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    std::ostringstream s;
    s << std::hex << u;
    return s.str();
}
std::string bits(sc::Vec3 v) { return bits(v.x) + "," + bits(v.y) + "," + bits(v.z); }
std::string bits(sc::Quat q) { return bits(q.x) + "," + bits(q.y) + "," + bits(q.z) + "," + bits(q.w); }

// Every object of the running scene, active or not, one line each with its transform (as
// raw bits) and each of its components with its enabled flag, a body's velocities, a
// text's words; then the physics world's own fingerprint.
void dump(const sc::Object& o, std::vector<std::string>& out) {
    std::ostringstream s;
    s << o.path() << (o.activeSelf() ? " on " : " off ") << bits(o.localPosition()) << " " << bits(o.localRotation())
      << " " << bits(o.localScale());
    for (const auto& c : o.components()) {
        s << " [" << typeid(*c).name() << (c->enabled() ? "" : " disabled");
        if (const auto* body = dynamic_cast<const sc::RigidBody*>(c.get()))
            s << " v " << bits(body->velocity()) << " w " << bits(body->angularVelocity())
              << (body->isKinematic() ? " kinematic" : "");
        if (const auto* text = dynamic_cast<const sc::Text*>(c.get())) s << " '" << text->text << "'";
        s << "]";
    }
    out.push_back(s.str());
    for (const sc::Object* child : o.children()) dump(*child, out);
}

std::vector<std::string> sceneState(RecordedLevel& level) {
    std::vector<std::string> out;
    for (const sc::Object* root : level.engine().roots()) dump(*root, out);
    std::ostringstream h;
    h << "physics " << std::hex << level.host->worldTap().hash();
    out.push_back(h.str());
    return out;
}

void expectSameState(const std::vector<std::string>& fresh, const std::vector<std::string>& restarted, int frame) {
    ASSERT_EQ(fresh.size(), restarted.size()) << "objects after frame " << frame;
    int shown = 0;
    for (size_t i = 0; i < fresh.size() && shown < 4; ++i)
        if (fresh[i] != restarted[i]) {
            ++shown;
            ADD_FAILURE() << "after frame " << frame << ", line " << i << ":\n  fresh     " << fresh[i]
                          << "\n  restarted " << restarted[i];
        }
    ASSERT_EQ(shown, 0);
}

sc::Object* restartObject(RecordedLevel& level) {
    for (sc::Object* root : level.engine().roots())
        if (root->get<game::InstantRestart>()) return root;
    return nullptr;
}

// Frames from the scene's build on that the two loads are compared over: the start, the
// first ticks of the physics, the car settling on its wheels and driving off.
constexpr int kComparedFrames = 40;

std::vector<std::vector<std::string>> framesFromLoad(RecordedLevel& level) {
    std::vector<std::vector<std::string>> out{sceneState(level)};
    for (int f = 1; f <= kComparedFrames; ++f) {
        level.engine().frame();
        out.push_back(sceneState(level));
    }
    return out;
}

class InstantRestartOf : public testing::TestWithParam<game::RunKey> {};

// The level is driven a while (hazards swing, the car goes down the track), then restarted;
// from its load on, every object is as it was from the level's first load, frame by frame.
// The autopilot drives in both (it holds no key), so the car does the same from the start.
TEST_P(InstantRestartOf, LeavesTheLevelExactlyAsAFreshLoadObjectForObject) {
    const game::RunKey key = GetParam();
    RecordedLevel level(key);
    sc::Engine& e = level.engine();
    level.host->start();  // the frame that builds the scene
    ASSERT_TRUE(game::setAutopilot(e, true) || (e.frame(), game::setAutopilot(e, true)));
    std::vector<std::vector<std::string>> fresh;
    {
        // The first load's frames, seen again from a load of their own: a second host
        // driven the same way, so the restart below is compared with a load it did not make.
        RecordedLevel first(key);
        first.host->start();
        fresh.push_back(sceneState(first));
        for (int f = 1; f <= kComparedFrames; ++f) {
            first.engine().frame();
            game::setAutopilot(first.engine(), true);
            fresh.push_back(sceneState(first));
        }
    }
    // Three seconds down the track at normal speed (a jump's slow motion would shift the
    // physics step against the frames, which is the clock's business, not the level's).
    for (int i = 0; i < 180; ++i) {
        e.frame();
        game::setAutopilot(e, true);
        ASSERT_EQ(e.time().timeScale(), 1.0f) << "the drive met a jump";
    }
    // The fresh load was built with the physics step on the frame: restart on such a frame.
    int waited = 0;
    while (std::abs(e.time().time() - e.time().fixedTime()) > 1e-4 && waited++ < 12) e.frame();
    ASSERT_LT(waited, 12);
    sc::Object* before = restartObject(level);
    before->get<game::InstantRestart>()->restartNow();
    e.frame();  // the load
    ASSERT_NE(restartObject(level), before) << "the scene was not loaded again";
    expectSameState(fresh[0], sceneState(level), 0);
    for (int f = 1; f <= kComparedFrames; ++f) {
        e.frame();
        game::setAutopilot(e, true);
        expectSameState(fresh[size_t(f)], sceneState(level), f);
    }
}

// Held half a second it restarts, with no loading screen and no advert; a stray press and
// a press in a timed level while its intro plays restart nothing before the hold.
TEST(InstantRestart, HeldHalfASecondItRestartsAtOnceWithNoLoadingScreenOrAdvert) {
    RecordedLevel level({false, 1, 5});
    sc::Engine& e = level.engine();
    ASSERT_FALSE(level.play(3));
    const sc::Object* before = restartObject(level);
    e.input().press(sc::key::Backspace);
    for (int i = 0; i < 12; ++i) e.frame();
    e.input().release(sc::key::Backspace);
    for (int i = 0; i < 60; ++i) e.frame();
    EXPECT_EQ(restartObject(level), before) << "a fifth of a second's press restarted the level";

    e.input().press(sc::key::Backspace);
    int frames = 0;
    bool loadingShown = false, advertShown = false;
    while (restartObject(level) == before && frames < 90) {
        e.frame();
        ++frames;
        loadingShown = loadingShown || level.visible("Canvas/LoadingPanel");
        advertShown = advertShown || level.host->adSim().shown().has_value();
    }
    e.input().release(sc::key::Backspace);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32);
    // The pad's Y held does the same.
    before = restartObject(level);
    e.input().press(sc::key::PadY);
    frames = 0;
    while (restartObject(level) == before && frames < 90) {
        e.frame();
        ++frames;
    }
    e.input().release(sc::key::PadY);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32);
    EXPECT_FALSE(loadingShown);
    EXPECT_FALSE(advertShown);
    EXPECT_NE(restartObject(level), before);
}

// The run after a restart is recorded from its own start and replays exactly.
TEST(InstantRestart, TheRunAfterARestartIsRecordedAndReplaysExactly) {
    RecordedLevel level({false, 1, 3});
    ASSERT_FALSE(level.play(4));
    restartObject(level)->get<game::InstantRestart>()->restartNow();
    sc::Engine& e = level.engine();
    bool won = false;
    for (int i = 0; i < 60 * 120 && !won; ++i) {
        e.frame();
        game::setAutopilot(e, true);
        won = level.recorder().lastFinished().has_value();
    }
    ASSERT_TRUE(won);
    const app::ReplayVerdict verdict = app::verifyRun(*level.recorder().lastFinished(), STUNTCAR_DATA_DIR);
    EXPECT_TRUE(verdict.verified) << app::verdictText(verdict);
}

// Mode 4's level 13 plays a layout drawn at random: the restart plays the same one again.
TEST(InstantRestart, ASwappedLevelComesBackWithTheSameLayout) {
    RecordedLevel level({false, 4, 13});
    sc::Engine& e = level.engine();
    ASSERT_FALSE(level.play(2));
    const int layout = game::GameManager::instance.get()->activeLevelNo;
    ASSERT_NE(layout, 12);
    for (int round = 0; round < 3; ++round) {
        restartObject(level)->get<game::InstantRestart>()->restartNow();
        e.frame();
        e.frame();
        EXPECT_EQ(game::GameManager::instance.get()->activeLevelNo, layout) << "restart " << round + 1;
    }
}

// The timed level comes back without its intro: the car is in play from the first frames.
TEST(InstantRestart, ATimedLevelComesBackWithoutItsIntro) {
    RecordedLevel level({true, 0, 2});
    sc::Engine& e = level.engine();
    ASSERT_FALSE(level.play(6));
    restartObject(level)->get<game::InstantRestart>()->restartNow();
    e.frame();
    e.frame();
    const auto* gm = game::GameManagerScript::instance.get();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->isGameStarted);
    EXPECT_FALSE(level.visible(game::timed_paths::kStartAnimator));
}

INSTANTIATE_TEST_SUITE_P(Levels, InstantRestartOf,
                         testing::Values(game::RunKey{false, 1, 5}, game::RunKey{false, 5, 9},
                                         game::RunKey{false, 4, 7}),
                         [](const auto& p) {
                             return "Mode" + std::to_string(p.param.mode) + "Level" + std::to_string(p.param.level);
                         });

}  // namespace
