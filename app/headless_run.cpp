/*
 * Starts the game and steps the engine in a loop until a frame count, a simulated duration or a
 * quit request ends it, then fills a summary that printSummary turns into text. Simulated times
 * come from the engine's clock and wall time from a steady clock, so their ratio shows how much
 * faster than real time the run was. The log sink is set before the start, so lines logged while
 * starting are counted too.
 */
#include "headless_run.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace app {

namespace {

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string frameTimeText(float frameTime) {
    const double perSecond = 1.0 / frameTime;
    // The tolerance absorbs float rounding: a float 1/60 inverts to about 59.999997 and prints as
    // "1/60 s", while 0.03 gives 33.33 and prints as "0.0300 s".
    if (std::fabs(perSecond - std::round(perSecond)) < 1e-3) return "1/" + fixed(std::round(perSecond), 0) + " s";
    return fixed(frameTime, 4) + " s";
}

}  // namespace

HeadlessRunSummary runHeadless(game::GameHost& host, const HeadlessRunLength& length, std::ostream* echo) {
    sc::Engine& engine = host.engine();
    HeadlessRunSummary summary;
    summary.frameTime = engine.frameTime();
    engine.log().setSink([&summary, echo](const sc::LogLine& line) {
        ++summary.logLines;
        if (line.level == sc::LogLevel::Warning) ++summary.warnings;
        if (line.level == sc::LogLevel::Error) ++summary.errors;
        if (echo && line.level != sc::LogLevel::Info) *echo << "stuntcar: " << sc::toString(line.level) << ": " << line.text << '\n';
    });

    const uint64_t firstFrame = engine.time().frameCount();
    // Compares with the last visit only, so returning to an earlier scene adds an entry, while
    // reloading the current one does not.
    auto noteScene = [&] {
        const int index = engine.scenes().activeIndex();
        if (index < 0) return;
        if (summary.scenes.empty() || summary.scenes.back().index != index)
            summary.scenes.push_back({index, engine.scenes().activeName(), engine.time().frameCount() - firstFrame});
    };
    // A quit request comes first, and a frame limit takes precedence over seconds when both are
    // set.
    auto done = [&] {
        if (engine.device().quitRequested()) return true;
        if (length.frames) return engine.time().frameCount() - firstFrame >= static_cast<uint64_t>(*length.frames);
        const double seconds = length.seconds.value_or(HeadlessRunLength::kDefaultSeconds);
        // Summed frame times can end a hair below the limit; without the slack that would cost an
        // extra frame.
        return engine.time().unscaledTime() >= seconds - 1e-9;
    };

    const auto wallStart = std::chrono::steady_clock::now();
    host.start();
    noteScene();
    // Tested before the first step, so a length already reached by start() runs no further frame.
    while (!done()) {
        engine.frame();
        noteScene();
    }
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    summary.frames = engine.time().frameCount() - firstFrame;
    summary.realTime = engine.time().unscaledTime();
    summary.gameTime = engine.time().time();
    summary.quitRequested = engine.device().quitRequested();
    // The sink refers to the local summary, so it must be gone before this function returns.
    engine.log().setSink(nullptr);
    return summary;
}

void printSummary(const HeadlessRunSummary& s, std::ostream& out) {
    out << "headless run: " << s.frames << " frames of " << frameTimeText(s.frameTime) << '\n';
    out << "scenes visited:";
    if (s.scenes.empty()) out << " none";
    for (size_t i = 0; i < s.scenes.size(); ++i)
        out << (i == 0 ? " " : " -> ") << s.scenes[i].name << " (" << s.scenes[i].index << ")";
    out << '\n';
    out << "frames: " << s.frames << '\n';
    out << "simulated time: " << fixed(s.realTime, 3) << " s real, " << fixed(s.gameTime, 3) << " s game\n";
    out << "wall time: " << fixed(s.wallSeconds, 3) << " s";
    if (s.wallSeconds > 0) out << " (" << fixed(s.realTime / s.wallSeconds, 0) << "x real time)";
    out << '\n';
    out << "log: " << s.logLines << " lines, " << s.warnings << " warnings, " << s.errors << " errors\n";
    out << "quit requested: " << (s.quitRequested ? "yes, the run ended there" : "no") << '\n';
}

}  // namespace app
