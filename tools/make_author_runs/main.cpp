// Makes the author runs: the autopilot plays the whole campaign on fresh saved settings,
// and its run of each level's own layout becomes that level's author run in the output
// folder (data/ghosts/), with the index authors.json the medals read. Each run is replayed
// before it is kept; a run that does not verify stops the tool with nothing written.
//
//   make_author_runs OUT_DIR [CONTENT_DIR]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "replay/content_hash.hpp"
#include "replay/run_file.hpp"
#include "replay/run_store.hpp"
#include "replay_run.hpp"
#include "host/game_host.hpp"

namespace fs = std::filesystem;

namespace {

// The campaign's seed and clock: the same every time, so the tool makes the same runs.
constexpr uint64_t kSeed = 1;
constexpr int64_t kClockSeconds = 1'767'225'600;  // 2026-01-01T00:00:00Z

struct Made {
    fs::path file;
    game::RunRecord run;
};

int modeOf(const game::RunKey& key) { return key.timed ? 0 : key.mode; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_author_runs OUT_DIR [CONTENT_DIR]\n";
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path content = argc == 3 ? fs::path(argv[2]) : game::defaultContentDir();
    char pattern[] = "/tmp/author-runs-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::cerr << "make_author_runs: cannot make a temporary folder\n";
        return 1;
    }
    const fs::path work = pattern;

    std::vector<Made> made;
    try {
        {
            game::Selections::reset();
            sc::MemoryPrefs prefs;
            game::GameOptions options;
            options.contentDir = content;
            options.dataDir = work;
            options.prefsOverride = &prefs;
            options.keepRuns = true;
            options.seed = kSeed;
            options.culture = "C";
            options.fakeClockStart = sc::SystemTime{std::chrono::seconds{kClockSeconds}};
            game::GameHost host(std::move(options));
            app::AutoplayOptions play;
            const app::AutoplaySummary summary = app::runAutoplay(host, play);
            if (summary.stuck) {
                std::cerr << "make_author_runs: the autopilot is stuck: " << summary.ending << '\n';
                return 1;
            }
        }
        game::ContentHashes hashes(content);
        for (const fs::directory_entry& entry : fs::directory_iterator(work / "ghosts")) {
            if (entry.path().extension() != ".run") continue;
            game::RunRecord run = game::readRunFile(entry.path());
            // Mode 4's swapped levels drive layouts that have their own author run.
            if (run.key.number != 0) continue;
            game::checkRunContent(run, hashes, true);
            const app::ReplayVerdict verdict = app::verifyRun(run, content);
            if (!verdict.verified) {
                std::cerr << "make_author_runs: " << entry.path().filename().string() << ": "
                          << app::verdictText(verdict) << '\n';
                return 1;
            }
            made.push_back({entry.path(), std::move(run)});
        }
    } catch (const std::exception& e) {
        std::cerr << "make_author_runs: " << e.what() << '\n';
        return 1;
    }
    std::sort(made.begin(), made.end(), [](const Made& a, const Made& b) {
        const int ma = modeOf(a.run.key) == 0 ? 9 : modeOf(a.run.key), mb = modeOf(b.run.key) == 0 ? 9 : modeOf(b.run.key);
        return ma != mb ? ma < mb : a.run.key.level < b.run.key.level;
    });

    fs::create_directories(out);
    for (const fs::directory_entry& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".run") fs::remove(entry.path());
    // One level a line, in the order of the game's modes, so a regeneration reads as a diff.
    std::ofstream index(out / "authors.json");
    index << "{\n  \"runs\": [\n";
    for (size_t i = 0; i < made.size(); ++i) {
        const Made& m = made[i];
        const std::string name = *game::runFileName(m.run.key);
        fs::copy_file(m.file, out / name, fs::copy_options::overwrite_existing);
        const nlohmann::ordered_json line = {{"mode", modeOf(m.run.key)},
                                             {"level", m.run.key.level},
                                             {"file", name},
                                             {"centiseconds", std::llround(static_cast<double>(m.run.seconds) * 100)}};
        index << "    " << line.dump() << (i + 1 < made.size() ? ",\n" : "\n");
    }
    index << "  ]\n}\n";
    index.close();
    fs::remove_all(work);
    std::cout << "make_author_runs: " << made.size() << " author runs in " << out.string() << '\n';
    return index ? 0 : 1;
}
