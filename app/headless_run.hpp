#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/game_host.hpp"

namespace app {

// How long a plain headless run lasts: a number of frames, or seconds of simulated real
// time, counting the frame that builds the start scene. Neither: kDefaultSeconds.
struct HeadlessRunLength {
    static constexpr double kDefaultSeconds = 180;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
};

struct HeadlessRunSummary {
    struct Visit {
        int index;
        std::string name;
        uint64_t atFrame;
    };
    std::vector<Visit> scenes;  // the active scene each time it changed, in order
    uint64_t frames = 0;
    float frameTime = 0;  // seconds of real time per frame
    double realTime = 0;  // simulated seconds of real time
    double gameTime = 0;  // simulated seconds of scaled game time
    double wallSeconds = 0;
    bool quitRequested = false;  // the game asked to quit, which ends the run early
    size_t logLines = 0, warnings = 0, errors = 0;
};

// Starts the game and runs it headless at its fixed frame time for `length`, or until the
// game asks to quit. Warning and error log lines are echoed to `echo` when given.
HeadlessRunSummary runHeadless(game::GameHost& host, const HeadlessRunLength& length, std::ostream* echo);

// The summary as a few lines for a person.
void printSummary(const HeadlessRunSummary& summary, std::ostream& out);

}  // namespace app
