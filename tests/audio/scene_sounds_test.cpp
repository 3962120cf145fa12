/*
 * Loads each scene in turn, lets it run a little, and gathers by name the clips its objects can
 * ask for. Only then is the audio backend asked for them: a looped clip just has to load, while a
 * clip played once must also last as long as the scene says. Because the names pile up over all
 * scenes first, a clip shared by several scenes is checked once per set. The log is marked before
 * the first scene, so a sound error from any scene counts at the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "backends/audio/openal_audio.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "level/audio_script.hpp"
#include "platform/vehicle.hpp"
#include "host/game_host.hpp"

namespace {

// Every clip a scene can ask for: its audio sources' own clips, the sound-effect player's
// clips, and what its cars sound like.
struct SceneClips {
    // Keyed by name, so if two sources give one clip different lengths, the one collected last is
    // the one checked.
    std::map<std::string, float> declared;  // clip -> the length the scene gives it (not looped)
    std::set<std::string> looped;
};

void collect(sc::Engine& e, const sc::audio::OpenAlAudio& audio, SceneClips& out) {
    auto add = [&out](const sc::ClipRef& c, bool loop) {
        // An unset reference is skipped, as it has no name or length to read.
        if (!c) return;
        if (loop)
            out.looped.insert(c->name);
        else
            out.declared[c->name] = c->length;
    };
    for (sc::AudioSource* s : e.findAll<sc::AudioSource>(true)) add(s->clip, s->loop);
    for (game::AudioScript* a : e.findAll<game::AudioScript>(true))
        for (const sc::ClipRef* c : {&a->clickSound, &a->loadingSound, &a->popSound, &a->three, &a->two, &a->one, &a->go,
                                     &a->jumpSound, &a->levelCompleteSound, &a->levelFailedSound, &a->chickpoint, &a->coin})
            add(*c, false);
    // A car's clip comes from the backend as a bare name with no length to compare, so it joins
    // the looped set.
    for (sc::CarEngineSound* car : e.findAll<sc::CarEngineSound>(true))
        if (auto c = audio.carCharacter(car->object())) out.looped.insert(c->clip);
}

TEST(SceneSounds, EveryClipOfEverySceneHasItsSoundLoadedAtTheLengthTheSceneGivesIt) {
    sc::MemoryPrefs prefs;
    game::GameOptions options;
    options.prefsOverride = &prefs;
    options.contentDir = STUNTCAR_DATA_DIR;
    options.fakeClockStart = sc::SystemTime{std::chrono::seconds{1750000000}};
    game::GameHost host(options);
    sc::Engine& e = host.engine();
    sc::audio::OpenAlAudio audio(e, options.contentDir / "sounds", sc::audio::OpenAlAudio::Device::Loopback);
    size_t mark = e.log().mark();

    SceneClips clips;
    clips.looped = {"sfx/skid"};
    clips.declared["sfx/impact"] = 0.5f;
    ASSERT_GE(e.scenes().count(), 8);
    for (int i = 0; i < e.scenes().count(); ++i) {
        SCOPED_TRACE(e.scenes().nameOf(i));
        e.scenes().load(i);
        e.advance(2.5);  // past the first start-up (cars found, counts and intros begun)
        collect(e, audio, clips);
    }
    // Guards against a hollow pass: had the scenes yielded nothing, the loops below would have
    // almost nothing to check.
    for (const char* expected : {"music/menu", "music/arena", "music/timed", "sfx/nitro", "engine/small", "engine/sport", "engine/big"})
        EXPECT_TRUE(clips.looped.count(expected)) << expected << " is heard in some scene";
    EXPECT_GE(clips.declared.size(), 12u);

    for (const std::string& name : clips.looped) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(audio.loadClip(name));
    }
    for (const auto& [name, length] : clips.declared) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(audio.loadClip(name));
        // For the impact clip, declared as 0.5, anything from about 0.48 to 0.52 seconds passes.
        EXPECT_NEAR(audio.clipSeconds(name), length, 0.02) << "a source reports playing for as long as the scene says";
    }
    EXPECT_EQ(e.log().count("sound:", mark), 0u) << "no clip missing or unreadable";
}

}  // namespace
