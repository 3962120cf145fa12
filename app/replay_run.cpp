/*
 * Plays one recorded run again on a game of its own and checks that it comes out as recorded.
 * Replay builds the host first and then the player that drives its engine. verifyRun() plays that
 * to the end and copies the player's findings into a verdict, which verdictText() puts into words.
 */
#include "replay_run.hpp"

#include <chrono>

#include "core/selections.hpp"

namespace app {

Replay::Replay(const game::RunRecord& r, const std::filesystem::path& contentDir) : run(r) {
    game::Selections::reset();
    game::GameOptions options;
    options.contentDir = contentDir;
    // The host gets an address, so prefs must outlive it: it is declared before host, hence built
    // earlier and destroyed later.
    options.prefsOverride = &prefs;
    options.culture = "C";
    options.fakeClockStart = sc::SystemTime{std::chrono::milliseconds{run.clockMillis}};
    options.recordRuns = false;
    options.keepRuns = false;
    // One run of one level: that level's content alone, nothing built ahead.
    options.onlyScene = run.scene;
    // It compares the world's state each second on its own; the whole run's fingerprint is
    // never reported.
    options.physicsHash = false;
    host = std::make_unique<game::GameHost>(std::move(options));
    player = std::make_unique<game::RunPlayer>(host->engine(), run, host->worldTap());
}

Replay::~Replay() {
    // The player was built on the host's engine and world tap, so it goes first.
    player.reset();
    host.reset();
}

ReplayVerdict verifyRun(const game::RunRecord& run, const std::filesystem::path& contentDir) {
    Replay replay(run, contentDir);
    replay.player->playToEnd();
    ReplayVerdict v;
    v.verified = replay.player->verified();
    v.seconds = static_cast<int>(run.ticks / game::RunRecord::kCheckTicks);
    v.checks = replay.player->checked();
    v.firstMismatch = replay.player->firstMismatch();
    v.problem = replay.player->problem();
    return v;
}

std::string verdictText(const ReplayVerdict& v) {
    if (v.verified)
        return "replay verified: " + std::to_string(v.seconds) + " s, " + std::to_string(v.checks) +
               (v.checks == 1 ? " check" : " checks");
    if (v.firstMismatch)
        return "replay differs: the world's state after second " + std::to_string(*v.firstMismatch) +
               " is not the recorded one";
    if (!v.problem.empty()) return "replay differs: " + v.problem;
    // Neither a mismatch nor a problem was reported, so the count of checks is what is left to
    // tell.
    return "replay differs: it checked " + std::to_string(v.checks) + " of " + std::to_string(v.seconds) + " seconds";
}

}  // namespace app
