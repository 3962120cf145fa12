#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/medal_times_stand_in.hpp"
#include "platform/math.hpp"
#include "scenes/track_pieces.hpp"

// A level a player made: one JSON file holding one level written out piece by piece as
// the levels of data/levels/ are, with what a level of a mode file takes from its mode
// (the rules it is played by, the car, the sky) and the author's own best run. The format
// is written out in docs/levels.md.
namespace game {

// Arena rules (stars, boxes, a finish with no clock) or a timed level (against levelTime).
enum class LevelKind { Arena, Timed };

// The author's run: the time of a finished test drive from the start line, the medal
// times that follow from it, and the path the car took (a ghost to race).
struct AuthorRun {
    float time = 0;  // seconds of game time from the start to the finish line
    MedalTimes medals;
    int car = 0;
    // Car positions every kPathEveryTicks physics ticks from the start.
    static constexpr int kPathEveryTicks = 25;
    std::vector<sc::Vec3> path;
    bool operator==(const AuthorRun&) const = default;
};

struct UserLevel {
    std::string name = "New Level";
    LevelKind kind = LevelKind::Arena;
    int car = 0;                // 0-based index into the car roster
    std::string sky = "Day";    // one of levelSkyNames()
    float levelTime = 0;        // seconds allowed; a timed level needs one (10 .. 600)
    float spawnAt = 8;          // metres along the first piece
    float spawnOffset = 0;      // metres right of its centre line
    float cruiseSpeed = 22;     // the route's speed on straight road, m/s
    float cornerGrip = 5;       // m/s², lateral acceleration the route allows in bends
    std::vector<PieceDef> pieces;
    std::optional<AuthorRun> author;

    bool operator==(const UserLevel&) const = default;
    LayoutOptions layoutOptions() const;
};

// The start every new level gets: a straight run-up and a finish.
UserLevel starterLevel();

// The skies a level may pick (the arena scenes' own, by name).
const std::vector<std::string>& levelSkyNames();

// Limits that keep a hostile file from costing more than a level ever needs.
inline constexpr size_t kMaxLevelFileBytes = 1 << 20;
inline constexpr size_t kMaxLevelPieces = 400;
inline constexpr size_t kMaxPropsPerPiece = 64;
inline constexpr size_t kMaxLevelNameLength = 40;
inline constexpr size_t kMaxAuthorPathPoints = 20000;

// A level file that cannot be used: the file, the line (0 when the whole file is meant),
// the field ("pieces[3].length", empty for the file) and what was expected.
class LevelFileError : public std::runtime_error {
public:
    LevelFileError(std::string file, int line, std::string field, std::string problem);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& field() const { return field_; }
    const std::string& problem() const { return problem_; }

private:
    std::string file_;
    int line_;
    std::string field_;
    std::string problem_;
};

// Reads a level from the text of a file; `fileLabel` names it in errors. `carCount` is
// the size of the car roster. Throws LevelFileError.
UserLevel parseUserLevel(std::string_view text, const std::string& fileLabel, int carCount);
// Reads and checks the file (at most kMaxLevelFileBytes). Throws LevelFileError.
UserLevel readUserLevel(const std::filesystem::path& file, int carCount);
// The level as the file's text, one piece a line; parseUserLevel reads it back equal.
std::string userLevelText(const UserLevel& level);

// Whether `name` may be a level's display name: 1 to kMaxLevelNameLength printable
// characters, no control characters; empty when it may, else what is wrong.
std::string levelNameProblem(std::string_view name);

}  // namespace game
