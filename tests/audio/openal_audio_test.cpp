/*
 * Checks the voices OpenAlAudio reports against what the scene's audio sources were told to do. A
 * typical test changes a source, runs a frame so that the change reaches its voice, and looks the
 * voice up by clip name. Plain sources are tested on an engine with a loopback device, cars on a
 * Bullet world where engine and skid levels are read per car. Two tests leave that pattern: one
 * runs with no device, the other goes through the installer used for the game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "backends/audio/openal_audio.hpp"
#include "core/pref_keys.hpp"
#include "level/audio_script.hpp"
#include "physics/physics_fixture.hpp"
#include "support/test_engine.hpp"

namespace {

namespace fs = std::filesystem;
using sc::audio::OpenAlAudio;

const fs::path kContent = STUNTCAR_DATA_DIR;
// The OpenAlAudio constructor takes this folder, while installOpenAlAudio takes its parent,
// kContent.
const fs::path kSounds = kContent / "sounds";

// The result is a copy of the voices at this moment, so it has to be fetched again after a change.
// An empty result means that no voice holds the clip.
std::vector<OpenAlAudio::VoiceInfo> voicesOf(const OpenAlAudio& audio, const std::string& clip) {
    std::vector<OpenAlAudio::VoiceInfo> out;
    for (const auto& v : audio.voices())
        if (v.clip == clip) out.push_back(v);
    return out;
}

// A headless engine that hears through OpenAL's loopback device, which mixes as the frames
// pass, so what plays and what has ended follows the game's clock, not the wall's.
struct Heard {
    sc::test::TestEngine t;
    // Declared after `t`, so the audio system is built on a live engine and destroyed before it.
    OpenAlAudio audio{t.engine, kSounds, OpenAlAudio::Device::Loopback};

    Heard() {
        t.loadScene("Heard", [](sc::Engine&) {});
    }
    sc::AudioSource& source(const std::string& name, const std::string& clip, float length, bool loop) {
        sc::Object& o = t.engine.create(name);
        auto& s = o.add<sc::AudioSource>();
        s.clip = sc::makeClip(clip, length);
        s.loop = loop;
        return s;
    }
    void frame() { t.engine.frame(); }
};

TEST(OpenAlAudio, ASourcesClipFollowsPlayStopLoopVolumeAndMute) {
    Heard h;
    ASSERT_TRUE(h.audio.hasDevice());
    h.frame();
    sc::AudioSource& music = h.source("Music", "music/menu", 95, true);
    h.frame();
    music.play();
    h.frame();
    auto v = voicesOf(h.audio, "music/menu");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0].playing);
    EXPECT_TRUE(v[0].looping);
    EXPECT_FALSE(v[0].oneShot);
    EXPECT_EQ(v[0].source, "Music");
    EXPECT_FLOAT_EQ(v[0].gain, 1);

    // The steps build on each other: "unmuted" expects 0.5, not 1, because the volume set in the
    // first step still holds.
    struct Step {
        const char* what;
        std::function<void()> change;
        float gain;
        bool looping;
    } steps[] = {
        {"half volume", [&] { music.volume = 0.5f; }, 0.5f, true},
        {"muted", [&] { music.mute = true; }, 0, true},
        {"unmuted", [&] { music.mute = false; }, 0.5f, true},
        {"loop off", [&] { music.loop = false; }, 0.5f, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        h.frame();
        v = voicesOf(h.audio, "music/menu");
        ASSERT_EQ(v.size(), 1u);
        EXPECT_FLOAT_EQ(v[0].gain, s.gain);
        EXPECT_EQ(v[0].looping, s.looping);
        // Mute only takes the gain to 0. The voice keeps running, so unmuting goes on within the
        // clip.
        EXPECT_TRUE(v[0].playing);
    }

    music.play();  // playing again restarts the one clip, it does not add a second
    h.frame();
    EXPECT_EQ(voicesOf(h.audio, "music/menu").size(), 1u);
    music.stop();
    h.frame();
    EXPECT_TRUE(voicesOf(h.audio, "music/menu").empty());
}

TEST(OpenAlAudio, ASourceFallsSilentWhenItsObjectIsSwitchedOffOrDestroyed) {
    Heard h;
    h.frame();
    sc::Object& o = h.t.engine.create("Nitro");
    // The object is off while the source is set up, so that clip, loop and playOnEnable are all in
    // place when setActive(true) enables it.
    o.setActive(false);
    auto& nitro = o.add<sc::AudioSource>();
    nitro.clip = sc::makeClip("sfx/nitro", 2);
    nitro.loop = true;
    nitro.playOnEnable = true;
    o.setActive(true);
    h.frame();
    ASSERT_EQ(voicesOf(h.audio, "sfx/nitro").size(), 1u) << "playOnEnable starts it";
    // Disabling the component, switching off the object and destroying it must each end the voice.
    // After the first two, playOnEnable starts it again, which is why no play() is needed.
    nitro.setEnabled(false);
    h.frame();
    EXPECT_TRUE(voicesOf(h.audio, "sfx/nitro").empty());
    nitro.setEnabled(true);
    h.frame();
    ASSERT_EQ(voicesOf(h.audio, "sfx/nitro").size(), 1u);
    nitro.object().setActive(false);
    h.frame();
    EXPECT_TRUE(voicesOf(h.audio, "sfx/nitro").empty());
    nitro.object().setActive(true);
    h.frame();
    ASSERT_EQ(voicesOf(h.audio, "sfx/nitro").size(), 1u);
    // `nitro` must not be used from here on, so the checks go by clip name alone.
    h.t.engine.destroy(nitro.object());
    h.frame();
    h.frame();
    EXPECT_TRUE(voicesOf(h.audio, "sfx/nitro").empty());
}

TEST(OpenAlAudio, OneShotsMixInAndPlayToTheirEndEvenWhenTheirSourceGoes) {
    Heard h;
    // A loop cannot run out by itself, so when this voice disappears later it is because its
    // object was destroyed.
    sc::AudioSource& sfx = h.source("SoundEffects", "music/arena", 120, true);
    h.frame();
    sfx.play();
    sfx.playOneShot(sc::makeClip("sfx/click", 0.15f));
    // The second argument scales this one shot only. The clicks come back in the order they were
    // played, full volume first.
    sfx.playOneShot(sc::makeClip("sfx/click", 0.15f), 0.5f);
    sfx.playOneShot(sc::makeClip("sfx/level_complete", 2.5f));
    h.frame();
    auto clicks = voicesOf(h.audio, "sfx/click");
    ASSERT_EQ(clicks.size(), 2u) << "two quick clicks overlap";
    EXPECT_TRUE(clicks[0].oneShot);
    EXPECT_FLOAT_EQ(clicks[0].gain, 1);
    EXPECT_FLOAT_EQ(clicks[1].gain, 0.5f);
    EXPECT_EQ(voicesOf(h.audio, "music/arena").size(), 1u) << "one-shots interrupt nothing";

    h.t.engine.advance(0.3);
    EXPECT_TRUE(voicesOf(h.audio, "sfx/click").empty()) << "a 0.15 s click is over after 0.3 s";
    h.t.engine.destroy(sfx.object());
    h.frame();
    h.frame();
    EXPECT_TRUE(voicesOf(h.audio, "music/arena").empty());
    EXPECT_EQ(voicesOf(h.audio, "sfx/level_complete").size(), 1u) << "the fanfare outlives its source";
    // With the 0.3 s before, this passes the fanfare's 2.5 s. The list being empty shows that the
    // finished one-shots are dropped as well.
    h.t.engine.advance(2.5);
    EXPECT_TRUE(h.audio.voices().empty());
}

TEST(OpenAlAudio, AClipThatIsNotLoopedEndsWithItsSound) {
    Heard h;
    sc::AudioSource& coin = h.source("Coin", "sfx/coin", 0.4f, false);
    h.frame();
    coin.play();
    // The clip lasts 0.4 s: 0.25 s falls inside it, and the second 0.25 s makes 0.5 s, past its
    // end.
    h.t.engine.advance(0.25);
    EXPECT_EQ(voicesOf(h.audio, "sfx/coin").size(), 1u);
    EXPECT_TRUE(coin.isPlaying());
    h.t.engine.advance(0.25);
    EXPECT_TRUE(voicesOf(h.audio, "sfx/coin").empty());
    EXPECT_FALSE(coin.isPlaying()) << "the file is as long as the scene says the clip is";
}

TEST(OpenAlAudio, TheSoundSwitchSetsTheListenerVolume) {
    Heard h;
    h.frame();
    EXPECT_FLOAT_EQ(h.audio.listenerGain(), 1);
    // The stored value is inverted: 1 is silence, 0 is sound.
    h.t.prefs.setInt(game::keys::sound, 1);  // muted
    game::applySoundSetting(h.t.engine);
    h.frame();
    EXPECT_FLOAT_EQ(h.audio.listenerGain(), 0);
    h.t.prefs.setInt(game::keys::sound, 0);
    game::applySoundSetting(h.t.engine);
    h.frame();
    EXPECT_FLOAT_EQ(h.audio.listenerGain(), 1);
}

// The player's levels: the listener hears the switch times the master level, and each
// source plays at its own volume times its group's level, changed while it plays.
TEST(OpenAlAudio, TheListenerAndEachGroupPlayAtThePlayersLevels) {
    Heard h;
    sc::AudioSource& music = h.source("Music", "music/menu", 95, true);
    music.group = sc::SoundGroup::Music;
    // The hum keeps its default group, which follows the third level of setMix, while Music
    // follows the second. Both sources use the same clip, so gainOf tells them apart by source
    // name.
    sc::AudioSource& engineHum = h.source("Hum", "music/menu", 95, true);
    h.frame();
    music.play();
    engineHum.play();
    h.t.engine.audio().setMix(0.5f, 0.25f, 0.75f);
    h.frame();
    EXPECT_FLOAT_EQ(h.audio.listenerGain(), 0.5f);
    auto gainOf = [&](const char* source) {
        for (const auto& v : h.audio.voices())
            if (v.source == source) return v.gain;
        // No real gain is negative, so a missing voice cannot pass for a silent one where 0 is
        // expected.
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(gainOf("Music"), 0.25f);
    EXPECT_FLOAT_EQ(gainOf("Hum"), 0.75f);
    h.t.prefs.setInt(game::keys::sound, 1);  // the switch still mutes everything
    game::applySoundSetting(h.t.engine);
    h.frame();
    EXPECT_FLOAT_EQ(h.audio.listenerGain(), 0);
    h.t.prefs.setInt(game::keys::sound, 0);
    game::applySoundSetting(h.t.engine);
    // The levels sit apart from the switch: the listener is back at 1 times the master level, and
    // only the hum's group is at 0.
    h.t.engine.audio().setMix(1, 1, 0);
    h.frame();
    EXPECT_FLOAT_EQ(h.audio.listenerGain(), 1);
    EXPECT_FLOAT_EQ(gainOf("Hum"), 0);
    EXPECT_FLOAT_EQ(gainOf("Music"), 1);
}

TEST(OpenAlAudio, HeldSoundsStandStillAndPlayOnWhenReleased) {
    Heard h;
    sc::AudioSource& music = h.source("Music", "music/menu", 95, true);
    h.frame();
    music.play();
    h.frame();
    ASSERT_TRUE(voicesOf(h.audio, "music/menu").at(0).playing);

    // Holding takes effect at once, so no frame is run before the check.
    h.audio.setHeld(true);
    EXPECT_FALSE(voicesOf(h.audio, "music/menu").at(0).playing) << "an advert covers the game: the music waits";
    sc::AudioSource& pop = h.source("Speaker", "sfx/pop", 0.3f, false);
    pop.play();  // started while held: it must not sound over the advert either
    // The clip already has its voice, only paused, and so it can begin when the hold ends.
    ASSERT_EQ(voicesOf(h.audio, "sfx/pop").size(), 1u);
    EXPECT_FALSE(voicesOf(h.audio, "sfx/pop")[0].playing);

    h.audio.setHeld(false);
    EXPECT_TRUE(voicesOf(h.audio, "music/menu").at(0).playing);
    EXPECT_TRUE(voicesOf(h.audio, "sfx/pop").at(0).playing);
    h.audio.setHeld(false);  // releasing twice changes nothing
    EXPECT_TRUE(voicesOf(h.audio, "music/menu").at(0).playing);
}

TEST(OpenAlAudio, ThePlayRecordStaysAsItWasWithTheOutputInstalled) {
    Heard h;
    sc::AudioSource& s = h.source("Speaker", "sfx/pop", 0.3f, false);
    h.frame();
    // The record is read from this mark on, so plays before it do not count.
    size_t mark = h.t.engine.audio().mark();
    s.play();
    s.playOneShot(sc::makeClip("sfx/coin", 0.4f));
    s.mute = true;
    s.playOneShot(sc::makeClip("sfx/jump", 0.6f));  // muted: recorded nowhere, played silently
    auto played = h.t.engine.audio().since(mark);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "sfx/pop");
    EXPECT_EQ(played[1].clip, "sfx/coin");
    h.frame();
    // Three voices against two records: the muted one-shot has a voice too. One frame is shorter
    // than the shortest clip, 0.3 s, so none has ended.
    ASSERT_EQ(h.audio.voices().size(), 3u);
    for (const auto& v : h.audio.voices()) EXPECT_FLOAT_EQ(v.gain, 0) << v.clip << ": mute silences the whole source";
    s.mute = false;
    h.frame();
    // The jump has been running at gain 0 since it was started, and becomes audible partway
    // through.
    EXPECT_FLOAT_EQ(voicesOf(h.audio, "sfx/jump")[0].gain, 1);
}

TEST(OpenAlAudio, AClipWithoutAFileIsLoggedOnceAndStaysSilent) {
    Heard h;
    sc::AudioSource& s = h.source("Speaker", "sfx/not_there", 1, false);
    h.frame();
    size_t mark = h.t.engine.log().mark();
    // Three rounds of two plays make six tries at the same absent clip, and the log may hold one
    // line for them.
    for (int i = 0; i < 3; ++i) {
        s.play();
        s.playOneShot(s.clip);
        h.frame();
    }
    EXPECT_TRUE(h.audio.voices().empty());
    EXPECT_EQ(h.t.engine.log().count("no file for clip 'sfx/not_there'", mark), 1u);
    EXPECT_FALSE(h.audio.loadClip("sfx/not_there"));
    // A name that leads out of the sounds folder is refused in the same way as a clip with no
    // file.
    EXPECT_FALSE(h.audio.loadClip("../cars"));
}

TEST(OpenAlAudio, WithoutASoundDeviceEverythingRunsSilentlyAndNothingFails) {
    sc::test::TestEngine t;
    size_t mark = t.engine.log().mark();
    {
        // The inner scope ends the audio system while the engine lives on, so the log check below
        // covers its start and its shutdown.
        OpenAlAudio audio(t.engine, kSounds, OpenAlAudio::Device::None);
        EXPECT_FALSE(audio.hasDevice());
        sc::Object& o = t.engine.create("Speaker");
        auto& s = o.add<sc::AudioSource>();
        s.clip = sc::makeClip("music/menu", 95);
        s.loop = true;
        t.engine.frame();
        s.play();
        s.playOneShot(sc::makeClip("sfx/click", 0.15f));
        t.engine.audio().setListenerVolume(0);
        t.engine.runFrames(10);
        s.stop();
        t.engine.frame();
        EXPECT_TRUE(audio.voices().empty());
        // The clip does exist, but without a device nothing is loaded.
        EXPECT_FALSE(audio.loadClip("sfx/click"));
        EXPECT_FLOAT_EQ(audio.listenerGain(), 0);
        EXPECT_EQ(t.engine.audio().played().size(), 2u) << "the record is kept all the same";
    }
    for (const auto& line : t.engine.log().since(mark)) EXPECT_EQ(line.level, sc::LogLevel::Info) << line.text;
    EXPECT_EQ(t.engine.audio().output(), nullptr) << "gone with the system";
}

TEST(OpenAlAudio, InstalledForTheGameItFindsADeviceOrItsStandIn) {
    sc::test::TestEngine t;
    // The caller owns the result. The engine's output() points to it until it is reset.
    auto audio = sc::audio::installOpenAlAudio(t.engine, kContent);
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->hasDevice()) << "OpenAL Soft's null or loopback device stands in for a sound card";
    EXPECT_EQ(t.engine.audio().output(), audio.get());
    EXPECT_GT(audio->clipSeconds("music/menu"), 10) << "clips are read when it is installed";
    audio.reset();
    EXPECT_EQ(t.engine.audio().output(), nullptr);
    t.engine.frame();  // the engine runs on without it
}

// ---------------------------------------------------------------- cars, on a real Bullet world

struct HeardCar {
    sc::test::PhysicsWorld w;
    // Built before the car exists, so the audio system has to pick up cars that join the world
    // later.
    OpenAlAudio audio{w.engine(), kSounds, OpenAlAudio::Device::Loopback};
    sc::CarController* car = nullptr;

    HeardCar() {
        w.ground();
        sc::Object& ears = w.engine().create("Camera");
        ears.setPosition({0, 3, -6});
        ears.add<sc::AudioListener>();
        car = &w.car();
        // Gives the car time to settle on the ground, so that the first levels a test reads are
        // those of a car at rest.
        w.runSeconds(0.5);
    }
    // Throws when the car has no levels, as when it is switched off. Tests of a silent car
    // therefore ask audio.carLevels directly.
    sc::audio::CarSoundLevels levels() { return audio.carLevels(car->object()).value(); }
};

TEST(OpenAlAudio, ACarsEngineRevsUpAsItPullsAwayAndIsLouderOnTheThrottle) {
    HeardCar h;
    ASSERT_TRUE(h.audio.carLevels(h.car->object()).has_value()) << "every car is heard";
    auto idle = h.levels();
    h.car->throttleInput = 1;
    h.w.runSeconds(0.3);
    auto pulling = h.levels();
    EXPECT_GT(pulling.engineGain, idle.engineGain);
    EXPECT_GT(pulling.enginePitch, idle.enginePitch);

    // Within the first gear the pitch climbs with the speed.
    float lowest = 100, highest = 0;
    // Only frames in gear 1 are sampled, since a change of gear shifts the pitch by itself. If
    // there were none, lowest would stay 100 and highest 0, and the check below would fail.
    for (int i = 0; i < 240 && h.car->currentGear() <= 1; ++i) {
        h.w.engine().frame();
        if (h.car->currentGear() != 1) break;
        float p = h.levels().enginePitch;
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    EXPECT_GT(highest, lowest + 0.3f);
    EXPECT_EQ(h.audio.carCharacter(h.car->object())->clip, "engine/small");
}

TEST(OpenAlAudio, TheTyresSquealUnderTheHandbrakeAtSpeed) {
    HeardCar h;
    h.car->throttleInput = 1;
    h.w.runSeconds(3);
    EXPECT_EQ(h.levels().skidGain, 0) << "driving straight";
    // Three seconds at full throttle have built up the speed. Handbrake and full steering together
    // then make the tyres slide.
    h.car->throttleInput = 0;
    h.car->handbrakeInput = 1;
    h.car->steerInput = 1;
    h.w.runSeconds(0.3);
    EXPECT_GT(h.levels().skidGain, 0.2f);
}

TEST(OpenAlAudio, ACarHittingSomethingIsHeard) {
    HeardCar h;
    // The wall is 1 m thick and centred at z = 22, so the car meets its face at z = 21.5.
    h.w.box("Wall", {0, 1.5f, 22}, {30, 3, 1}, false);
    h.car->throttleInput = 1;
    bool heard = false;
    for (int i = 0; i < 600 && !heard; ++i) {
        h.w.engine().frame();
        // Looked for after each frame, because an impact is a short sound that could be over by
        // the end of the run.
        heard = !voicesOf(h.audio, "sfx/impact").empty();
    }
    EXPECT_TRUE(heard);
}

TEST(OpenAlAudio, ACarSwitchedOffFallsSilentAndAGoneCarIsForgotten) {
    HeardCar h;
    h.car->object().setActive(false);
    h.w.engine().frame();
    // A car switched off has no levels at all, which is different from levels of 0.
    EXPECT_FALSE(h.audio.carLevels(h.car->object()).has_value());
    h.car->object().setActive(true);
    h.w.engine().frame();
    EXPECT_TRUE(h.audio.carLevels(h.car->object()).has_value());
    sc::Object& car = h.car->object();
    // h.car dangles once the car is destroyed, so levels() must not be called any more.
    h.w.engine().destroy(car);
    h.w.runSeconds(0.1);  // nothing may touch the car once it is gone
}

}  // namespace
