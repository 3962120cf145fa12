/*
 * Moves runs between the store in the data directory's "ghosts" folder and single run files.
 * exportRun() writes out the best run kept for a level; importRun() reads a file, checks it
 * against the game's content and only then opens the store to add it as a ghost. An import returns
 * 2 when the file is at fault and 1 when the store does not take it.
 */
#include "run_transfer.hpp"

#include <charconv>
#include <ostream>

#include "platform/log.hpp"
#include "replay/content_hash.hpp"
#include "replay/run_file.hpp"
#include "replay/run_store.hpp"
#include "stunts/personal_bests.hpp"
#include "visible_text.hpp"

namespace app {

namespace {

// from_chars stops at the first character that doesn't fit, so the end is compared too: "12x" is
// refused, as are "", "+5" and a number too big for int.
std::optional<int> whole(std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string runTime(const game::RunRecord& run) {
    // The formatter is given hundredths, rounded to the nearest: 83.456 s becomes 8346.
    return game::formatRunTime(static_cast<int>(std::lround(static_cast<double>(run.seconds) * 100)));
}

}  // namespace

std::optional<game::RunKey> parseRunLevel(const std::string& text) {
    game::RunKey key;
    // "timed-3" gives {true, 0, 3} and "2-5" gives {false, 2, 5}. The prefix is tested first
    // because it holds a dash itself.
    if (text.rfind("timed-", 0) == 0) {
        const std::optional<int> level = whole(std::string_view(text).substr(6));
        if (!level) return std::nullopt;
        key = {true, 0, *level};
    } else {
        const size_t dash = text.find('-');
        if (dash == std::string::npos) return std::nullopt;
        const std::optional<int> mode = whole(std::string_view(text).substr(0, dash));
        const std::optional<int> level = whole(std::string_view(text).substr(dash + 1));
        if (!mode || !level) return std::nullopt;
        key = {false, *mode, *level};
    }
    // Any whole numbers get this far; a key that has no file name is refused as not being a level.
    if (!game::runFileName(key)) return std::nullopt;
    return key;
}

int exportRun(const game::RunKey& level, const std::filesystem::path& file, const std::filesystem::path& dataDir,
              std::ostream& out, std::ostream& err) {
    sc::Log log;
    game::RunStore store(dataDir / "ghosts", log);
    const game::RunRecord* best = store.best(level);
    if (!best) {
        // What the store logged is printed first, as it may explain why no run was found.
        for (const sc::LogLine& l : log.since(0)) err << "stuntcar: " << visibleText(l.text) << '\n';
        err << "stuntcar: no run of " << game::runLevelName(level) << " is kept in "
            << visibleText(store.folder().string()) << ": win it first\n";
        return 1;
    }
    try {
        game::writeRunFile(file, *best);
    } catch (const game::RunFileError& e) {
        err << "stuntcar: " << visibleText(e.what()) << '\n';
        return 1;
    }
    out << "exported the best run of " << game::runLevelName(level) << " (" << runTime(*best) << ") to "
        << visibleText(file.string()) << '\n';
    return 0;
}

int importRun(const std::filesystem::path& file, const std::filesystem::path& dataDir,
              const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err) {
    game::RunRecord run;
    try {
        run = game::readRunFile(file);
        game::ContentHashes hashes(contentDir);
        try {
            game::checkRunContent(run, hashes, true);
        } catch (const game::RunFileError& e) {
            // Caught only to put the file's path in front of the message; the outer catch then
            // prints it and returns 2.
            throw game::RunFileError(file.string() + ": " + e.what());
        }
    } catch (const game::RunFileError& e) {
        err << "stuntcar: cannot import: " << visibleText(e.what()) << '\n';
        return 2;
    }
    sc::Log log;
    game::RunStore store(dataDir / "ghosts", log);
    const std::string name = game::ghostNameOf(file);
    try {
        store.importRun(run, name);
    } catch (const game::RunFileError& e) {
        err << "stuntcar: cannot import: " << visibleText(e.what()) << '\n';
        return 1;
    }
    out << "imported " << visibleText(file.string()) << " as the ghost of " << game::runLevelName(run.key) << " ("
        << runTime(run) << ", shown as '" << name << "')\n";
    return 0;
}

}  // namespace app
