#include "scenes/time_attack_ui.hpp"

#include "frontend/ui_layout.hpp"
#include "replay/watch_best.hpp"
#include "stunts/level_board.hpp"
#include "stunts/stunt_meter.hpp"
#include "stunts/time_attack_hud.hpp"

namespace game {

using ui::at;
namespace colour = ui::colour;

ResultsLines buildResultsStrip(sc::Engine& e, sc::Object& completePanel, float y) {
    sc::Object& strip = ui::panel(e, &completePanel, "Results", at(140, y, 1000, 50), colour::dialogue);
    ResultsLines lines;
    lines.time = &ui::text(e, &strip, "TimeLine", at(16, 0, 560, 50), "", 26, sc::TextAlign::Left);
    lines.medal = &ui::text(e, &strip, "MedalLine", at(580, 0, 404, 50), "", 26, sc::TextAlign::Right, colour::gold);
    return lines;
}

void wireResults(StuntMeter& meter, const ResultsLines& lines) {
    meter.timeLine = lines.time;
    meter.medalLine = lines.medal;
    // The builders name cars "Car<index>_<name>".
    const std::string& object = meter.object().name();
    const size_t mark = object.find('_');
    meter.carName = mark == std::string::npos ? object : object.substr(mark + 1);
}

void buildBoardColumn(sc::Engine& e, sc::Object& completePanel, float x, float y, float width,
                      std::function<std::pair<int, int>()> level, std::function<std::optional<RunKey>()> run) {
    sc::Object& column = ui::panel(e, &completePanel, "Board", at(x, y, width, 330), colour::dialogue);
    auto& watch = completePanel.add<WatchBest>();
    watch.level = std::move(run);
    sc::Button& button = ui::button(e, &completePanel, "WatchBestButton", at(x, y + 340, width, 60), colour::secondary,
                                    "WATCH BEST", 26);
    WatchBest* w = &watch;
    button.addListener("WatchBest.watchNow", [w] { w->watchNow(); });
    button.object().setActive(false);
    watch.button = &button;
    ui::text(e, &column, "Title", at(0, 6, width, 34), "TOP 10", 26, sc::TextAlign::Center, colour::gold);
    auto& board = column.add<LevelBoardDisplay>();
    board.level = std::move(level);
    for (size_t i = 0; i < kBoardSize; ++i)
        board.lines.push_back(&ui::text(e, &column, "Place" + std::to_string(i + 1),
                                        at(12, 44 + float(i) * 28, width - 24, 28), "", 18, sc::TextAlign::Left));
}

TimeAttackHud& buildTimeAttackHud(sc::Engine& e, sc::Object& hud, bool arena) {
    sc::Object& group = ui::group(e, &hud, "TimeAttack", at(0, 0, ui::kReferenceWidth, ui::kReferenceHeight));
    auto& show = group.add<TimeAttackHud>();
    if (arena) {
        show.timeText = &ui::text(e, &group, "RunTime", at(30, 110, 260, 56), "0:00.00", 44, sc::TextAlign::Left);
        show.starsText = &ui::text(e, &group, "Stars", at(30, 166, 260, 40), "STARS 0", 28, sc::TextAlign::Left,
                                   colour::gold);
        show.speedText = &ui::text(e, &group, "Speed", at(30, 206, 260, 40), "0 KM/H", 28, sc::TextAlign::Left);
    }
    sc::Text& split = ui::text(e, &group, "Split", at(340, 290, 600, 56), "", 38, sc::TextAlign::Center);
    split.object().setActive(false);
    show.splitText = &split;
    return show;
}

sc::Text& buildGhostNameLine(sc::Engine& e, sc::Object& hud, float y) {
    sc::Text& line = ui::text(e, &hud, "GhostName", at(30, y, 420, 36), "", 24, sc::TextAlign::Left, {0.7f, 0.85f, 1, 1});
    line.object().setActive(false);
    return line;
}

int starsUnder(const sc::Object* level) {
    if (!level) return 0;
    int n = level->compareTag("star") ? 1 : 0;
    for (const sc::Object* child : level->children()) n += starsUnder(child);
    return n;
}

}  // namespace game
