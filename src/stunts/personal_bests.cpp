/*
 * Stores a level's best score and best time as two separate integers and turns them into display
 * text. The two records are judged independently, so they may come from different runs.
 */
#include "stunts/personal_bests.hpp"

#include <cmath>
#include <limits>

namespace game {

namespace best_keys {
std::string score(int mode, int level) { return "BestScore" + std::to_string(mode) + "_" + std::to_string(level); }
std::string time(int mode, int level) { return "BestTime" + std::to_string(mode) + "_" + std::to_string(level); }
}  // namespace best_keys

LevelBests readBests(sc::Prefs& prefs, int mode, int level) {
    return {prefs.getInt(best_keys::score(mode, level)), prefs.getInt(best_keys::time(mode, level))};
}

NewBests saveBests(sc::Prefs& prefs, int mode, int level, int score, std::optional<float> seconds) {
    NewBests out;
    const LevelBests old = readBests(prefs, mode, level);
    if (score > old.score) {
        prefs.setInt(best_keys::score(mode, level), score);
        out.score = true;
    }
    // Times are compared as whole centiseconds: 83.456 s becomes 8346. The cap comes before the
    // cast because converting a double too large for int is undefined.
    if (seconds && std::isfinite(*seconds) && *seconds > 0) {
        constexpr double kMax = std::numeric_limits<int32_t>::max();
        const int cs = static_cast<int>(std::fmin(std::round(static_cast<double>(*seconds) * 100), kMax));
        // A time that rounds to 0, such as 0.004 s, is dropped because 0 stands for no record. A
        // tie is not a new best.
        if (cs > 0 && (old.centiseconds <= 0 || cs < old.centiseconds)) {
            prefs.setInt(best_keys::time(mode, level), cs);
            out.time = true;
        }
    }
    return out;
}

std::string formatRunTime(int centiseconds) {
    // 8345 splits into 1 minute, 83 % 60 = 23 seconds and 45 hundredths. Minutes run on past 59,
    // as there is no hours part.
    const int minutes = centiseconds / 6000, seconds = centiseconds / 100 % 60, hundredths = centiseconds % 100;
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(minutes) + ":" + two(seconds) + "." + two(hundredths);
}

std::string bestsText(const LevelBests& bests) {
    std::string s;
    if (bests.centiseconds > 0) s = "BEST " + formatRunTime(bests.centiseconds);
    if (bests.score > 0) s += (s.empty() ? "BEST " : "  ") + std::to_string(bests.score) + " PTS";
    return s;
}

}  // namespace game
