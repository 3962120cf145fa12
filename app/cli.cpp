/*
 * Turns a parsed command line into one run of the program and its exit status. runStuntcar parses
 * the arguments, picks one command from the resulting options and maps what escapes it to a
 * status: 2 for a usage error, 1 for another exception. The commands that play the game here first
 * fill a GameOptions, build a GameHost from it, print what the host found wrong at its start, and
 * only then run it windowed, headless, under automation or on autoplay. Results go to the output
 * stream, while notices and errors go to the error stream. Where a replay, an automation session
 * or an ordinary game cannot get its window, it carries on headless.
 */
#include "cli.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>

#include "automation_server.hpp"
#include "cli_options.hpp"
#include "core/options.hpp"
#include "autoplay.hpp"
#include "editor/level_workshop.hpp"
#include "editor/playable_level.hpp"
#include "play_level.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "headless_run.hpp"
#include "prefs_command.hpp"
#include "replay/content_hash.hpp"
#include "replay/run_recorder.hpp"
#include "replay/run_store.hpp"
#include "replay_run.hpp"
#include "replay_viewer.hpp"
#include "run_transfer.hpp"
#include "scene_map.hpp"
#include "host/game_host.hpp"
#include "visible_text.hpp"
#include "core/pref_keys.hpp"
#include "window_game.hpp"

#ifndef STUNTCAR_VERSION
// Used only when the build defines no STUNTCAR_VERSION of its own; --version prints it.
#define STUNTCAR_VERSION "0.0.0"
#endif

namespace app {

namespace {

// Looks only at the environment, and a variable that is set but empty counts as no display. A true
// result does not prove that a window can open, which is why callers still handle
// WindowUnavailable.
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// With no display and nothing else asked for, the game plays itself.
bool wantsAutoplay(const CliOptions& o) {
    // An explicit --autoplay plays the campaign even where there is a display.
    if (o.autoplay) return true;
    // --headless is not in this list. On a machine without a display, --headless alone still gives
    // a campaign, while with a display it goes on to runGame and a plain headless run.
    return !hasDisplay() && !o.automation && !o.frames && !o.seconds && !o.scene && !o.replay && !o.edit && !o.playLevel;
}

// Plays a run file again: in the window to watch it, or headless to check it.
int runReplayCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
    // The run is read and then checked against the content before any window or simulation starts.
    // A failure in either step ends with status 2, which keeps it apart from status 1 for a run
    // that was simulated and did not match.
    game::RunRecord run;
    try {
        run = game::readRunFile(*o.replay);
    } catch (const game::RunFileError& e) {
        err << "stuntcar: cannot replay: " << visibleText(e.what()) << '\n';
        return 2;
    }
    const std::filesystem::path content = game::defaultContentDir();
    try {
        game::ContentHashes hashes(content);
        game::checkRunContent(run, hashes, false);
    } catch (const game::RunFileError& e) {
        err << "stuntcar: cannot replay: " << visibleText(*o.replay + ": " + e.what()) << '\n';
        return 2;
    }
    // --verify rules out the window just as --headless does, so a check runs the same way on a
    // machine with a display.
    const bool windowed = !o.headless && !o.verify && hasDisplay();
    if (windowed) {
        ReplayViewer viewer(run, content);
        sc::sdl::WindowOptions window;
        // The comma joins both assignments into one statement, so the single if guards width and
        // height together.
        if (o.windowSize) window.width = o.windowSize->first, window.height = o.windowSize->second;
        window.fullscreen = o.fullscreen;
        window.vsync = !o.noVsync;
        window.touchControls = !o.noTouchControls;
        window.quality = o.quality.value_or("");
        try {
            // A window that opens decides the exit status here. Only WindowUnavailable falls out
            // of this block to the headless check below, so the command still ends with a verdict
            // on the run.
            return runWindowedReplay(viewer, window, o.frameStats, out, err);
        } catch (const WindowUnavailable& e) {
            err << "stuntcar: " << e.what() << ": checking the replay headless\n";
        }
    } else if (!o.headless && !o.verify) {
        // Said only when the lack of a display forced the check; someone who passed --headless or
        // --verify asked for it.
        err << "stuntcar: no display: checking the replay headless\n";
    }
    // A verified run is reported on the output stream with status 0. A run that differs goes to
    // the error stream, with the program's prefix, and gives status 1.
    const ReplayVerdict verdict = verifyRun(run, content);
    (verdict.verified ? out : err) << (verdict.verified ? "" : "stuntcar: ") << verdictText(verdict) << '\n';
    return verdict.verified ? 0 : 1;
}

// The level editor, or one level of the player's, in the window; --play-level headless
// has the autopilot drive it and says how it went.
int runLevelCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
    // This path returns before the GameHost below is built. The autopilot's result is the
    // command's exit status, and the notice appears only when headless play was not asked for.
    if (o.playLevel && (o.headless || !hasDisplay())) {
        if (!o.headless) err << "stuntcar: no display: the autopilot plays the level headless\n";
        return playLevelHeadless(*o.playLevel, out, err);
    }
    // Without a display --play-level has already returned above, so only --edit gets here.
    // runStuntcar turns the exception into status 2.
    if (!hasDisplay()) throw UsageError("--edit needs a display");
    game::GameOptions options;
    if (o.dataDir) options.dataDir = *o.dataDir;
    if (o.seed) options.seed = *o.seed;
    if (o.culture) options.culture = *o.culture;
    // The scene must be chosen before the host is built, because the options are moved into it on
    // the next line. --edit wins if both are set.
    options.startScene = o.edit ? game::workshop_scenes::kEditor : game::workshop_scenes::kPlay;
    game::GameHost host(std::move(options));
    if (host.storeWarning()) err << "stuntcar: warning: " << *host.storeWarning() << '\n';
    // The workshop belongs to the host's engine and carries the file from here into the scene, so
    // its fields are filled in before runWindowed.
    game::LevelWorkshop& workshop = *host.engine().service<game::LevelWorkshop>();
    if (o.edit) {
        // A relative path is resolved against the current folder now, before the game runs.
        // Without a FILE the field stays as the workshop set it.
        if (o.editFile) workshop.editFile = std::filesystem::absolute(*o.editFile);
    } else {
        try {
            // The level that is read is thrown away: the call is here for its exceptions, so that
            // an unusable file ends with a message and status 2 before a window opens. It needs
            // the car count from the workshop, hence its place after the host.
            game::readPlayableLevel(*o.playLevel, workshop.carCount());
        } catch (const game::LevelFileError& e) {
            err << "stuntcar: cannot play " << visibleText(e.what()) << '\n';
            return 2;
        }
        workshop.playFile = std::filesystem::absolute(*o.playLevel);
        // Leaving the level leaves the game, which was started for it.
        workshop.backScene.clear();
    }
    sc::sdl::WindowOptions window;
    if (o.windowSize) window.width = o.windowSize->first, window.height = o.windowSize->second;
    window.fullscreen = o.fullscreen;
    window.vsync = !o.noVsync;
    window.touchControls = !o.noTouchControls;
    return runWindowed(host, window, o.frameStats, out, err);
}

// Prepares a host for a campaign, lets runAutoplay play it and turns the summary into an exit
// status. Lost levels do not count as failure: the status is 1 only when the campaign got stuck or
// a save failed.
int runAutoplayCommand(const CliOptions& o, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    if (!o.headless) {
        err << (hasDisplay() ? "stuntcar: --autoplay plays headless\n"
                             : "stuntcar: no display: the game plays itself (--autoplay)\n");
    }
    game::GameOptions options;
    // A campaign from the consent dialog on needs fresh saved settings: without --data-dir it
    // plays on an in-memory store and leaves the player's own progress alone.
    sc::MemoryPrefs freshPrefs;
    // The host is given a pointer to freshPrefs, so that store has to outlive it. Being declared
    // before the host, it is destroyed after it.
    if (o.dataDir)
        options.dataDir = *o.dataDir;
    else
        options.prefsOverride = &freshPrefs;
    // An unset seed or culture leaves the default of GameOptions in place.
    if (o.seed) options.seed = *o.seed;
    if (o.culture) options.culture = *o.culture;
    options.adsCapSeconds = o.adsCap;
    // The campaign's runs become ghosts only when asked: they go to the data folder even
    // when the saved settings are in memory.
    options.keepRuns = o.saveGhosts;
    // The device clock stands still, so a seed replays the same campaign.
    options.fakeClockStart = o.clock ? *o.clock : std::chrono::system_clock::now();
    options.watchLevelFiles = false;

    // The options are moved from here on and must not be read again; later steps use the command
    // line's options instead.
    game::GameHost host(std::move(options));
    if (host.storeWarning()) err << "stuntcar: warning: " << *host.storeWarning() << '\n';
    // What the start itself found wrong in the saved settings (an option out of range).
    for (const sc::LogLine& line : host.engine().log().since(0))
        if (line.level == sc::LogLevel::Warning) err << "stuntcar: warning: " << line.text << '\n';
    // The callback below adds to this counter through a reference while the campaign plays, and
    // the ghosts line prints it afterwards.
    int ghostsKept = 0;
    // Needs both a store and a recorder; with either missing the count stays 0. The callback has
    // to be in place before runAutoplay, or the first finished runs would not be offered. What
    // offer returns is added up, so a run the store turns down does not count as kept.
    if (game::RunStore* store = host.runStore(); store && host.runRecorder())
        host.runRecorder()->onFinished = [store, &ghostsKept](const game::RunRecord& run) { ghostsKept += store->offer(run); };
    AutoplayOptions play;
    play.levels = o.levels;
    play.progress = &err;
    // On a terminal one bar is redrawn in place; when the error stream goes to a file or pipe,
    // each level run gets a plain line instead.
    play.progressInPlace = errIsTerminal;
    const AutoplaySummary summary = runAutoplay(host, play);
    // Printed before the checks for failure, so a campaign that got stuck or could not save still
    // shows how far it came.
    printAutoplaySummary(summary, out);
    if (host.runStore())
        out << "ghosts: " << ghostsKept << (ghostsKept == 1 ? " run" : " runs") << " kept in "
            << host.runStore()->folder().string() << '\n';
    if (summary.stuck) {
        err << "stuntcar: autoplay is stuck: " << summary.ending << '\n';
        return 1;
    }
    // A campaign that played to its end still fails if its progress did not reach the store. Being
    // stuck is tested first, so with both problems only that message is printed.
    if (host.saveFailures() > 0) {
        err << "stuntcar: " << host.saveFailures() << " game write(s) could not be saved; the first: "
            << host.firstSaveFailure().value_or("?") << '\n';
        return 1;
    }
    return 0;
}

// Names the scenes without opening the saved settings, so a bad --scene writes nothing.
std::vector<std::string> registeredScenes() {
    // The probe host gets a store in memory, a fixed clock and a fixed culture, so it depends on
    // neither the player's settings nor the machine's locale and time. It is never started: only
    // its list of scenes is read.
    sc::MemoryPrefs prefs;
    game::GameOptions options;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{};
    options.culture = "C";
    game::GameHost probe(std::move(options));
    std::vector<std::string> names;
    // Names are gathered in index order, which is also the order in which the message for an
    // unknown scene lists them.
    for (int i = 0; i < probe.engine().scenes().count(); ++i) names.push_back(probe.engine().scenes().nameOf(i));
    return names;
}

// A --scene that names no scene is refused before the saved settings are opened.
void checkSceneName(const CliOptions& o) {
    // Without --scene no probe host is built, so an ordinary start does not pay for a second host.
    if (!o.scene) return;
    const std::vector<std::string> names = registeredScenes();
    if (std::find(names.begin(), names.end(), *o.scene) != names.end()) return;
    std::string list;
    // The separator goes in front of each name but the first: with names A, B and C the list grows
    // from "A" to "A, B" to "A, B, C".
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    throw UsageError("unknown scene '" + *o.scene + "' (scenes: " + list + ")");
}

// Copies over only what the command line gave; a missing data folder, seed, culture or scene keeps
// the default of GameOptions. runAutoplayCommand fills its own options and does not come through
// here.
game::GameOptions gameOptionsOf(const CliOptions& o) {
    game::GameOptions options;
    if (o.dataDir) options.dataDir = *o.dataDir;
    if (o.seed) options.seed = *o.seed;
    if (o.culture) options.culture = *o.culture;
    if (o.scene) options.startScene = *o.scene;
    options.developer = o.developer;
    options.adsCapSeconds = o.adsCap;
    // An automation session owns its clock: it stands still unless clock.set moves it.
    if (o.clock)
        options.fakeClockStart = *o.clock;
    else if (o.automation)
        options.fakeClockStart = std::chrono::system_clock::now();
    return options;
}

// What the start itself found wrong in the saved settings (a damaged store moved aside, an
// option out of range), told before the game runs.
void reportStartWarnings(game::GameHost& host, std::ostream& err) {
    if (host.storeWarning()) err << "stuntcar: warning: " << *host.storeWarning() << '\n';
    // Reads the log from its beginning, which at this point holds what building the host logged.
    // runGame calls this before runAutomation installs its sink.
    for (const sc::LogLine& line : host.engine().log().since(0))
        if (line.level == sc::LogLevel::Warning) err << "stuntcar: warning: " << line.text << '\n';
}

// Holds only what the command line says. For an ordinary windowed game applySavedWindow then lays
// the player's saved values over it.
sc::sdl::WindowOptions windowOptionsOf(const CliOptions& o) {
    sc::sdl::WindowOptions window;
    if (o.windowSize) window.width = o.windowSize->first, window.height = o.windowSize->second;
    window.fullscreen = o.fullscreen;
    window.vsync = !o.noVsync;
    window.touchControls = !o.noTouchControls;
    window.quality = o.quality.value_or("");
    return window;
}

// An automation session: in the window when there is one (and it opens), else headless.
// The game's warnings and errors go to `err` while it runs.
int runAutomation(game::GameHost& host, const sc::sdl::WindowOptions& window, bool windowed, bool frameStats,
                  std::istream& in, std::ostream& out, std::ostream& err) {
    // The sink keeps a reference to the error stream and the host outlives this call, so both
    // normal ways out take the sink off again. Info lines are dropped.
    host.engine().log().setSink([&err](const sc::LogLine& line) {
        if (line.level != sc::LogLevel::Info) err << "stuntcar: " << sc::toString(line.level) << ": " << line.text << '\n';
    });
    if (windowed) {
        int status = 0;
        try {
            status = runWindowedAutomation(host, window, frameStats, in, out, err);
        } catch (const WindowUnavailable& e) {
            err << "stuntcar: " << e.what() << ": running headless\n";
            // Clearing the flag skips the early return below, so the session goes on with the
            // headless server. The sink stays on for it.
            windowed = false;
        }
        if (windowed) {
            host.engine().log().setSink(nullptr);
            return status;
        }
    }
    // The headless server works on a host that is already started, so the start comes before
    // serve.
    host.start();
    AutomationServer server(host);
    const int status = server.serve(in, out);
    host.engine().log().setSink(nullptr);
    return status;
}

// The player's saved window, where the command line says nothing of its own: the options'
// size if they chose one, else the size and place it had when last closed.
void applySavedWindow(game::GameHost& host, const CliOptions& o, sc::sdl::WindowOptions& window) {
    // Tells a size picked in the options from one never touched: it is true when width or height
    // differs from the defaults. With defaults of 1280x720, a saved 1280x800 would count as
    // chosen, and a saved 1280x720 would not.
    bool sizeChosen = false;
    if (const game::PlayerOptions* saved = host.engine().service<game::PlayerOptions>()) {
        const game::Options defaults;
        sizeChosen = saved->values.windowWidth != defaults.windowWidth ||
                     saved->values.windowHeight != defaults.windowHeight;
        if (!o.windowSize) window.width = saved->values.windowWidth, window.height = saved->values.windowHeight;
        // The command line can only add fullscreen and only take vsync away: --fullscreen wins
        // over a saved windowed mode, and --no-vsync over a saved vsync.
        window.fullscreen = o.fullscreen || saved->values.fullscreen != 0;
        window.vsync = !o.noVsync && saved->values.vsync != 0;
    }
    sc::sdl::Placement last;
    // An explicit --window skips the whole block, so the old position is not restored either.
    // Otherwise a placement that parses always gives the position, but gives the size only when
    // the player chose none.
    if (!o.windowSize && sc::sdl::parsePlacement(host.engine().prefs().getString(game::keys::windowPlacement).value_or(""), last)) {
        if (!sizeChosen) window.width = last.width, window.height = last.height;
        window.hasPosition = true, window.x = last.x, window.y = last.y;
    }
}

// A headless run of the length asked for (or the default), then its summary.
int runHeadlessFor(game::GameHost& host, const CliOptions& o, std::ostream& out, std::ostream& err) {
    // Both limits are passed on as given. With neither set, the length keeps its default and the
    // notice says how long that is.
    HeadlessRunLength length;
    length.frames = o.frames;
    length.seconds = o.seconds;
    if (!o.frames && !o.seconds)
        err << "stuntcar: running " << HeadlessRunLength::kDefaultSeconds
            << " s of simulated time (--frames N or --seconds S for another length)\n";
    printSummary(runHeadless(host, length, &err), out);
    return 0;
}

int runGame(const CliOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    // Reached with --levels only when no campaign is wanted. Without a display, --levels alone
    // already counts as autoplay and does not get here.
    if (o.levels) throw UsageError("--levels goes with --autoplay");
    // A display opens the window, unless asked for headless or for a run of a set length.
    bool windowed = !o.headless && hasDisplay() && !o.frames && !o.seconds;
    if (!o.headless && !windowed) {
        err << (hasDisplay() ? "stuntcar: --frames and --seconds run headless\n" : "stuntcar: no display: running headless\n");
    }
    if (!windowed && (o.windowSize || o.fullscreen || o.noVsync || o.frameStats || o.noTouchControls || o.quality))
        throw UsageError(hasDisplay() ? "the window options do not go with --frames or --seconds"
                                      : "the window options need a display");
    // Like the checks above, this has to come before the host on the next line, which opens the
    // saved settings: a usage error must write nothing.
    checkSceneName(o);

    game::GameHost host(gameOptionsOf(o));
    reportStartWarnings(host, err);
    sc::sdl::WindowOptions window = windowOptionsOf(o);
    // Returns before applySavedWindow, so an automation window takes its size and modes from the
    // command line alone and not from what the player last used.
    if (o.automation) return runAutomation(host, window, windowed, o.frameStats, in, out, err);

    if (windowed) {
        applySavedWindow(host, o, window);
        try {
            // Once the window opens, its status is final. If it cannot open, control leaves the
            // block and the same host is run headless; --frames and --seconds are unset on that
            // path, so the default length applies.
            return runWindowed(host, window, o.frameStats, out, err);
        } catch (const WindowUnavailable& e) {
            err << "stuntcar: " << e.what() << ": running headless\n";
        }
    }
    return runHeadlessFor(host, o, out, err);
}

}  // namespace

// This text repeats facts that the code decides elsewhere, so they have to change together. The
// 180 s, for one, is written out here, while runHeadlessFor prints
// HeadlessRunLength::kDefaultSeconds.
std::string usageText() {
    return "usage: stuntcar [OPTIONS]\n"
           "       stuntcar [--data-dir DIR] prefs COMMAND [ARGS]\n"
           "\n"
           "Runs the stunt car game. With a display it opens a window and runs in real time; without\n"
           "one (or with --headless) it runs headless at a fixed frame time of 1/60 s with a seeded\n"
           "random source.\n"
           "\n"
           "options:\n"
           "  --help, -h         this text\n"
           "  --version          the version\n"
           "  --data-dir DIR     where the saved settings live\n"
           "                     (default $XDG_DATA_HOME/stuntcar, else ~/.local/share/stuntcar)\n"
           "  --headless         run without a window (the default when there is no display)\n"
           "  --window WxH       the window's size (default 1280x720); F11 or Alt+Enter toggles fullscreen\n"
           "  --fullscreen       start fullscreen\n"
           "  --no-vsync         draw as fast as the machine can instead of at the display's pace\n"
           "  --no-touch-controls  never show the on-screen driving buttons\n"
           "  --quality NAME     the world's graphics preset for this run: low, medium or high\n"
           "                     (default: the saved one, measured at the first windowed start)\n"
           "  --frame-stats      at the end of a windowed run, print the frame count, the frame time\n"
           "                     median, p99 and max, and the share of the time in frames over 1/60 s\n"
           "                     (steady) and 1/30 s (typical)\n"
           "  --automation       JSON Lines on standard input, one JSON reply per line on standard\n"
           "                     output (docs/automation.md); the device clock is a fake one that\n"
           "                     starts now (or at --clock) and moves only when told\n"
           "  --scene NAME       start on this scene instead of the boot scene (build index 0)\n"
           "  --seed S           seed of the random source, 0 to 18446744073709551615 (default 1)\n"
           "  --culture NAME     culture of dates and numbers: en-US, en-GB, de-DE, fr-FR, ja-JP or C\n"
           "                     (default from LC_ALL / LANG)\n"
           "  --clock TIME       a fake device clock standing at this ISO 8601 time,\n"
           "                     e.g. 2024-06-15T15:04:05Z\n"
           "  --frames N         run N frames headless, then print what the game did\n"
           "  --ads-cap SECONDS  at most one interstitial per SECONDS of play (the advertising\n"
           "                     network's cap, from data/ads.json by default); 0 lifts the cap\n"
           "  --seconds S        run S seconds of simulated time headless, then print what the game\n"
           "                     did (without --frames or --seconds a run lasts 180 s)\n"
           "  --scene-map        print the map of every scene's controls (docs/scene_map.md)\n"
           "  --autoplay         the game plays a campaign by itself from the boot scene: progress on\n"
           "                     standard error, a summary on standard output. Without --data-dir it\n"
           "                     plays on fresh in-memory saved settings. The default when there is no\n"
           "                     display and neither --automation, --frames, --seconds nor --scene\n"
           "  --developer        open the developer panel (demo advert buttons; in a level, erasing\n"
           "                     the saved settings) as each scene starts; Left Shift + D opens\n"
           "                     and closes it at any time\n"
           "  --levels N         with --autoplay: stop after N level runs (default: until every level\n"
           "                     is won or none is left that it can win)\n"
           "  --save-ghosts      with --autoplay: keep the autopilot's run of each level it wins as the\n"
           "                     level's ghost in DIR/ghosts/ (when it beats the one kept)\n"
           "  --replay FILE      play a recorded run (a .run file of DIR/ghosts/) again from its inputs:\n"
           "                     in the window with a display (watched only: Escape closes it), else\n"
           "                     checked headless as with --verify.\n"
           "                     It never writes the saved settings\n"
           "  --edit [FILE]      the level editor in the window, on the level FILE (or a new one)\n"
           "  --play-level FILE  play one level file (docs/levels.md); with --headless (or without a\n"
           "                     display) the autopilot drives it and says whether and in what time it\n"
           "                     finished: exit 0 finished, 1 not finished, 2 the file cannot be used\n"
           "  --verify           with --replay: re-simulate the run headless and compare the world's\n"
           "                     state after every second with the recorded one; exit 0 when all\n"
           "                     match, 1 naming the first second that differs, 2 when the file\n"
           "                     cannot be read\n"
           "  --export-run LEVEL FILE  write the best run of LEVEL (3-10: mode 3 level 10; timed-7)\n"
           "                     kept in DIR/ghosts/ to FILE, to share\n"
           "  --import-run FILE  check a shared run file and make it the ghost to race on its level\n"
           "                     (named after the file); your own best run is never touched\n"
           "\n"
           "prefs commands (the saved settings in --data-dir):\n"
           "  prefs list               every saved setting: KEY<TAB>int|text<TAB>VALUE\n"
           "  prefs get KEY            the value of KEY (exit 1 when absent)\n"
           "  prefs set KEY INT        store a 32-bit signed integer\n"
           "  prefs set-text KEY TEXT  store a text\n"
           "  prefs delete KEY         remove KEY\n"
           "  prefs reset              remove every saved setting\n"
           "\n"
           "content (levels, cars, adverts settings): the folder named by STUNTCAR_CONTENT_DIR, else\n"
           "share/stuntcar beside the program's folder (../share/stuntcar from bin/), else the source\n"
           "tree it was built from; '--version' says which is used\n"
           "\n"
           "exit status: 0 done, 1 failure, 2 usage error (nothing written)\n";
}

// The order of the tests below is the order of precedence: the first option that matches decides
// the command and the later ones are not looked at. With --help and --replay both set, for
// example, only the help is printed.
int runStuntcar(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                bool errIsTerminal) {
    try {
        const CliOptions o = parseArgs(args);
        if (o.help) {
            out << usageText();
            return 0;
        }
        if (o.version) {
            out << "stuntcar " << STUNTCAR_VERSION << '\n';
            // Which content an installed or unpacked copy would run with.
            std::string content;
            // A failed search for the content is caught here, so --version still prints the
            // version and ends with status 0.
            try {
                content = game::defaultContentDir().string();
            } catch (const std::exception&) {
                content = "not found";
            }
            out << "content: " << content << '\n';
            return 0;
        }
        // Handled before any GameHost is built in this function: the command works on the data
        // folder itself, by default the one the game uses.
        if (o.prefs)
            return runPrefsCommand(o.prefsArgs, o.dataDir ? std::filesystem::path(*o.dataDir) : game::defaultDataDir(),
                                   out, err);
        if (o.sceneMap) {
            out << buildSceneMap(game::defaultContentDir());
            return 0;
        }
        if (o.replay) return runReplayCommand(o, out, err);
        if (o.exportLevel || o.importFile) {
            // Export and import share the choice of data folder. exportLevel and exportFile belong
            // together: the parser must set both or neither, as the file is read whenever the
            // level is set.
            const std::filesystem::path data = o.dataDir ? std::filesystem::path(*o.dataDir) : game::defaultDataDir();
            if (o.exportLevel) return exportRun(*o.exportLevel, *o.exportFile, data, out, err);
            return importRun(*o.importFile, data, game::defaultContentDir(), out, err);
        }
        if (o.edit || o.playLevel) return runLevelCommand(o, out, err);
        // Comes after the commands that name a file, and leaves runGame as the last resort for
        // whatever asks for no campaign.
        if (wantsAutoplay(o)) return runAutoplayCommand(o, out, err, errIsTerminal);
        return runGame(o, in, out, err);
    } catch (const UsageError& error) {
        // Handlers are tried in order, so this one stands before the general one to give bad usage
        // status 2 and a pointer to --help. Everything else derived from std::exception ends below
        // with status 1.
        err << "stuntcar: " << error.what() << "\nusage: stuntcar [OPTIONS] [prefs COMMAND ...]; "
                                               "'stuntcar --help' lists them all\n";
        return 2;
    } catch (const std::exception& error) {
        err << "stuntcar: " << visibleText(error.what()) << '\n';
        return 1;
    }
}

}  // namespace app
