#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/prefs.hpp"
#include "stunts/medal_rules.hpp"

namespace game {

// The author time of every arena and timed level: the autopilot's run of it, kept in
// data/ghosts/ by tools/make-author-runs, which writes the index data/ghosts/authors.json
// beside the run files. Keyed like the bests: mode 1..5 and level, or kTimedMode and level.
struct AuthorTimes {
    struct Entry {
        int mode = 0;
        int level = 0;
        std::string file;      // the run file's name in the same folder
        int centiseconds = 0;  // its finish time
    };
    std::vector<Entry> entries;

    const Entry* find(int mode, int level) const;
    std::optional<int> of(int mode, int level) const;

    // Throws ContentError naming the file and the field. A folder without an index has no
    // author times (no medals are given); an index that does not read is an error.
    static AuthorTimes read(const std::filesystem::path& file, const nlohmann::json& doc);
    static AuthorTimes load(const std::filesystem::path& file);
};

// contentDir/ghosts/authors.json.
std::filesystem::path authorTimesFile(const std::filesystem::path& contentDir);

// What the medals need: the rule and the author times. Provided on the engine by the game
// host (`engine.service<MedalBook>()`); absent in tests that give no medals.
struct MedalBook {
    MedalRules rules;
    AuthorTimes authors;

    // The medal a finish of `cs` earns on a level; None when the level has no author time.
    Medal medalFor(int mode, int level, int cs) const;

    static MedalBook load(const std::filesystem::path& contentDir);
};

// Saved keys of the medals and the best run's splits, beside the bests' own
// ("Medal" / "BestSplits" + mode + "_" + level).
namespace medal_keys {
std::string medal(int mode, int level);   // int: 0 none, 1 bronze, 2 silver, 3 gold
std::string splits(int mode, int level);  // text: the best run's checkpoint times, "1234,2456"
}  // namespace medal_keys

Medal readMedal(sc::Prefs& prefs, int mode, int level);
// Keeps `medal` when it is better than the stored one; whether it did. Call inside the
// transaction of the level's end.
bool saveMedal(sc::Prefs& prefs, int mode, int level, Medal medal);

struct MedalCounts {
    int gold = 0, silver = 0, bronze = 0;
    int total() const { return gold + silver + bronze; }
};
// The medals held over every arena level (modes 1..5, levels 1..15) and timed level (1..20).
MedalCounts countMedals(sc::Prefs& prefs);
// "G 3  S 5  B 2".
std::string medalCountsText(const MedalCounts& counts);

// The checkpoint times of a run in hundredths, as the splits key keeps them.
std::string splitsText(const std::vector<int>& splits);
// Reads a splits key's text; an unreadable one reads as none.
std::vector<int> parseSplits(const std::string& text);

// What the results panel says of the medal: "GOLD MEDAL", "SILVER MEDAL  0.42 TO GOLD",
// "NO MEDAL  1.20 TO BRONZE"; "" without an author time.
std::string medalResultText(const MedalRules& rules, int runCs, std::optional<int> authorCs);
// "-0.35" ahead, "+0.35" behind (hundredths shown as seconds).
std::string signedSeconds(int deltaCs);

}  // namespace game
