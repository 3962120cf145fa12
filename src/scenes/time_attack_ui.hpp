#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/screen_parts.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"
#include "replay/ghost_track.hpp"

namespace game {

class StuntMeter;
class TimeAttackHud;

// The completion panel's results strip ("Results" in the level's panels file), under its
// box and clear of its own texts and buttons: the run's time with its difference to the
// best and the stars, and the medal with the time to the next one.
struct ResultsLines {
    sc::Text* time = nullptr;
    sc::Text* medal = nullptr;
};
ResultsLines resultsLines(const ScreenParts& completePanel);
// Points a car's stunt meter at the strip's lines, and names its car for the board.
void wireResults(StuntMeter& meter, const ResultsLines& lines);

// The level's board of its ten fastest runs: the completion panel's "Board" column gets a
// line per place from the `screen` file's "BoardPlace" template (the first where the
// template puts it, each next one its height lower), and "WatchBestButton" under it plays
// the best run. `level` gives the level the bests count and `run` the level the run was
// driven on, when the panel comes up.
void wireBoardColumn(sc::Engine& e, const ScreenParts& completePanel, const std::string& screen,
                     std::function<std::pair<int, int>()> level, std::function<std::optional<RunKey>()> run);

// The time-attack lines of a level's HUD, a "TimeAttack" group of its HUD file: the split
// line in the middle of the screen, and where the file has them (an arena) the run's time,
// the stars and the speed.
TimeAttackHud& wireTimeAttackHud(sc::Object& group, const std::filesystem::path& file);

// The stars a level object holds (objects tagged "star" anywhere under it).
int starsUnder(const sc::Object* level);

}  // namespace game
