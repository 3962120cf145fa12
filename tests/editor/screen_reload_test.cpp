// Screen files saved again while the game runs: the screen on show takes the edit at the
// end of the frame, and what the game set since (a dialogue it opened) stays; a bad file
// keeps the screen as it was and the toast names the file, the line and the field.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/screen_library.hpp"
#include "editor/level_file_watch.hpp"
#include "editor/level_workshop.hpp"
#include "editor/screen_files_watch.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/ui.hpp"
#include "prefs/temp_dir.hpp"
#include "host/game_host.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::TempDir;

const char* const kDialog = "ConsentCanvas/ConsentDialog";
const char* const kAcceptLabel = "ConsentCanvas/ConsentDialog/AcceptButton/Label";
const char* const kWindow = "ConsentCanvas/ConsentDialog/Window";

// A game on a copy of the content, on its first screen (the consent question), with its
// screen files watched as the window game watches them.
struct WatchedGame {
    TempDir content;
    TempDir data;
    sc::MemoryPrefs prefs;
    std::unique_ptr<game::GameHost> host;

    WatchedGame() {
        fs::copy(STUNTCAR_DATA_DIR, content.path(), fs::copy_options::recursive);
        game::GameOptions o;
        o.contentDir = content.path();
        o.dataDir = data.path();
        o.prefsOverride = &prefs;
        o.fakeClockStart = sc::SystemTime{std::chrono::seconds{1718463845}};
        o.culture = "en-US";
        host = std::make_unique<game::GameHost>(std::move(o));
        game::watchScreenFiles(engine(), engine().service<game::LevelWorkshop>()->files(), game::screens(engine()));
        host->start();
        engine().runFrames(3);
    }
    sc::Engine& engine() { return host->engine(); }
    fs::path file() const { return content.path() / "screens" / "consent.json"; }
    std::string text(const char* path) { return engine().find(path)->get<sc::Text>()->text; }
    std::string lastToast() {
        const auto& shown = engine().toast().shown();
        return shown.empty() ? "" : shown.back().text;
    }
    // Replaces the first `from` of the file with `to`, saved by writing a new file and
    // renaming it over the old one, as many text editors do.
    void edit(const std::string& from, const std::string& to) {
        std::string text = sc::test::readFile(file());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        const fs::path temp = file().parent_path() / ".consent.json.new";
        sc::test::writeFile(temp, text);
        fs::rename(temp, file());
        engine().frame();
    }
};

TEST(ScreenHotReload, ASavedScreenFileChangesTheScreenOnShowAndKeepsWhatTheGameSet) {
    WatchedGame g;
    ASSERT_TRUE(g.engine().find(kDialog)->activeInHierarchy()) << "a first run asks for consent";
    ASSERT_EQ(g.text(kAcceptLabel), "Accept");

    g.edit("\"text\": \"Accept\"", "\"text\": \"Agree\"");
    EXPECT_EQ(g.text(kAcceptLabel), "Agree");
    EXPECT_NE(g.lastToast().find("Reloaded consent.json"), std::string::npos) << g.lastToast();
    EXPECT_TRUE(g.engine().find(kDialog)->activeInHierarchy()) << "the file hides the dialogue; the game had opened it";

    g.edit("\"rect\": [-340, -220, 680, 440]", "\"rect\": [-360, -230, 720, 460]");
    const sc::UiRect r = *g.engine().find(kWindow)->rect;
    EXPECT_FLOAT_EQ(r.x, -360);
    EXPECT_FLOAT_EQ(r.width, 720);
    EXPECT_FLOAT_EQ(r.height, 460);
    EXPECT_FLOAT_EQ(r.anchorX, 0.5f);
    EXPECT_EQ(g.text(kAcceptLabel), "Agree") << "an edit elsewhere leaves the label as it was";
}

TEST(ScreenHotReload, ABadScreenFileKeepsTheScreenAndNamesFileLineAndField) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* field;  // the field the toast names; empty for a file that is not JSON
    };
    const Case cases[] = {
        {"a rect of three numbers", "\"rect\": [-340, -220, 680, 440]", "\"rect\": [-340, -220, 680]",
         "screen.children[0].children[0].rect"},
        {"a size that is a text", "\"size\": 40", "\"size\": \"big\"", "screen.children[0].children[1].text.size"},
        {"a field no node has", "\"name\": \"Title\",", "\"name\": \"Title\", \"colour\": 1,",
         "screen.children[0].children[1].colour"},
        {"a file cut short", "\"name\": \"Message\",", "\"name\": \"Message\",,", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedGame g;
        g.edit(c.from, c.to);
        EXPECT_EQ(g.text(kAcceptLabel), "Accept");
        EXPECT_FLOAT_EQ(g.engine().find(kWindow)->rect->width, 680);
        const std::string toast = g.lastToast();
        EXPECT_EQ(toast.rfind("Screen file not reloaded: " + g.file().string() + ":", 0), 0u) << toast;
        const size_t line = toast.find(':', std::string("Screen file not reloaded: ").size() + g.file().string().size());
        ASSERT_NE(line, std::string::npos) << toast;
        EXPECT_GT(std::stoi(toast.substr(line + 1)), 1) << "the line of the fault: " << toast;
        if (*c.field) EXPECT_NE(toast.find(std::string(": ") + c.field + ": "), std::string::npos) << toast;

        // Mended, the file is taken again.
        g.edit(c.to, c.from);
        g.edit("\"text\": \"Accept\"", "\"text\": \"Agree\"");
        EXPECT_EQ(g.text(kAcceptLabel), "Agree");
    }
}

}  // namespace
