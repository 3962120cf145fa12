#pragma once
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/game_host.hpp"

namespace app {

struct AutoplayOptions {
    // Level runs to play (each run of a level to its win or loss counts one); none: on
    // until every level is won or no level is left that the campaign can win.
    std::optional<int> levels;
    // Where the progress goes; none: no progress.
    std::ostream* progress = nullptr;
    // The progress stream is a terminal: one bar redrawn in place. Otherwise one line per
    // level run, with no control characters.
    bool progressInPlace = false;
    // Plays the timed levels (the main menu's Home control, the hub) before the arena
    // levels; otherwise they come once no arena level is left that it can win.
    bool timedLevelsFirst = false;
};

struct AutoplaySummary {
    struct ModeResult {
        int won = 0;
        int lost = 0;
    };
    struct CarBought {
        std::string name;
        int price = 0;
    };
    std::array<ModeResult, 6> modes{};  // by mode number; entry 0 is unused
    // The timed levels ("GamePlay"): runs won and lost, and of the lost ones those the clock
    // ended ("Time's UP ! ").
    struct TimedResult {
        int won = 0;
        int lost = 0;
        int timeOver = 0;
    };
    TimedResult timed;
    int timedLevelsWon = 0;  // distinct timed levels won
    int levelsPlayed = 0;
    int levelsWon = 0;
    // Coins as the saved balance moved: up is earned, down is spent.
    int64_t coinsAtStart = 0, coinsEarned = 0, coinsSpent = 0, coinsAtEnd = 0;
    std::vector<int> modesOpened;  // modes that opened during the campaign, in order
    std::vector<CarBought> carsBought;
    std::string lastCar;  // the car it chose last in the car shop
    // What each daily reward it claimed paid, as the claim pop-up said it ("Got 100 Gold").
    std::vector<std::string> dailyRewards;
    bool consentAnswered = false;
    int interstitialsClosed = 0;
    int rewardedWatched = 0;
    int secondChancesOffered = 0;
    int secondChancesTaken = 0;  // the reward came while the offer was up: the car went back on the track
    int taps = 0;
    uint64_t frames = 0;
    double realSeconds = 0;  // simulated seconds of real time
    double gameSeconds = 0;  // simulated seconds of game time (slow motion, pauses)
    double wallSeconds = 0;
    int64_t peakMemoryBytes = 0;
    uint64_t physicsHash = 0;  // the physics world's fingerprint at the end: same seed, same hash  // resident set of the process at its largest
    size_t warnings = 0, errors = 0;
    // Why the campaign ended; `stuck` when it could not get on (an error, exit status 1).
    std::string ending;
    bool stuck = false;
};

// Plays the game by itself from its start scene, as a player does: answers the consent
// dialog, waits out the splash, goes through the main menu and the car shop (buying the
// next car when the coins are there, and driving the best car it owns) to the level
// selection (claiming the daily reward on the way when one waits), plays the next open
// level with the autopilot at the wheel (the timed levels too, through the main menu's Home
// control and the hub, once the arena is done), presses Next or
// Home on the completion panel, retries a lost level, takes the second chance by watching
// the rewarded advert, and closes every full-screen advert when its countdown is over.
// It presses buttons only through Button::whyNotClickable() and click(). Starts the host.
AutoplaySummary runAutoplay(game::GameHost& host, const AutoplayOptions& options);

// The summary as a few lines for a person.
void printAutoplaySummary(const AutoplaySummary& summary, std::ostream& out);

}  // namespace app
