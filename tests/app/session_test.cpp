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

// Runs a session file through the binary on a fresh store; returns the replies.
std::vector<json> runSession(const fs::path& file, const fs::path& dataDir, const Session& session) {
    const sc::test::ProcessResult r = sc::test::runProcess(
        STUNTCAR_EXE, {"--headless", "--automation", "--data-dir", dataDir.string(), "--clock", "2024-06-15T15:04:05Z"},
        session.text, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.code, 0) << file << "\n" << r.err;
    std::vector<json> replies;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) replies.push_back(json::parse(line));
    return replies;
}

void checkSession(const std::string& name) {
    const fs::path file = fs::path(STUNTCAR_SOURCE_DIR) / "tests" / "app" / "sessions" / name;
    const Session session = readSession(file);
    sc::test::TempDir dir;
    const std::vector<json> replies = runSession(file, dir / "data", session);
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
