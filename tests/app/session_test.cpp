// Scripted automation sessions through the real binary. A session file (sessions/*.jsonl)
// is fed to `stuntcar --headless --automation` as it is, one request a line; a request's
// "expect" object (which the server ignores) lists fields its reply must hold. Every
// request must succeed unless its "expect" says {"ok":false}.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "prefs/temp_dir.hpp"
#include "run_process.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Whether `have` holds everything `want` lists: objects field by field (extra fields are
// fine), anything else equal. `why` names the first difference.
bool holds(const json& have, const json& want, const std::string& at, std::string& why) {
    if (want.is_object()) {
        if (!have.is_object()) {
            why = at + " is not an object";
            return false;
        }
        for (auto it = want.begin(); it != want.end(); ++it) {
            const std::string field = at.empty() ? it.key() : at + "." + it.key();
            if (!have.contains(it.key())) {
                why = field + " is missing";
                return false;
            }
            if (!holds(have[it.key()], it.value(), field, why)) return false;
        }
        return true;
    }
    if (have != want) {
        why = at + " is " + have.dump() + ", not " + want.dump();
        return false;
    }
    return true;
}

struct Session {
    std::vector<json> requests;
    std::string text;
};

Session readSession(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    Session s;
    std::ostringstream all;
    all << in.rdbuf();
    s.text = all.str();
    std::istringstream lines(s.text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        s.requests.push_back(json::parse(line));
    }
    return s;
}

const char* const kXvfbRun = "/usr/bin/xvfb-run";

// Headless, or in a window on a virtual display: the same protocol either way.
enum class Mode { Headless, Window };

// Runs a session's text through the binary on a fresh store; returns the reply lines, each
// parsed (a line that is not JSON, a blank one included, fails the test).
std::vector<json> runSession(const fs::path& file, const fs::path& dataDir, const std::string& text, Mode mode) {
    const std::vector<std::string> game = {"--automation", "--data-dir", dataDir.string(), "--clock",
                                           "2024-06-15T15:04:05Z"};
    sc::test::ProcessResult r;
    if (mode == Mode::Headless) {
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), game.begin(), game.end());
        r = sc::test::runProcess(STUNTCAR_EXE, args, text, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    } else {
        std::vector<std::string> args = {"-a", "-s", "-screen 0 1280x720x24", STUNTCAR_EXE};
        args.insert(args.end(), game.begin(), game.end());
        // The GL driver's own allocations outlive the process's exit; the game's code is
        // leak-checked by the headless runs.
        r = sc::test::runProcess(kXvfbRun, args, text,
                                 {{"ASAN_OPTIONS", "detect_leaks=0"}, {"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}});
    }
    EXPECT_EQ(r.code, 0) << file << "\n" << r.err;
    std::vector<json> replies;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        json reply = json::parse(line, nullptr, false);
        EXPECT_FALSE(reply.is_discarded()) << "reply " << replies.size() + 1 << " is not JSON: '" << line << "'";
        replies.push_back(std::move(reply));
    }
    return replies;
}

fs::path sessionFile(const std::string& name) {
    return fs::path(STUNTCAR_SOURCE_DIR) / "tests" / "app" / "sessions" / name;
}

void checkSession(const std::string& name, Mode mode = Mode::Headless) {
    const fs::path file = sessionFile(name);
    const Session session = readSession(file);
    sc::test::TempDir dir;
    const std::vector<json> replies = runSession(file, dir / "data", session.text, mode);
    ASSERT_EQ(replies.size(), session.requests.size()) << "one reply per request";
    for (size_t i = 0; i < replies.size(); ++i) {
        const json& request = session.requests[i];
        json want = request.value("expect", json::object());
        if (!want.contains("ok")) want["ok"] = true;
        std::string why;
        EXPECT_TRUE(holds(replies[i], want, "", why))
            << name << " line " << i + 1 << ": " << request.dump() << "\n  -> " << replies[i].dump() << "\n  " << why;
    }
}

TEST(Session, Mode1Level1IsPlayedToItsFinishAndPays) { checkSession("mode1_level1.jsonl"); }

// From the consent dialogue to a level's end in the window with keys alone (no pointer
// event), through the interstitials on the way, closed with Return and Escape.
TEST(Session, AWindowIsPlayedFromConsentToALevelsEndWithTheKeyboardOnly) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << kXvfbRun << " is not installed (package xvfb)";
    checkSession("keyboard_only.jsonl", Mode::Window);
}

// The same session in both modes gets the same replies, line for line and in order: every
// request one reply with its own id. Only what depends on the host differs (none of it
// here: the frames are the fixed frame time in both).
TEST(Session, EveryRequestGetsItsOwnReplyInOrderInBothModes) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << kXvfbRun << " is not installed (package xvfb)";
    const fs::path file = sessionFile("mode1_level1.jsonl");
    const Session session = readSession(file);
    // Every request numbered; many quick ones in a row, where replies ran into each other.
    std::string text;
    int id = 0;
    for (const json& request : session.requests) {
        json r = request;
        r.erase("expect");
        if (r["cmd"] == "quit") {
            for (int i = 0; i < 200; ++i) text += json{{"cmd", "scene"}, {"id", ++id}}.dump() + "\n";
        }
        r["id"] = ++id;
        text += r.dump() + "\n";
    }
    sc::test::TempDir dir;
    const std::vector<json> headless = runSession(file, dir / "headless", text, Mode::Headless);
    const std::vector<json> window = runSession(file, dir / "window", text, Mode::Window);
    ASSERT_EQ(headless.size(), size_t(id));
    ASSERT_EQ(window.size(), size_t(id)) << "one reply per request";
    for (size_t i = 0; i < window.size(); ++i) {
        EXPECT_EQ(window[i].value("id", -1), int(i + 1)) << window[i].dump();
        EXPECT_EQ(window[i], headless[i]) << "line " << i + 1;
    }
}

// The main menu's Home control, the hub, timed level 1 to its results, next, level 2.
TEST(Session, TheTimedLevelsArePlayedFromTheHubToTheNextLevel) { checkSession("timed_levels.jsonl"); }

// Day 1, the clock moved by the cool-down, day 2, moved past the deadline, day 1 again.
TEST(Session, TheDailyRewardStreakGoesOnAfterADayAndLapsesAfterTwo) { checkSession("daily_reward.jsonl"); }

// MY LEVELS' New, a level built by editor commands, driven by the autopilot, saved, and
// played from MY LEVELS.
TEST(Session, ALevelOfMyOwnIsBuiltDrivenSavedAndPlayed) { checkSession("my_level.jsonl"); }

TEST(Session, HoldsComparesOnlyWhatIsExpected) {
    std::string why;
    const json reply = {{"ok", true}, {"value", 2}, {"text", {{"text", "1600"}, {"fontSize", 28}}}};
    EXPECT_TRUE(holds(reply, {{"value", 2}, {"text", {{"text", "1600"}}}}, "", why)) << why;
    EXPECT_TRUE(holds(reply, {{"value", 2.0}}, "", why)) << "a number is a number";
    EXPECT_FALSE(holds(reply, {{"value", 3}}, "", why));
    EXPECT_EQ(why, "value is 2, not 3");
    EXPECT_FALSE(holds(reply, {{"text", {{"color", 1}}}}, "", why));
    EXPECT_EQ(why, "text.color is missing");
    EXPECT_FALSE(holds(reply, {{"value", {{"x", 1}}}}, "", why));
}

}  // namespace
