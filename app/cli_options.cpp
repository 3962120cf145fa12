/*
 * Turns the words of the command line into one CliOptions, then refuses options that do not go
 * together. parseArgs walks the words with a single index and offers each option to four readers
 * in turn; the first that knows the name stores its value, moves the index past the words it used
 * and returns true. A refusal is a UsageError thrown on the spot, so the caller gets a checked set
 * of options or none. checkCombinations runs last because it must see all the options, in whatever
 * order they were written. File names are only stored as text here.
 */
#include "cli_options.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

#include "backends/gl/quality.hpp"
#include "iso_time.hpp"
#include "platform/culture.hpp"
#include "run_transfer.hpp"

namespace app {

namespace {

// Inclusive upper bounds of --frames, --seconds and --levels. The messages for frames and levels
// print theirs, but the one for seconds spells out 10000000, so it has to change together with
// kMaxSeconds.
constexpr int64_t kMaxFrames = 1'000'000'000;
constexpr double kMaxSeconds = 1e7;
constexpr int kMaxLevels = 1'000'000;

// Reads the entire word as a number or gives nothing. from_chars stops at the first character it
// cannot use, so comparing `ptr` with `end` is what refuses "12abc"; `ec` catches a number too
// large for Int. For an unsigned Int a minus sign is refused as well, so "-1" does not wrap into a
// huge seed.
template <class Int>
std::optional<Int> parseWhole(std::string_view word) {
    Int value{};
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (word.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

// "1280x720": a width and a height in the ranges a desktop screen can show.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& word) {
    const size_t x = word.find('x');
    if (x == std::string::npos) return std::nullopt;
    // For "1280x720" `x` is 4, which gives "1280" and "720". Only the first 'x' splits:
    // "1280x720x2" leaves "720x2", which parseWhole refuses, and "1280x" leaves an empty word,
    // refused too.
    const auto w = parseWhole<int>(std::string_view(word).substr(0, x));
    const auto h = parseWhole<int>(std::string_view(word).substr(x + 1));
    if (!w || !h || *w < 320 || *w > 7680 || *h < 240 || *h > 4320) return std::nullopt;
    return std::pair{*w, *h};
}

// Decimal only, as every number option reads: "0x10", " 5", "+5" and "inf" are refused.
std::optional<double> parseSeconds(const std::string& word) {
    double value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value, std::chars_format::general);
    // from_chars itself accepts "inf" and "nan", hence the isfinite test; it also lets the
    // callers' range checks rely on ordinary comparisons. An exponent is allowed: "1e3" is 1000.
    if (word.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// One option as it was written, "--seed=5" or "--seed 5"; `value()` takes the word after
// it when it has no "=".
struct OptionWords {
    const std::vector<std::string>& args;
    // The loop index of parseArgs, held by reference: when value() steps it onto the value word,
    // the loop carries on after that word instead of reading it as an option.
    size_t& i;
    std::string name;
    std::optional<std::string> inlineValue;

    void flag(bool& target) const {
        if (inlineValue) throw UsageError("option '" + name + "' takes no value");
        target = true;
    }
    std::string value() const {
        // A text after "=" wins even when it is empty, so "--seed=" does not swallow the next
        // word; the reader of the option then refuses the empty value.
        if (inlineValue) return *inlineValue;
        if (i + 1 >= args.size()) throw UsageError("option '" + name + "' needs a value");
        return args[++i];
    }
};

// The options that take no value; false when `w` is not one of them.
bool readFlag(CliOptions& o, const OptionWords& w) {
    // Pairs each name with the CliOptions field it sets, so one loop serves them all. A new plain
    // flag needs a field and a row here, plus a rule in checkCombinations if it excludes others.
    static const std::pair<const char*, bool CliOptions::*> flags[] = {
        {"--help", &CliOptions::help},
        {"--version", &CliOptions::version},
        {"--headless", &CliOptions::headless},
        {"--automation", &CliOptions::automation},
        {"--scene-map", &CliOptions::sceneMap},
        {"--autoplay", &CliOptions::autoplay},
        {"--fullscreen", &CliOptions::fullscreen},
        {"--no-vsync", &CliOptions::noVsync},
        {"--frame-stats", &CliOptions::frameStats},
        {"--no-touch-controls", &CliOptions::noTouchControls},
        {"--developer", &CliOptions::developer},
        {"--verify", &CliOptions::verify},
        {"--save-ghosts", &CliOptions::saveGhosts},
    };
    for (const auto& [name, member] : flags)
        if (w.name == name) {
            w.flag(o.*member);
            return true;
        }
    return false;
}

// The options that name a level or a run file; false when `w` is not one of them.
bool readFileOption(CliOptions& o, const OptionWords& w) {
    const std::vector<std::string>& args = w.args;
    size_t& i = w.i;
    if (w.name == "--edit") {
        if (w.inlineValue) {
            o.editFile = *w.inlineValue;
            if (o.editFile->empty()) throw UsageError("--edit= needs a level file (or --edit alone for a new level)");
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 && args[i + 1] != "prefs") {
            // The value is optional, so the next word is taken only if it does not look like an
            // option or the prefs command. In "--edit --fullscreen" the second word stays for the
            // loop and a new level is opened; a file whose name starts with "--" has to be written
            // as "--edit=--name".
            o.editFile = args[++i];
        }
        o.edit = true;
    } else if (w.name == "--play-level") {
        o.playLevel = w.value();
        if (o.playLevel->empty()) throw UsageError("--play-level needs a level file");
    } else if (w.name == "--replay") {
        o.replay = w.value();
        if (o.replay->empty()) throw UsageError("--replay needs a run file");
    } else if (w.name == "--export-run") {
        // This option takes two words, which "=" cannot carry. With `i` at "--export-run", value()
        // moves it to "3-10" and the step below to "best.run", so the loop resumes after the file.
        // The level is parsed before the file is asked for, and both fields are set once this
        // branch succeeds.
        if (w.inlineValue) throw UsageError("--export-run takes LEVEL FILE, like --export-run 3-10 best.run");
        const std::string level = w.value();
        o.exportLevel = parseRunLevel(level);
        if (!o.exportLevel)
            throw UsageError("--export-run takes a level like 3-10 (mode 3, level 10) or timed-7, not '" + level + "'");
        if (i + 1 >= args.size()) throw UsageError("--export-run needs a file to write after the level");
        o.exportFile = args[++i];
        if (o.exportFile->empty()) throw UsageError("--export-run needs a file to write after the level");
    } else if (w.name == "--import-run") {
        o.importFile = w.value();
        if (o.importFile->empty()) throw UsageError("--import-run needs a run file");
    } else {
        return false;
    }
    return true;
}

// The options of the window; false when `w` is not one of them.
bool readWindowOption(CliOptions& o, const OptionWords& w) {
    if (w.name == "--quality") {
        const std::string word = w.value();
        if (!sc::gl::qualityNamed(word)) throw UsageError("--quality takes low, medium or high, not '" + word + "'");
        o.quality = word;
    } else if (w.name == "--window") {
        const std::string word = w.value();
        o.windowSize = parseWindowSize(word);
        if (!o.windowSize)
            throw UsageError("--window takes WIDTHxHEIGHT from 320x240 to 7680x4320, like 1280x720, not '" + word + "'");
    } else {
        return false;
    }
    return true;
}

// The options of a run: where, from which scene, with what seed, culture and clock, for
// how long; false when `w` is not one of them.
bool readRunOption(CliOptions& o, const OptionWords& w) {
    if (w.name == "--data-dir") {
        o.dataDir = w.value();
        if (o.dataDir->empty()) throw UsageError("--data-dir needs a directory");
    } else if (w.name == "--scene") {
        o.scene = w.value();
        if (o.scene->empty()) throw UsageError("--scene needs a scene name");
    } else if (w.name == "--seed") {
        const std::string word = w.value();
        o.seed = parseWhole<uint64_t>(word);
        if (!o.seed) throw UsageError("--seed takes a whole number from 0 to 18446744073709551615, not '" + word + "'");
    } else if (w.name == "--culture") {
        const std::string word = w.value();
        bool known = false;
        // Only the `known` answer matters here; the culture is kept by name.
        sc::Culture::byName(word, &known);
        if (!known) throw UsageError("unknown culture '" + word + "' (known: en-US, en-GB, de-DE, fr-FR, ja-JP, C)");
        o.culture = word;
    } else if (w.name == "--clock") {
        const std::string word = w.value();
        o.clock = parseIsoTime(word);
        if (!o.clock) throw UsageError("--clock takes an ISO 8601 time like 2024-06-15T15:04:05Z, not '" + word + "'");
    } else if (w.name == "--frames") {
        const std::string word = w.value();
        o.frames = parseWhole<int64_t>(word);
        // The empty test must come first, since the range tests read the value. The other number
        // options follow the same pattern.
        if (!o.frames || *o.frames < 1 || *o.frames > kMaxFrames)
            throw UsageError("--frames takes a whole number from 1 to " + std::to_string(kMaxFrames) + ", not '" + word + "'");
    } else if (w.name == "--levels") {
        const std::string word = w.value();
        o.levels = parseWhole<int>(word);
        if (!o.levels || *o.levels < 1 || *o.levels > kMaxLevels)
            throw UsageError("--levels takes a whole number from 1 to " + std::to_string(kMaxLevels) + ", not '" + word +
                             "'");
    } else if (w.name == "--ads-cap") {
        const std::string word = w.value();
        o.adsCap = parseSeconds(word);
        // 0 is a valid value here, meaning no cap, whereas --seconds has to be above 0.
        if (!o.adsCap || *o.adsCap < 0 || *o.adsCap > 86400)
            throw UsageError("--ads-cap takes seconds from 0 (no cap) to 86400, not '" + word + "'");
    } else if (w.name == "--seconds") {
        const std::string word = w.value();
        o.seconds = parseSeconds(word);
        if (!o.seconds || *o.seconds <= 0 || *o.seconds > kMaxSeconds)
            throw UsageError("--seconds takes a number of seconds above 0 and up to 10000000, not '" + word + "'");
    } else {
        return false;
    }
    return true;
}

// Options that pick what to do exclude each other; run options only go with a run.
void checkCombinations(const CliOptions& o) {
    // Collected in a fixed order, so the message names the same pair however the words were
    // ordered: "--frames 100 --autoplay" reports "--autoplay and --frames". Past the size check at
    // most one action is set, and the rules below can look at each one alone.
    std::vector<std::string> actions;
    if (o.prefs) actions.emplace_back("prefs");
    if (o.sceneMap) actions.emplace_back("--scene-map");
    if (o.automation) actions.emplace_back("--automation");
    if (o.autoplay) actions.emplace_back("--autoplay");
    if (o.frames) actions.emplace_back("--frames");
    if (o.seconds) actions.emplace_back("--seconds");
    if (o.replay) actions.emplace_back("--replay");
    if (o.exportLevel) actions.emplace_back("--export-run");
    if (o.importFile) actions.emplace_back("--import-run");
    if (o.edit) actions.emplace_back("--edit");
    if (o.playLevel) actions.emplace_back("--play-level");
    if (actions.size() > 1) throw UsageError(actions[0] + " and " + actions[1] + " cannot be used together");
    // An optional counts as soon as it was given, whatever it holds: "--seed 0" is a run option
    // too.
    const bool runOptions = o.scene || o.seed || o.culture || o.clock || o.levels || o.developer;
    if (o.prefs && o.firstRunOption)
        throw UsageError("prefs takes only --data-dir before it, not '" + *o.firstRunOption + "'");
    if (o.sceneMap && (runOptions || o.dataDir))
        throw UsageError("--scene-map takes no other option: it builds every scene on empty saved settings");
    if (o.autoplay && o.scene) throw UsageError("--autoplay plays from the boot scene: it takes no --scene");
    if ((o.edit || o.playLevel) && o.scene) throw UsageError("--edit and --play-level open their own scene: no --scene");
    if (o.edit && o.headless) throw UsageError("--edit opens the editor in the window: it does not go with --headless");
    if (o.verify && !o.replay) throw UsageError("--verify goes with --replay FILE");
    if (o.saveGhosts && !o.autoplay) throw UsageError("--save-ghosts goes with --autoplay");
    if ((o.exportLevel || o.importFile) && (runOptions || o.headless || o.verify))
        throw UsageError(std::string(o.exportLevel ? "--export-run" : "--import-run") +
                         " takes only --data-dir: it plays nothing");
    if (o.replay && runOptions)
        throw UsageError("--replay takes its level, car, seed and clock from the run file: it takes no --scene, --seed, "
                         "--culture, --clock, --levels or --developer");
    const bool windowOptions = o.windowSize || o.fullscreen || o.noVsync || o.frameStats || o.noTouchControls || o.quality;
    if (windowOptions && (o.prefs || o.sceneMap)) throw UsageError("the window options go with a run of the game");
    if (windowOptions && o.headless) throw UsageError("the window options do not go with --headless");
    if (windowOptions && o.verify) throw UsageError("the window options do not go with --verify, which runs headless");
}

}  // namespace

CliOptions parseArgs(const std::vector<std::string>& args) {
    CliOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Everything after "prefs" is handed over unread, even words starting with "--", so the
        // options of the game must come before it. When "prefs" is the last word, the range is
        // empty.
        if (arg == "prefs") {
            o.prefs = true;
            o.prefsArgs.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) throw UsageError("unknown command '" + arg + "'");

        OptionWords w{args, i, arg, std::nullopt};
        // Splits at the first "=" only, so "--data-dir=a=b" keeps "a=b" as its value.
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            w.name = arg.substr(0, eq);
            w.inlineValue = arg.substr(eq + 1);
        }
        // Noted before the readers run, for the prefs rule in checkCombinations. Only the first
        // name is kept, as one is enough for its message.
        if (w.name != "--data-dir" && w.name != "--help" && !o.firstRunOption) o.firstRunOption = w.name;
        // The order of the readers does not matter, as no name belongs to two of them. A reader
        // that returns false has not moved the index.
        if (!readFlag(o, w) && !readFileOption(o, w) && !readWindowOption(o, w) && !readRunOption(o, w))
            throw UsageError("unknown option '" + w.name + "'");
    }
    checkCombinations(o);
    return o;
}

}  // namespace app
