#pragma once
#include <optional>
#include <string>

#include "platform/prefs.hpp"

namespace game {

// A player's best run of one level, kept beside the game's own progress under keys of the
// stunt layer's own ("BestScore" / "BestTime" + mode + "_" + level). 0 means none yet.
struct LevelBests {
    int score = 0;        // stunt points
    int centiseconds = 0;  // start of the run to the finish line, game time
};

// The mode number the timed levels keep their bests under (the arena's modes are 1..5):
// "BestScore0_3" is timed level 3's.
inline constexpr int kTimedMode = 0;

namespace best_keys {
std::string score(int mode, int level);  // "BestScore1_3"
std::string time(int mode, int level);   // "BestTime1_3"
}  // namespace best_keys

struct NewBests {
    bool score = false;
    bool time = false;
};

LevelBests readBests(sc::Prefs& prefs, int mode, int level);
// Keeps the run's score and time where they beat the stored ones (a run that never reached
// the finish has no time). Call inside the transaction of the level's end.
NewBests saveBests(sc::Prefs& prefs, int mode, int level, int score, std::optional<float> seconds);

// "1:23.45"
std::string formatRunTime(int centiseconds);
// "BEST 1:23.45  1200 PTS", "" when there is none.
std::string bestsText(const LevelBests& bests);

}  // namespace game
