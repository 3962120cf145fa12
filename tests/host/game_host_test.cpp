/*
 * Checks what GameHost accepts and how it starts: its constructor loads and validates the content,
 * raising ContentError when that fails, and start then enters the first scene. The refusal tests
 * copy the real content to a scratch folder, spoil one file and look in the error for the words
 * that locate the problem. The other hosts run on preferences held in memory and a fake clock with
 * a fixed start. Tests that need a live scene call start first and then step the engine
 * themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/content_error.hpp"
#include "editor/level_workshop.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "host/game_host.hpp"
#include "scenes/game_scenes.hpp"
#include "scenes/level_shelf.hpp"

namespace {

namespace fs = std::filesystem;

// A scratch folder that lives as long as the object. The name joins the process id and the
// object's address; a later loop pass may get the same address, but by then the previous object
// has removed its folder.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("stuntcar-host-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A copy of the game's content with one file replaced.
fs::path contentWith(const TempDir& dir, const std::string& file, const std::string& text) {
    // Call this once for each TempDir: a second copy onto files that already exist raises an
    // error, as no overwrite option is given.
    fs::path content = dir.path / "content";
    fs::copy(STUNTCAR_DATA_DIR, content, fs::copy_options::recursive);
    std::ofstream(content / file) << text;
    return content;
}

TEST(GameHost, ContentThatDoesNotValidateStopsTheGameBeforeTheStoreIsOpened) {
    struct Case {
        const char* file;
        const char* text;
        // Text that the error must contain: the file's name, or the complaint itself.
        const char* mentions;
    } cases[] = {
        {"cars.json", "{ \"cars\": [] }", "cars.json"},
        {"cars.json", "not json", "not valid JSON"},
        {"frontend.json", "{}", "frontend.json"},
        {"levels/mode3.json", "{ \"mode\": 3 }", "mode3.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        game::GameOptions options;
        options.contentDir = contentWith(dir, c.file, c.text);
        // Only named here, never created, so that finding it after the failed construction would
        // mean the host had already begun to write.
        options.dataDir = dir.path / "saves";
        try {
            game::GameHost host(options);
            // This records the failure and carries on, where FAIL would return from the test and
            // skip the remaining cases.
            ADD_FAILURE() << "bad content was accepted";
        } catch (const game::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(options.dataDir)) << "nothing may be written for a game that cannot start";
    }
}

// The game's own content with one spot changed: each error names the file, the field where
// it can be known, and what was expected.
TEST(GameHost, HostileContentIsRefusedWithTheFileAndWhatWasExpected) {
    // The object and 200 nested lists make 201 levels, far past the limit of 64. The string must
    // outlive the table, which keeps only a pointer to its characters.
    const std::string deep = "{\"deep\": " + std::string(200, '[') + std::string(200, ']') + "}";
    // The numbers fail at two different stages. 1e400, 1e999 and 2e308 exceed the largest double,
    // about 1.8e308, and are refused as numbers; 1e308 still fits in a double and must be caught
    // by the limit of 50 on a size.
    struct Case {
        const char* file;
        const char* from;  // null: the whole file becomes `to`; "" with to null: a folder
        const char* to;
        // Every one of these must appear in the error. They are fragments, so an index that does
        // not matter can be left out, as between "cars[" and "].tuning.size[1]: ".
        std::vector<const char*> mentions;
    } cases[] = {
        {"cars.json", "\"price\": 3000", "\"price\": 1e400", {"cars.json", "outside the range of a double"}},
        // Where the number stands, whatever the file: a field, an item of a list.
        {"cars.json", "\"price\": 3000", "\"price\": -1e400", {"cars.json: cars[1].price: ", "outside the range"}},
        {"cars.json", "\"size\": [1.8, 1.0, 4.1]", "\"size\": [1.8, 1e999, 4.1]", {"cars.json: cars[", "].tuning.size[1]: "}},
        {"frontend.json", "\"sceneToLoad\": \"MainMenu\"", "\"sceneToLoad\": \"MainMenu\", \"x\": 2e308",
         {"frontend.json: splash.x: ", "outside the range"}},
        // A car the loader takes field by field but that could never get going.
        {"cars.json", "\"engineForce\": 2600", "\"engineForce\": 0", {"cars.json", "engineForce", "positive"}},
        {"cars.json", "\"size\": [1.8, 1.0, 4.1]", "\"size\": [1.8, 1.0, 1e308]", {"cars.json", "size", "at most 50"}},
        {"frontend.json", "\"sceneToLoad\": \"MainMenu\"", "\"sceneToLoad\": \"Nowhere\"",
         {"frontend.json", "splash.sceneToLoad", "'Nowhere'", "MainMenu"}},
        {"frontend.json", nullptr, deep.c_str(), {"frontend.json", "more than 64 deep"}},
        {"cars.json", "", nullptr, {"cars.json", "is a folder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.to ? c.to : "(folder)"));
        TempDir dir;
        fs::path content = dir.path / "content";
        fs::copy(STUNTCAR_DATA_DIR, content, fs::copy_options::recursive);
        const fs::path target = content / c.file;
        // The folder case has to be told apart first, since it has no text that the other two
        // branches could write.
        if (!c.to) {
            fs::remove(target);
            fs::create_directories(target / "inside");
        } else if (!c.from) {
            std::ofstream(target) << c.to;
        } else {
            std::ifstream in(target);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Only the first match is changed. The first price of 3000 belongs to the second car,
            // which is why the error is expected to say cars[1].
            const size_t at = text.find(c.from);
            // If the data no longer holds the text, the case stops here with a clear message;
            // otherwise replace would throw out_of_range for npos.
            ASSERT_NE(at, std::string::npos) << "the data changed: " << c.from;
            text.replace(at, std::string_view(c.from).size(), c.to);
            std::ofstream(target) << text;
        }
        game::GameOptions options;
        options.contentDir = content;
        options.dataDir = dir.path / "saves";
        try {
            game::GameHost host(options);
            ADD_FAILURE() << "bad content was accepted";
        } catch (const game::ContentError& e) {
            for (const char* m : c.mentions) EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(options.dataDir));
    }
}

TEST(GameHost, EverySceneNameTheContentMayUseIsRegistered) {
    sc::MemoryPrefs prefs;
    game::GameOptions options;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{};
    game::GameHost host(options);
    // The game's scenes, then those of the player's own levels.
    std::vector<std::string> names = game::gameSceneNames();
    for (const char* n : {game::workshop_scenes::kMyLevels, game::workshop_scenes::kEditor, game::workshop_scenes::kPlay})
        names.emplace_back(n);
    // Equal counts let the loop below cover every registered scene, so an extra one cannot go
    // unnoticed.
    ASSERT_EQ(static_cast<int>(names.size()), host.engine().scenes().count());
    // Order matters as well as presence: a scene's position in the list is its index in the
    // engine.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(host.engine().scenes().nameOf(static_cast<int>(i)), names[i]);
}

// A replay checks one run of one level: the rest of the content is neither read nor built.
TEST(GameHost, AGameForOneSceneReadsThatScenesLevelsAloneAndBuildsNoneAhead) {
    TempDir dir;
    // The first mode's file is spoiled on purpose. Loading everything must fail on it, while
    // loading for another scene must succeed, which shows that the file is left alone.
    const fs::path content = contentWith(dir, "levels/mode1.json", "{ \"mode\": 1 }");
    EXPECT_THROW(game::GameContent::load(content), game::ContentError) << "the whole game reads every mode";
    const game::GameContent mode3 = game::GameContent::load(content, "mode3");
    EXPECT_FALSE(mode3.buildAhead);
    // The list counts from zero, so mode 3 is arenas[2], and that must be the only entry filled.
    for (int mode = 1; mode <= 5; ++mode) EXPECT_EQ(mode3.arenas[size_t(mode - 1)] != nullptr, mode == 3) << mode;
    EXPECT_EQ(mode3.timed, nullptr);
    EXPECT_NE(game::GameContent::load(content, "GamePlay").timed, nullptr);

    sc::MemoryPrefs prefs;
    game::GameOptions options;
    options.contentDir = content;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{};
    options.onlyScene = options.startScene = "mode3";
    game::GameHost host(options);
    // The game's scenes, then the three of the player's own levels.
    EXPECT_EQ(host.engine().scenes().count(), static_cast<int>(game::gameSceneNames().size()) + 3)
        << "every scene keeps its build index";
    // The player's scenes follow directly after the game's, so the number of game scenes is also
    // the index of the first of them.
    EXPECT_EQ(host.engine().scenes().nameOf(static_cast<int>(game::gameSceneNames().size())),
              game::workshop_scenes::kMyLevels);
    host.start();
    // The shelf is checked after some frames have run, as an empty one straight after start would
    // say little about levels built later.
    host.engine().runFrames(30);
    EXPECT_EQ(host.engine().scenes().activeName(), "mode3");
    EXPECT_EQ(game::LevelShelf::of(host.engine()).size(), 0u) << "no level built ahead";
    try {
        // The scene is still registered, so its name is known, but its content was not loaded.
        // Both calls are inside the try, so the error may come from the request or from the frames
        // that follow.
        host.engine().scenes().load("mode1");
        host.engine().runFrames(2);
        ADD_FAILURE() << "a scene whose content was not read was built";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("mode1"), std::string::npos) << e.what();
    }
}

TEST(GameHost, StartsOnTheBootSceneWithPhysicsAndAdverts) {
    sc::MemoryPrefs prefs;
    game::GameOptions options;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{std::chrono::seconds{1750000000}};
    game::GameHost host(options);
    host.start();
    EXPECT_EQ(host.engine().scenes().activeIndex(), 0);
    EXPECT_NE(host.engine().physics(), nullptr);
    // The advert command must be registered once the host is up; a null result would mean the name
    // is unknown.
    EXPECT_NE(host.commands().find("ads.state"), nullptr);
    ASSERT_NE(host.fakeClock(), nullptr);
    // The test has stepped no frame since start, so the fake clock must still show exactly the
    // time it was given.
    EXPECT_EQ(host.engine().clock().utcNow(), *options.fakeClockStart);
}

}  // namespace

namespace {

// Started on the menu, no advertising manager was ever created: every advert call that
// finds none says so in the log, at information level.
TEST(GameHost, AdvertCallsWithoutAnyManagerAreLogged) {
    sc::MemoryPrefs prefs;
    game::GameOptions options;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{std::chrono::seconds{1750000000}};
    options.startScene = "MainMenu";
    game::GameHost host(options);
    host.start();
    sc::Engine& e = host.engine();
    e.advance(0.5);
    for (const char* path : {"Canvas/MainMenuPanel/PrivacyButton", "Canvas/MainMenuPanel/SettingsButton"}) {
        // Taken anew before each click, so that a message logged for the first button cannot
        // satisfy the check for the second.
        const size_t mark = e.log().mark();
        sc::Button* b = e.find(path)->get<sc::Button>();
        ASSERT_TRUE(b->click()) << b->whyNotClickable();
        e.frame();
        // The message is matched in full, odd capitals included, so a change to its wording in the
        // game has to be made here too. One click may log it several times; each must be at
        // information level.
        int found = 0;
        for (const sc::LogLine& l : e.log().since(mark))
            if (l.text == "Cannot Find Object of TYpe AdManager") {
                ++found;
                EXPECT_EQ(l.level, sc::LogLevel::Info);
            }
        EXPECT_GE(found, 1) << path;
    }
}

}  // namespace
