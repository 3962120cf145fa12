#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/prefs.hpp"
#include "platform/ui.hpp"

namespace game {

// The local board of a level: its ten fastest won runs on this machine, each with its date
// and car, kept under a key of its own ("Board" + mode + "_" + level) as text, one run a
// part: "2345,1200,2027-01-04,Rookie;…", fastest first.
struct BoardEntry {
    int centiseconds = 0;
    int score = 0;
    std::string date;  // "2027-01-04", the device's UTC date
    std::string car;   // the car's name

    bool operator==(const BoardEntry&) const = default;
};

inline constexpr size_t kBoardSize = 10;

namespace board_keys {
std::string board(int mode, int level);  // "Board1_3"
}

std::vector<BoardEntry> readBoard(sc::Prefs& prefs, int mode, int level);
// Puts a won run on the board when it is among the ten fastest (a tie goes after the runs
// already there); its place from 1, or 0 when it did not make it. Call inside the level
// end's transaction.
int saveToBoard(sc::Prefs& prefs, int mode, int level, BoardEntry entry);
// " 1  0:23.45  Rookie  2027-01-04".
std::string boardLine(size_t place, const BoardEntry& entry);

// Writes a level's board into its lines whenever it comes up (the results panel).
class LevelBoardDisplay : public sc::Behaviour {
public:
    std::vector<sc::Ref<sc::Text>> lines;  // one a place, the fastest first
    // The level the bests count (mode, level), asked each time it is shown.
    std::function<std::pair<int, int>()> level;

protected:
    void onEnabled() override;
};

}  // namespace game
