// A crash at any durable point of play leaves a store that opens, passes its integrity
// check and holds the progress of whole game events only: the process is killed right
// after each fsync of the saved settings in turn, once per run.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <future>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/open_prefs_store.hpp"
#include "shim_run.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::ProcessResult;

// The starting balance and the payout per level are the fixed terms from which progressOf
// recomputes the coins; if the game pays a different amount, every store with a win looks torn.
constexpr int32_t kStartCoins = 4000;
constexpr int32_t kLevelPayout = 600;
// The usual shell convention for death by a signal: 128 + 9 = 137.
constexpr int kKilled = 128 + SIGKILL;

// Two levels of mode 1 and, with the coins given beforehand, one car bought first.
std::vector<std::string> campaign(const fs::path& dataDir, int levels = 2) {
    return {"--headless", "--autoplay", "--levels", std::to_string(levels), "--seed", "3", "--clock",
            "2024-06-15T15:04:05Z", "--data-dir", dataDir.string()};
}

// SC_CAMPAIGN_LEVELS=N plays a longer campaign in the kill test of kept runs (for a
// measurement by hand; the suite plays two levels).
int keptRunsCampaignLevels() {
    const char* text = std::getenv("SC_CAMPAIGN_LEVELS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 2;
}

// Runs as a separate process without the shim, so its own fsyncs are neither counted nor used as
// kill points.
void giveCoins(const fs::path& dataDir) {
    const ProcessResult r = sc::test::runGame(
        {"--data-dir", dataDir.string(), "prefs", "set", "TotalEarning", std::to_string(kStartCoins)});
    ASSERT_EQ(r.code, 0) << r.err;
}

// A key that is absent or holds another type reads as 0, which is how a car not bought or a level
// not won appears in an early store.
int32_t valueOf(const std::vector<sc::PrefEntry>& entries, const std::string& key) {
    for (const sc::PrefEntry& e : entries)
        if (e.key == key)
            if (const int32_t* n = std::get_if<int32_t>(&e.value)) return *n;
    return 0;
}

bool has(const std::vector<sc::PrefEntry>& entries, const std::string& key) {
    return std::any_of(entries.begin(), entries.end(), [&](const sc::PrefEntry& e) { return e.key == key; });
}

nlohmann::json content(const char* file) {
    std::ifstream in(fs::path(STUNTCAR_DATA_DIR) / file);
    return nlohmann::json::parse(in);
}

// The progress a store holds, counted in game events: daily rewards claimed, cars bought,
// levels won; and whether the keys agree with those counts the way whole events leave them.
struct Progress {
    int claims = 0;
    int carsBought = 0;
    int levelsWon = 0;
    bool whole = true;
    std::string why;
};

Progress progressOf(const std::vector<sc::PrefEntry>& entries) {
    static const nlohmann::json cars = content("cars.json")["cars"];
    static const nlohmann::json rewards = content("frontend.json")["dailyReward"]["rewards"];
    Progress p;
    int64_t coins = kStartCoins;
    for (size_t car = 1; car < cars.size(); ++car) {
        if (valueOf(entries, "car" + std::to_string(car)) != 1) continue;
        ++p.carsBought;
        coins -= cars[car]["price"].get<int64_t>();
    }
    for (int mode = 1; mode <= 5; ++mode)
        p.levelsWon += std::max(0, valueOf(entries, "UnlockedLevel" + std::to_string(mode)) - 1);
    coins += int64_t{kLevelPayout} * p.levelsWon;
    p.claims = valueOf(entries, "currentStreak");
    for (int day = 0; day < p.claims && size_t(day) < rewards.size(); ++day) coins += rewards[size_t(day)]["value"].get<int64_t>();
    if (has(entries, "lastClaimedTime") != (p.claims > 0)) {
        p.whole = false;
        p.why = "claim moment and streak disagree";
    }
    if (coins != valueOf(entries, "TotalEarning")) {
        p.whole = false;
        p.why += " coins " + std::to_string(valueOf(entries, "TotalEarning")) + " where the events make " +
                 std::to_string(coins);
    }
    return p;
}

// Each count is compared on its own, so a gain in one cannot hide a loss in another.
bool notBefore(const Progress& later, const Progress& earlier) {
    return later.claims >= earlier.claims && later.carsBought >= earlier.carsBought &&
           later.levelsWon >= earlier.levelsWon;
}

// Calls one(1) to one(count) in batches of four, waiting for a whole batch before the next begins:
// a count of 10 runs 1 to 4, 5 to 8, then 9 and 10. get() also rethrows an exception that escaped
// from a lane.
void runInParallel(int count, const std::function<void(int)>& one) {
    constexpr int kLanes = 4;
    for (int first = 1; first <= count; first += kLanes) {
        std::vector<std::future<void>> lanes;
        for (int n = first; n < first + kLanes && n <= count; ++n)
            lanes.push_back(std::async(std::launch::async, one, n));
        for (auto& lane : lanes) lane.get();
    }
}

TEST(CampaignKill, EveryFsyncOfAShortCampaignLeavesWholeEventsOnly) {
    signal(SIGPIPE, SIG_IGN);  // once, before the lanes spawn processes side by side
    sc::test::TempDir dir;

    // The run nobody kills: how many durable points it has, and where it ends.
    const fs::path reference = dir / "reference";
    giveCoins(reference);
    ProcessResult whole;
    const sc::test::ShimCounts counts = sc::test::countedRun(campaign(reference), dir / "count", &whole);
    ASSERT_EQ(whole.code, 0) << whole.err;
    ASSERT_GT(counts.syncs, 5);
    // The uninterrupted run has to pass the same check first; otherwise a mismatch in the killed
    // runs could come from the arithmetic here rather than from the crash.
    const Progress end = progressOf(sc::openPrefsStore(reference).prefs->entries());
    ASSERT_TRUE(end.whole) << end.why;
    ASSERT_EQ(end.carsBought, 1) << "the campaign buys a car";
    ASSERT_EQ(end.levelsWon, 2);

    const int points = static_cast<int>(counts.syncs);
    // Slot 0 stays unused so that n, which counts from 1, can be the index. Each lane writes only
    // its own elements, and the flags are int because vector<bool> packs neighbours into shared
    // words, which would be a data race.
    std::vector<std::string> findings(size_t(points) + 1);
    std::vector<int> opened(size_t(points) + 1), halfEvents(size_t(points) + 1), killed(size_t(points) + 1);
    std::vector<Progress> progress(size_t(points) + 1);
    runInParallel(points, [&](int n) {
        // Every kill point gets its own folder, so lanes do not share a store and no run continues
        // from another's progress.
        const fs::path data = dir / ("kill-" + std::to_string(n));
        giveCoins(data);
        const ProcessResult r =
            sc::test::runUnderShim(campaign(data), {{"SC_SHIM_KILL_AT_SYNC", std::to_string(n)}});
        killed[size_t(n)] = r.code == kKilled;
        try {
            sc::PrefsStore store = sc::openPrefsStore(data);
            const bool healthy = !store.warning && store.prefs->integrityOk();
            opened[size_t(n)] = healthy;
            const Progress p = progressOf(store.prefs->entries());
            progress[size_t(n)] = p;
            halfEvents[size_t(n)] = !p.whole;
            if (!healthy || !p.whole)
                findings[size_t(n)] = "after fsync " + std::to_string(n) + ": " + (store.warning ? *store.warning : "") +
                                      p.why;
        } catch (const std::exception& error) {
            // A store that cannot be read leaves opened at 0 and its progress empty, and the text
            // is reported from the main thread after all lanes have finished.
            findings[size_t(n)] = "after fsync " + std::to_string(n) + ": " + error.what();
        }
    });

    // Each crash point holds a prefix of the events: never less than an earlier point, never
    // more than the whole campaign.
    for (int n = 2; n <= points; ++n)
        EXPECT_TRUE(notBefore(progress[size_t(n)], progress[size_t(n - 1)])) << "progress went back at fsync " << n;
    EXPECT_TRUE(notBefore(end, progress[size_t(points)]));

    // Counts the entries equal to 1, so the unused slot 0 adds nothing.
    const auto sum = [](const std::vector<int>& v) { return std::count(v.begin(), v.end(), 1); };
    for (const std::string& f : findings)
        if (!f.empty()) ADD_FAILURE() << f;
    EXPECT_EQ(sum(killed), points) << "every run was killed at its fsync";
    EXPECT_EQ(sum(opened), points);
    EXPECT_EQ(sum(halfEvents), 0);
    std::cout << "campaign kill: " << points << " points killed, " << sum(opened) << " stores opened, "
              << sum(halfEvents) << " half events\n";
    RecordProperty("points_killed", points);
    RecordProperty("stores_opened", static_cast<int>(sum(opened)));
    RecordProperty("half_events", static_cast<int>(sum(halfEvents)));
}

// The fsyncs of the saved settings and of the kept runs (the temporary file, the folder).
const std::map<std::string, std::string> kStoreAndGhosts{{"SC_SHIM_PATH", "prefs.sqlite3:ghosts"}};

std::vector<std::string> withGhosts(std::vector<std::string> args) {
    args.push_back("--save-ghosts");
    return args;
}

// Levels whose bests the store holds without their kept run beside them, and the
// temporary files of run writes lying in the ghosts folder.
struct Ghosts {
    int bestsWithoutRun = 0;
    int temporaries = 0;
    std::string why;
};

Ghosts ghostsOf(const fs::path& data, const std::vector<sc::PrefEntry>& entries) {
    Ghosts g;
    for (const sc::PrefEntry& e : entries) {
        for (const char* prefix : {"BestScore", "BestTime"}) {
            if (e.key.rfind(prefix, 0) != 0) continue;
            const std::string rest = e.key.substr(std::string_view(prefix).size());  // "M_L"
            const size_t bar = rest.find('_');
            const std::string mode = rest.substr(0, bar), level = rest.substr(bar + 1);
            const fs::path run = data / "ghosts" / (mode == "0" ? "timed-" + level + ".run" : "arena-" + mode + "-" + level + ".run");
            if (fs::is_regular_file(run) && fs::file_size(run) > 0) continue;
            ++g.bestsWithoutRun;
            g.why += " " + e.key + " without " + run.filename().string();
        }
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data / "ghosts", ec))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++g.temporaries;
    return g;
}

TEST(CampaignKill, EveryFsyncOfACampaignKeepingItsRunsLeavesNoBestWithoutItsRun) {
    signal(SIGPIPE, SIG_IGN);
    sc::test::TempDir dir;
    const fs::path reference = dir / "reference";
    giveCoins(reference);
    auto faults = kStoreAndGhosts;
    faults["SC_SHIM_COUNT_FILE"] = (dir / "count").string();
    const ProcessResult whole = sc::test::runUnderShim(withGhosts(campaign(reference, keptRunsCampaignLevels())), faults);
    ASSERT_EQ(whole.code, 0) << whole.err;
    long syncs = 0;
    std::ifstream(dir / "count") >> syncs;
    {
        const auto entries = sc::openPrefsStore(reference).prefs->entries();
        const Ghosts g = ghostsOf(reference, entries);
        ASSERT_EQ(g.bestsWithoutRun, 0) << g.why;
        ASSERT_TRUE(has(entries, "BestScore1_1") || has(entries, "BestTime1_1")) << "the campaign sets bests";
    }

    const int points = static_cast<int>(syncs);
    std::vector<int> killed(size_t(points) + 1), halfEvents(size_t(points) + 1), orphans(size_t(points) + 1),
        leftByKill(size_t(points) + 1), leftAfterStart(size_t(points) + 1);
    std::vector<std::string> findings(size_t(points) + 1);
    runInParallel(points, [&](int n) {
        const fs::path data = dir / ("kill-" + std::to_string(n));
        giveCoins(data);
        auto kill = kStoreAndGhosts;
        kill["SC_SHIM_KILL_AT_SYNC"] = std::to_string(n);
        killed[size_t(n)] =
            sc::test::runUnderShim(withGhosts(campaign(data, keptRunsCampaignLevels())), kill).code == kKilled;
        try {
            std::vector<sc::PrefEntry> entries;
            {
                sc::PrefsStore store = sc::openPrefsStore(data);
                entries = store.prefs->entries();
            }
            const Progress p = progressOf(entries);
            halfEvents[size_t(n)] = !p.whole;
            const Ghosts g = ghostsOf(data, entries);
            orphans[size_t(n)] = g.bestsWithoutRun;
            leftByKill[size_t(n)] = g.temporaries;
            // The next start of the game clears what the kill left.
            const ProcessResult next =
                sc::test::runGame({"--headless", "--frames", "2", "--data-dir", data.string()});
            if (next.code != 0) findings[size_t(n)] = "the next start failed: " + next.err;
            leftAfterStart[size_t(n)] = ghostsOf(data, entries).temporaries;
            if (!p.whole || g.bestsWithoutRun) findings[size_t(n)] += p.why + g.why;
        } catch (const std::exception& error) {
            findings[size_t(n)] = error.what();
        }
    });
    const auto sum = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); };
    for (int n = 1; n <= points; ++n)
        if (!findings[size_t(n)].empty()) ADD_FAILURE() << "after fsync " << n << ": " << findings[size_t(n)];
    EXPECT_EQ(sum(killed), points);
    EXPECT_EQ(sum(halfEvents), 0);
    EXPECT_EQ(sum(orphans), 0);
    EXPECT_EQ(sum(leftAfterStart), 0);
    std::cout << "campaign kill with kept runs: " << points << " points killed, " << sum(halfEvents) << " half events, "
              << sum(orphans) << " bests without their run, " << sum(leftByKill) << " temporary files left by the kills, "
              << sum(leftAfterStart) << " after the next start\n";
    RecordProperty("points_killed", points);
    RecordProperty("half_events", sum(halfEvents));
    RecordProperty("bests_without_run", sum(orphans));
    RecordProperty("temporaries_after_start", sum(leftAfterStart));
}

// A failed fsync is never counted as saved: from that fsync on every save of the campaign
// fails, the player is told once, the run ends with an error, and the store still opens
// whole. A single failed fsync is got over by reopening the store: the progress is all
// saved by the end.
TEST(CampaignKill, AFailedFsyncAtAnyPointIsToldAndTheStoreRecoversFromASingleOne) {
    signal(SIGPIPE, SIG_IGN);
    sc::test::TempDir dir;
    const fs::path reference = dir / "reference";
    giveCoins(reference);
    ProcessResult whole;
    const sc::test::ShimCounts counts = sc::test::countedRun(campaign(reference), dir / "count", &whole);
    ASSERT_EQ(whole.code, 0) << whole.err;
    const std::vector<sc::PrefEntry> end = sc::openPrefsStore(reference).prefs->entries();

    const auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    const int points = static_cast<int>(counts.syncs);
    std::vector<std::string> findings(size_t(points) + 1);
    std::vector<int> recovered(size_t(points) + 1);
    runInParallel(points, [&](int n) {
        std::string& f = findings[size_t(n)];
        for (bool sticky : {true, false}) {
            const fs::path data = dir / ((sticky ? "from-" : "at-") + std::to_string(n));
            giveCoins(data);
            const ProcessResult r = sc::test::runUnderShim(
                campaign(data), {{sticky ? "SC_SHIM_EIO_FROM_SYNC" : "SC_SHIM_EIO_AT_SYNC", std::to_string(n)}});
            const std::string what = (sticky ? " (every fsync from it failing)" : " (that fsync alone failing)");
            const int told = count(r.err, "progress could not be saved");
            try {
                sc::PrefsStore store = sc::openPrefsStore(data);
                if (store.warning || !store.prefs->integrityOk()) f += what + " the store is not whole";
                const std::vector<sc::PrefEntry> kept = store.prefs->entries();
                const Progress p = progressOf(kept);
                if (!p.whole) f += what + p.why;
                if (!sticky) recovered[size_t(n)] = kept == end;
                // Told once and ended with an error, or (a sync of the closing checkpoint,
                // after every write was synced in the log) nothing lost and nothing to tell.
                const bool toldOnce = r.code == 1 && told == 1;
                const bool nothingLost = r.code == 0 && told == 0 && kept == end;
                if (!toldOnce && !nothingLost)
                    f += what + " exit " + std::to_string(r.code) + ", told " + std::to_string(told) + " times:\n" + r.err;
            } catch (const std::exception& error) {
                f += what + error.what();
            }
        }
    });
    for (int n = 1; n <= points; ++n)
        if (!findings[size_t(n)].empty()) ADD_FAILURE() << "fsync " << n << ":" << findings[size_t(n)];
    const int whole_ = static_cast<int>(std::count(recovered.begin(), recovered.end(), 1));
    // The last few saves come too late for a retry before the campaign ends: they are told.
    EXPECT_GE(whole_, points - 3) << "a single failed fsync loses nothing once the store reopens";
    std::cout << "failed fsync: " << points << " points, " << whole_ << " recovered everything\n";
}

// Kills a single "prefs set" on a folder that does not exist yet, once after each fsync, so the
// kills fall while the store is still being created. Ordinary runs must then be able to list and
// reset what is left.
TEST(CampaignKill, AKillDuringTheVeryFirstStartNeverLeavesAStoreThatWillNotOpen) {
    signal(SIGPIPE, SIG_IGN);
    sc::test::TempDir dir;
    const auto first = [&](const fs::path& data) {
        return std::vector<std::string>{"--data-dir", data.string(), "prefs", "set", "TotalEarning", "600"};
    };
    const sc::test::ShimCounts counts = sc::test::countedRun(first(dir / "reference"), dir / "count");
    ASSERT_GT(counts.syncs, 1);
    for (long n = 1; n <= counts.syncs; ++n) {
        SCOPED_TRACE("killed after fsync " + std::to_string(n));
        const fs::path data = dir / ("kill-" + std::to_string(n));
        EXPECT_EQ(sc::test::runUnderShim(first(data), {{"SC_SHIM_KILL_AT_SYNC", std::to_string(n)}}).code, kKilled);
        const ProcessResult list = sc::test::runGame({"--data-dir", data.string(), "prefs", "list"});
        EXPECT_EQ(list.code, 0) << list.err;
        // The value is either absent or complete; both are accepted, because a kill may land
        // before or after the commit.
        EXPECT_TRUE(list.out.empty() || list.out == "TotalEarning\tint\t600\n") << list.out;
        const ProcessResult reset = sc::test::runGame({"--data-dir", data.string(), "prefs", "reset"});
        EXPECT_EQ(reset.code, 0) << reset.err;
        // Opened directly only after the list and reset runs, so this checks the store as those
        // commands leave it.
        sc::PrefsStore store = sc::openPrefsStore(data);
        EXPECT_EQ(store.warning, std::nullopt);
        EXPECT_TRUE(store.prefs->integrityOk());
    }
}

}  // namespace
