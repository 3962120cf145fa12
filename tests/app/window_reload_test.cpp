// The window game on a copy of the content under a virtual X display: a screen file saved
// while it runs changes the screen on show by the next frame, read back through the
// automation interface; a bad save keeps the screen and the toast on screen names the
// file, the line and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "live_process.hpp"
#include "prefs/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kXvfbRun = "/usr/bin/xvfb-run";

// Replaces the first `from` in `file` with `to`, as a text editor saves: a new file renamed
// over the old one.
void save(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = sc::test::readFile(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    const fs::path temp = file.parent_path() / ("." + file.filename().string() + ".new");
    sc::test::writeFile(temp, text);
    fs::rename(temp, file);
}

TEST(WindowHotReload, AScreenFileSavedInARunningWindowChangesTheScreenByTheNextFrame) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << kXvfbRun << " is not installed (package xvfb)";
    sc::test::TempDir content, data;
    fs::copy(STUNTCAR_DATA_DIR, content.path(), fs::copy_options::recursive);
    const fs::path file = content.path() / "screens" / "consent.json";
    // The GL driver's own allocations outlive the process's exit; the game's code is
    // leak-checked by every other test.
    sc::test::LiveProcess game(
        kXvfbRun,
        {"-a", "-s", "-screen 0 1280x720x24", STUNTCAR_EXE, "--automation", "--data-dir", data.path().string(),
         "--seed", "3"},
        {{"ASAN_OPTIONS", "detect_leaks=0"}, {"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"},
         {"STUNTCAR_CONTENT_DIR", content.path().string()}});
    auto ask = [&](const std::string& line) {
        const std::string reply = game.request(line);
        EXPECT_FALSE(reply.empty()) << line << "\n" << game.errors();
        return reply.empty() ? json::object() : json::parse(reply);
    };
    const std::string label = R"({"cmd":"find","path":"ConsentCanvas/ConsentDialog/AcceptButton/Label"})";
    const std::string window = R"({"cmd":"find","path":"ConsentCanvas/ConsentDialog/Window"})";
    const std::string oneFrame = R"({"cmd":"frames","n":1})";

    json r = ask(R"({"cmd":"wait","path":"ConsentCanvas/ConsentDialog/AcceptButton","clickable":true,"seconds":10})");
    ASSERT_TRUE(r.value("met", false)) << r.dump();
    ASSERT_EQ(ask(label)["text"]["text"], "Accept");

    save(file, "\"text\": \"Accept\"", "\"text\": \"Yes, fine\"");
    save(file, "\"rect\": [-340, -220, 680, 440]", "\"rect\": [-340, -220, 700, 440]");
    ask(oneFrame);
    EXPECT_EQ(ask(label)["text"]["text"], "Yes, fine");
    EXPECT_EQ(ask(window)["rect"]["width"], 700.0);
    r = ask(R"({"cmd":"device"})");
    EXPECT_EQ(r["toastVisible"], "Reloaded consent.json") << r.dump();

    save(file, "\"size\": 40", "\"size\": -40");
    ask(oneFrame);
    EXPECT_EQ(ask(label)["text"]["text"], "Yes, fine") << "a bad file keeps the screen";
    r = ask(R"({"cmd":"device"})");
    const std::string toast = r.value("toastVisible", "");
    EXPECT_EQ(toast.rfind("Screen file not reloaded: " + file.string() + ":", 0), 0u) << toast;
    EXPECT_NE(toast.find(": screen.children[0].children[1].text.size: "), std::string::npos) << toast;

    ask(R"({"cmd":"quit"})");
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(30))) << game.errors();
    EXPECT_EQ(game.exitCode(), 0) << game.errors();
    EXPECT_NE(game.errors().find("screen file not reloaded: " + file.string()), std::string::npos) << game.errors();
}

}  // namespace
