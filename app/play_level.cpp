/*
 * Plays one level file headless by the autopilot and turns the outcome into a line of text and an
 * exit status. The file is checked before the game starts, the workshop is told what to play, and
 * frames then run until a drive has a result or the time is up.
 */
#include "play_level.hpp"

#include <chrono>
#include <ostream>

#include "editor/level_workshop.hpp"
#include "editor/play_session.hpp"
#include "editor/playable_level.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "visible_text.hpp"

namespace app {

bool runUntilDriveEnds(game::GameHost& host, double maxSeconds) {
    sc::Engine& engine = host.engine();
    // Measured on the unscaled clock from now: called at 5 s with a limit of 700, the loop stops
    // at 705.
    const double until = engine.time().unscaledTime() + maxSeconds;
    while (engine.time().unscaledTime() < until) {
        engine.frame();
        // Searched again after each frame, so a drive created while the loop runs is found.
        auto drives = engine.findAll<game::TestDrive>();
        for (game::TestDrive* d : drives)
            if (d->result()) return true;
    }
    return false;
}

int playLevelHeadless(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    // The options keep this object's address, so it is declared before the host and destroyed
    // after it.
    sc::MemoryPrefs prefs;
    game::GameOptions options;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{};
    options.culture = "C";
    options.recordRuns = false;
    options.keepRuns = false;
    options.startScene = game::workshop_scenes::kPlay;
    // The level's own folder holds nothing of the player's: a temporary data folder keeps
    // this run from touching theirs.
    options.dataDir = std::filesystem::temp_directory_path() / "stuntcar-play-level";
    game::GameHost host(std::move(options));
    game::LevelWorkshop& workshop = *host.engine().service<game::LevelWorkshop>();
    try {
        // Called for its error alone; the level it reads is dropped.
        game::readPlayableLevel(file, workshop.carCount());
    } catch (const game::LevelFileError& e) {
        err << "stuntcar: cannot play " << visibleText(e.what()) << '\n';
        return 2;
    }
    // These are set before start(), so that the play scene finds them.
    workshop.playFile = std::filesystem::absolute(file);
    workshop.playByAutopilot = true;
    workshop.backScene.clear();
    host.start();
    if (!runUntilDriveEnds(host, kPlayLevelGiveUpSeconds)) {
        out << "not finished: the drive did not end\n";
        return 1;
    }
    const game::DriveResult& result = *host.engine().findAll<game::TestDrive>().front()->result();
    if (result.finished) {
        out << "finished in " << game::driveTimeText(result.time) << '\n';
        return 0;
    }
    out << "not finished: " << result.ending << '\n';
    return 1;
}

}  // namespace app
