/*
 * Connects run results, the best-runs board and the time-attack HUD to widgets that screen files
 * have already laid out. Components receive plain pointers to those widgets, and callbacks supply
 * the level and run later, when they are asked for.
 */
#include "scenes/time_attack_ui.hpp"

#include "core/screen_library.hpp"
#include "replay/watch_best.hpp"
#include "stunts/level_board.hpp"
#include "stunts/stunt_meter.hpp"
#include "stunts/time_attack_hud.hpp"

namespace game {

ResultsLines resultsLines(const ScreenParts& completePanel) {
    return ResultsLines{&completePanel.get<sc::Text>("Results/TimeLine"), &completePanel.get<sc::Text>("Results/MedalLine")};
}

void wireResults(StuntMeter& meter, const ResultsLines& lines) {
    meter.timeLine = lines.time;
    meter.medalLine = lines.medal;
    // The builders name cars "Car<index>_<name>".
    const std::string& object = meter.object().name();
    // Cuts at the first underscore only: "Car2_Red_Fox" gives "Red_Fox", and a name without one is
    // used whole.
    const size_t mark = object.find('_');
    meter.carName = mark == std::string::npos ? object : object.substr(mark + 1);
}

void wireBoardColumn(sc::Engine& e, const ScreenParts& completePanel, const std::string& screen,
                     std::function<std::pair<int, int>()> level, std::function<std::optional<RunKey>()> run) {
    auto& watch = completePanel.root().add<WatchBest>();
    watch.level = std::move(run);
    sc::Button& button = completePanel.get<sc::Button>("WatchBestButton");
    WatchBest* w = &watch;
    // The listener captures the component's pointer, so the button must not be pressed after that
    // component is gone.
    button.addListener("WatchBest.watchNow", [w] { w->watchNow(); });
    watch.button = &button;

    sc::Object& column = completePanel.object("Board");
    auto& board = column.add<LevelBoardDisplay>();
    board.level = std::move(level);
    ScreenLibrary& library = screens(e);
    for (size_t i = 0; i < kBoardSize; ++i) {
        sc::Object& line = library.buildTemplate(e, screen, "BoardPlace", &column, {}, "Place" + std::to_string(i + 1));
        sc::Text* text = line.get<sc::Text>();
        // Throws partway through if the template is unsuitable; the watch component and any
        // earlier lines are already in place by then.
        if (!text || !line.rect) throw ContentError(library.fileOf(screen), "templates.BoardPlace", "a board line needs a rect and a text");
        // The offset adds to the template's own y: with a height of 30, the third line (i = 2)
        // moves by 60.
        line.rect->y += float(i) * line.rect->height;
        board.lines.push_back(text);
    }
}

TimeAttackHud& wireTimeAttackHud(sc::Object& group, const std::filesystem::path& file) {
    const ScreenParts parts(group, file);
    auto& show = group.add<TimeAttackHud>();
    // The timed levels have a clock and a speed of their own: their file has the split only.
    auto optional = [&parts](const char* name) -> sc::Text* {
        // A missing object or one without a text yields null, which leaves that HUD line unset,
        // whereas the split is fetched as a required part.
        sc::Object* o = parts.find(name);
        return o ? o->get<sc::Text>() : nullptr;
    };
    show.timeText = optional("RunTime");
    show.starsText = optional("Stars");
    show.speedText = optional("Speed");
    show.splitText = &parts.get<sc::Text>("Split");
    return show;
}

int starsUnder(const sc::Object* level) {
    if (!level) return 0;
    // The object itself counts as well as its descendants, so a star with two star children gives
    // 3.
    int n = level->compareTag("star") ? 1 : 0;
    for (const sc::Object* child : level->children()) n += starsUnder(child);
    return n;
}

}  // namespace game
