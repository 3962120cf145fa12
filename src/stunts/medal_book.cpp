/*
 * Ties run times to medals. An index file supplies the author's time for a level, the medal rules
 * turn a run and that time into a medal, and the best medal per level is kept in the saved
 * settings under a key made from mode and level. The rest turns medal counts, split times and time
 * gaps into text, and reads split times back.
 */
#include "stunts/medal_book.hpp"

#include <charconv>
#include <cstdlib>

#include "core/json_content.hpp"
#include "stunts/personal_bests.hpp"

namespace game {

namespace {

constexpr int kArenaModes = 5, kArenaLevels = 15, kTimedLevels = 20;
// An hour: far beyond any level's run, so a damaged index cannot ask for odd medals.
constexpr int kMaxCentiseconds = 360'000;

std::string key(const char* stem, int mode, int level) {
    return stem + std::to_string(mode) + "_" + std::to_string(level);
}

}  // namespace

// The pointer goes into `entries`, so adding an entry may leave it dangling.
const AuthorTimes::Entry* AuthorTimes::find(int mode, int level) const {
    for (const Entry& e : entries)
        if (e.mode == mode && e.level == level) return &e;
    return nullptr;
}

std::optional<int> AuthorTimes::of(int mode, int level) const {
    const Entry* e = find(mode, level);
    return e ? std::optional<int>(e->centiseconds) : std::nullopt;
}

// The mode is read before the level because it decides how many levels are allowed. Each entry is
// checked against those already taken in before it is added itself.
AuthorTimes AuthorTimes::read(const std::filesystem::path& file, const nlohmann::json& doc) {
    JsonReader root(file, doc, "");
    JsonReader runs = root.at("runs");
    AuthorTimes out;
    for (size_t i = 0; i < runs.size(); ++i) {
        JsonReader r = runs.at(i);
        Entry e;
        e.mode = r.integer("mode", 0, kArenaModes);
        e.level = r.integer("level", 1, e.mode == kTimedMode ? kTimedLevels : kArenaLevels);
        e.file = r.string("file");
        // A bare file name: the index never points outside its own folder.
        if (e.file.empty() || e.file.find('/') != std::string::npos || e.file.find('\\') != std::string::npos ||
            e.file.front() == '.')
            r.fail("file", "expected the name of a run file in the same folder, got '" + e.file + "'");
        e.centiseconds = r.integer("centiseconds", 1, kMaxCentiseconds);
        if (out.find(e.mode, e.level)) r.fail("level", "expected each level once; it is listed twice");
        out.entries.push_back(std::move(e));
    }
    return out;
}

// A file that is absent, or whose presence cannot be determined, gives an empty table, and
// medalFor then answers None for every level. A file that exists has to pass the checks in read.
AuthorTimes AuthorTimes::load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    return read(file, JsonReader::parseFile(file));
}

std::filesystem::path authorTimesFile(const std::filesystem::path& contentDir) {
    return contentDir / "ghosts" / "authors.json";
}

Medal MedalBook::medalFor(int mode, int level, int cs) const {
    const std::optional<int> author = authors.of(mode, level);
    return author ? rules.medalFor(cs, *author) : Medal::None;
}

MedalBook MedalBook::load(const std::filesystem::path& contentDir) {
    return {MedalRules::load(medalRulesFile(contentDir)), AuthorTimes::load(authorTimesFile(contentDir))};
}

namespace medal_keys {
std::string medal(int mode, int level) { return key("Medal", mode, level); }
std::string splits(int mode, int level) { return key("BestSplits", mode, level); }
}  // namespace medal_keys

// A stored number outside 1 to 3 counts as no medal, which keeps the cast within the known medals.
Medal readMedal(sc::Prefs& prefs, int mode, int level) {
    const int v = prefs.getInt(medal_keys::medal(mode, level));
    return v >= 1 && v <= 3 ? static_cast<Medal>(v) : Medal::None;
}

// A medal can only go up: with 2 stored, saving 1 or 2 returns false and writes nothing, while 3
// replaces it. The comparison relies on better medals having higher numbers.
bool saveMedal(sc::Prefs& prefs, int mode, int level, Medal medal) {
    if (static_cast<int>(medal) <= static_cast<int>(readMedal(prefs, mode, level))) return false;
    prefs.setInt(medal_keys::medal(mode, level), static_cast<int>(medal));
    return true;
}

// Gathers the keys of all 5 × 15 arena levels and 20 timed ones, 95 in total, and looks them up in
// one call. Absent values, values of another type and numbers outside 1 to 3 add to no count.
MedalCounts countMedals(sc::Prefs& prefs) {
    std::vector<std::string> names;
    for (int mode = 1; mode <= kArenaModes; ++mode)
        for (int level = 1; level <= kArenaLevels; ++level) names.push_back(medal_keys::medal(mode, level));
    for (int level = 1; level <= kTimedLevels; ++level) names.push_back(medal_keys::medal(kTimedMode, level));
    MedalCounts c;
    for (const auto& value : prefs.findAll(names)) {
        const auto* n = value ? std::get_if<int32_t>(&*value) : nullptr;
        if (!n) continue;
        if (*n == 3) ++c.gold;
        if (*n == 2) ++c.silver;
        if (*n == 1) ++c.bronze;
    }
    return c;
}

std::string medalCountsText(const MedalCounts& c) {
    return "G " + std::to_string(c.gold) + "  S " + std::to_string(c.silver) + "  B " + std::to_string(c.bronze);
}

std::string splitsText(const std::vector<int>& splits) {
    std::string s;
    for (int cs : splits) s += (s.empty() ? "" : ",") + std::to_string(cs);
    return s;
}

// All or nothing: one bad part empties the result, so a caller does not get half a run. "812,1650"
// gives two splits; "812,700" fails because times may not fall, and "812," because a number must
// follow the comma. Equal neighbours pass.
std::vector<int> parseSplits(const std::string& text) {
    std::vector<int> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc{} || v <= 0 || v > kMaxCentiseconds || (!out.empty() && v < out.back())) return {};
        out.push_back(v);
        p = next;
        if (p == end) break;
        if (*p++ != ',' || p == end) return {};
    }
    return out;
}

// The sign is written separately from the absolute value, because -5 / 100 is 0 and would lose its
// minus: -5 gives "-0.05", 1234 gives "+12.34" and 0 gives "+0.00".
std::string signedSeconds(int deltaCs) {
    const int a = std::abs(deltaCs);
    const std::string hundredths = (a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
    return (deltaCs < 0 ? "-" : "+") + std::to_string(a / 100) + "." + hundredths;
}

// Empty without an author time or a positive run time. Otherwise it names the medal won and,
// unless there is none above it, the time missing to the next: a run of 2400 against a limit of
// 2345 adds "0.55", with the sign cut off.
std::string medalResultText(const MedalRules& rules, int runCs, std::optional<int> authorCs) {
    if (!authorCs || runCs <= 0) return "";
    const Medal got = rules.medalFor(runCs, *authorCs);
    std::string s = got == Medal::None ? "NO MEDAL" : medalName(got) + " MEDAL";
    if (const Medal next = MedalRules::next(got); next != Medal::None) {
        const std::string gap = signedSeconds(runCs - rules.limit(next, *authorCs)).substr(1);
        s += "  " + gap + " TO " + medalName(next);
    }
    return s;
}

}  // namespace game
