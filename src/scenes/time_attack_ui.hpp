#pragma once
#include <functional>
#include <optional>
#include <utility>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"
#include "replay/ghost_track.hpp"

namespace game {

class StuntMeter;
class TimeAttackHud;

// The completion panel's results strip, under its box and clear of its own texts and
// buttons: the run's time with its difference to the best and the stars, and the medal with
// the time to the next one. `y` is its top in the reference layout.
struct ResultsLines {
    sc::Text* time = nullptr;
    sc::Text* medal = nullptr;
};
ResultsLines buildResultsStrip(sc::Engine& e, sc::Object& completePanel, float y);
// Points a car's stunt meter at the strip's lines, and names its car for the board.
void wireResults(StuntMeter& meter, const ResultsLines& lines);

// The level's board of its ten fastest runs, a column beside the completion panel's box at
// `x`, `y`, with "WATCH BEST" under it; `level` gives the level the bests count and `run`
// the level the run was driven on, when the panel comes up.
void buildBoardColumn(sc::Engine& e, sc::Object& completePanel, float x, float y, float width,
                      std::function<std::pair<int, int>()> level, std::function<std::optional<RunKey>()> run);

// The time-attack lines of a level's HUD: the split line in the middle of the screen, and in
// an arena (`arena`) the run's time, the stars and the speed in a column at the top left,
// under the versus race's position and clear of the banner at the top centre.
TimeAttackHud& buildTimeAttackHud(sc::Engine& e, sc::Object& hud, bool arena);

// The HUD line naming an imported ghost's run, hidden until the ghost shows it; `y` is its
// top, at the left edge.
sc::Text& buildGhostNameLine(sc::Engine& e, sc::Object& hud, float y);

// The stars a level object holds (objects tagged "star" anywhere under it).
int starsUnder(const sc::Object* level);

}  // namespace game
