/*
 * Checks the sound player through the engine's record of started clips, with no real sound needed.
 * Tests that play something first take a mark in that record, then call the player through the
 * shared `AudioScript::instance` and compare the clips recorded since the mark. Loading a scene is
 * what sets or empties that instance, so a scene has to be loaded before it is used. The sound and
 * vibration switches are read from prefs, where zero means on.
 */
#include <gtest/gtest.h>

#include "core/instance_ref.hpp"
#include "core/pref_keys.hpp"
#include "level/audio_script.hpp"
#include "support/test_engine.hpp"

namespace {

using game::AudioScript;

class AudioScriptTest : public ::testing::Test {
protected:
    sc::test::TestEngine t;
    // The player is made inside the scene's builder, so it belongs to that scene and goes when
    // another one is loaded.
    void loadPlayerScene(const std::string& name) {
        t.loadScene(name, [](sc::Engine& e) { game::createAudioScript(e); });
    }
    // Gives clip names in the order they were started, leaving out whatever was played before the
    // mark.
    std::vector<std::string> clipsSince(size_t mark) {
        std::vector<std::string> out;
        for (auto& p : t.engine.audio().since(mark)) out.push_back(p.clip);
        return out;
    }
};

TEST_F(AudioScriptTest, QuickClicksOverlapInsteadOfCuttingEachOtherOff) {
    loadPlayerScene("a");
    // Stops the test here if the scene made no player, since the lines below call through the
    // reference.
    ASSERT_TRUE(AudioScript::instance);
    size_t mark = t.engine.audio().mark();
    AudioScript::instance->PlayClickSound();
    AudioScript::instance->PlayClickSound();
    EXPECT_EQ(clipsSince(mark), (std::vector<std::string>{"sfx/click", "sfx/click"}));
    for (auto& p : t.engine.audio().since(mark)) EXPECT_EQ(p.source, "SoundEffects");
}

TEST_F(AudioScriptTest, EveryOperationPlaysItsOwnClip) {
    loadPlayerScene("a");
    AudioScript& a = *AudioScript::instance;
    struct Case {
        void (AudioScript::*op)();
        const char* clip;
    };
    // Member function pointers let one loop call each operation on the same player.
    const Case cases[] = {
        {&AudioScript::PlayClickSound, "sfx/click"},
        {&AudioScript::PlayloadingSound, "sfx/loading"},
        {&AudioScript::PlayPopSound, "sfx/pop"},
        {&AudioScript::PlaythreeSound, "sfx/three"},
        {&AudioScript::PlaytwoSound, "sfx/two"},
        {&AudioScript::PlayoneSound, "sfx/one"},
        {&AudioScript::PlaygoSound, "sfx/go"},
        {&AudioScript::PlayJumpSound, "sfx/jump"},
        {&AudioScript::PlayLevelCompleteSound, "sfx/level_complete"},
        {&AudioScript::PlayLevelFailedSound, "sfx/level_failed"},
        {&AudioScript::PlaycheckpointSound, "sfx/checkpoint"},
        {&AudioScript::PlaycointSound, "sfx/coin"},
    };
    for (const Case& c : cases) {
        // A new mark for each case makes the comparison exact: an operation that played a second
        // clip, or none, would fail as surely as one playing the wrong clip.
        size_t mark = t.engine.audio().mark();
        (a.*c.op)();
        EXPECT_EQ(clipsSince(mark), std::vector<std::string>{c.clip}) << c.clip;
    }
}

TEST_F(AudioScriptTest, MutedSoundStillPlaysSilently) {
    loadPlayerScene("a");
    // The stored value is inverted: 1 mutes and 0 turns the sound on. The setting reaches the
    // engine only through `applySoundSetting`, which has to follow the write.
    t.prefs.setInt(game::keys::sound, 1);
    game::applySoundSetting(t.engine);
    EXPECT_EQ(t.engine.audio().listenerVolume(), 0.0f);
    size_t mark = t.engine.audio().mark();
    // Muting works on the listener's volume and not on the play call, so the clip is still
    // recorded at volume zero.
    AudioScript::instance->PlayClickSound();
    EXPECT_EQ(clipsSince(mark).size(), 1u);

    t.prefs.setInt(game::keys::sound, 0);
    game::applySoundSetting(t.engine);
    EXPECT_EQ(t.engine.audio().listenerVolume(), 1.0f);
}

TEST_F(AudioScriptTest, VibrationOnlyWhileTheSwitchReadsZero) {
    // `expected` is a number of vibrations. The first case writes nothing, showing that a missing
    // key counts as zero and allows vibration; the 5 shows that the off state is not tied to the
    // value 1.
    struct Case {
        int stored;
        bool write;
        int expected;
    } cases[] = {{0, false, 1}, {0, true, 1}, {1, true, 0}, {5, true, 0}};
    for (const Case& c : cases) {
        // A fresh engine for each case starts the vibration count at zero and leaves the key
        // unwritten unless the case writes it.
        sc::test::TestEngine fresh;
        if (c.write) fresh.prefs.setInt(game::keys::vibration, c.stored);
        game::vibrateIfAllowed(fresh.engine);
        EXPECT_EQ(fresh.engine.device().vibrations(), c.expected) << "stored " << c.stored;
    }
}

TEST_F(AudioScriptTest, NewestSceneReplacesTheInstanceAndAGoneOneIsSkipped) {
    loadPlayerScene("a");
    sc::Ref<AudioScript> first = AudioScript::instance;
    loadPlayerScene("b");
    ASSERT_TRUE(AudioScript::instance);
    EXPECT_FALSE(first) << "the first scene's player is gone, whatever address the new one took";

    // A scene without a player: the previous scene's is gone and reads as none.
    t.loadScene("silent", [](sc::Engine& e) { e.create("Nothing"); });
    EXPECT_FALSE(AudioScript::instance);
    size_t logMark = t.engine.log().mark();
    size_t audioMark = t.engine.audio().mark();
    // With no live instance, `callInstance` returns false and logs the name it was given, and the
    // operation is not run.
    EXPECT_FALSE(game::callInstance(AudioScript::instance, t.engine.log(), "AudioScript.PlayClickSound",
                                    &AudioScript::PlayClickSound));
    EXPECT_TRUE(t.engine.log().contains("AudioScript.PlayClickSound skipped: no live instance", logMark));
    EXPECT_TRUE(clipsSince(audioMark).empty());
}

TEST_F(AudioScriptTest, PlayerWithoutSourceWarnsAndStaysSilent) {
    t.loadScene("bare", [](sc::Engine& e) {
        // Built by hand instead of with `createAudioScript`, so the object has a clip but no
        // source to play it. The missing source is then the only reason for silence.
        auto& a = e.create("Bare").add<AudioScript>();
        a.clickSound = sc::makeClip("sfx/click");
    });
    EXPECT_TRUE(t.engine.log().contains("has no AudioSource"));
    size_t mark = t.engine.audio().mark();
    AudioScript::instance->PlayClickSound();
    EXPECT_TRUE(clipsSince(mark).empty());
}

}  // namespace
