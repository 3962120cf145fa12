/*
 * Checks both outcomes of building a game host. Bad content must make the constructor throw a
 * ContentError that names the problem, before the save directory exists; good content must start
 * on the boot scene with physics, advert commands and the fake clock in place. The failure cases
 * each get a fresh temporary directory holding a full copy of the content with one file
 * overwritten, while the successful start keeps its preferences in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/content_error.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "scenes/game_host.hpp"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        // The process id separates test programs running at once, and the object's address
        // separates live instances within one. An address can be reused, so leftovers are removed
        // before the directory is made.
        path = fs::temp_directory_path() / ("stuntcar-host-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A copy of the game's content with one file replaced.
fs::path contentWith(const TempDir& dir, const std::string& file, const std::string& text) {
    fs::path content = dir.path / "content";
    fs::copy(STUNTCAR_DATA_DIR, content, fs::copy_options::recursive);
    // Opening the stream truncates the copied file, and the temporary closes at the end of the
    // statement, so the text is on disk before the path is returned.
    std::ofstream(content / file) << text;
    return content;
}

TEST(GameHost, ContentThatDoesNotValidateStopsTheGameBeforeTheStoreIsOpened) {
    struct Case {
        const char* file;
        const char* text;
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
        // The test names this directory but does not create it, so finding it later would mean the
        // host had.
        options.dataDir = dir.path / "saves";
        try {
            game::GameHost host(options);
            ADD_FAILURE() << "bad content was accepted";
        } catch (const game::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(options.dataDir)) << "nothing may be written for a game that cannot start";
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
    EXPECT_NE(host.commands().find("ads.state"), nullptr);
    ASSERT_NE(host.fakeClock(), nullptr);
    EXPECT_EQ(host.engine().clock().utcNow(), *options.fakeClockStart);
}

}  // namespace
