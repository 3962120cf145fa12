// A crash at any durable point of play leaves a store that opens, passes its integrity
// check and holds the progress of whole game events only: the process is killed right
// after each fsync of the saved settings in turn, once per run.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/open_prefs_store.hpp"
#include "shim_run.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::ProcessResult;

constexpr int32_t kStartCoins = 4000;
constexpr int32_t kLevelPayout = 600;
constexpr int kKilled = 128 + SIGKILL;

// Two levels of mode 1 and, with the coins given beforehand, one car bought first.
std::vector<std::string> campaign(const fs::path& dataDir) {
    return {"--headless", "--autoplay", "--levels", "2", "--seed", "3", "--clock", "2024-06-15T15:04:05Z",
            "--data-dir", dataDir.string()};
}

void giveCoins(const fs::path& dataDir) {
    const ProcessResult r = sc::test::runGame(
        {"--data-dir", dataDir.string(), "prefs", "set", "TotalEarning", std::to_string(kStartCoins)});
    ASSERT_EQ(r.code, 0) << r.err;
}

int32_t valueOf(const std::vector<sc::PrefEntry>& entries, const std::string& key) {
    for (const sc::PrefEntry& e : entries)
        if (e.key == key)
            if (const int32_t* n = std::get_if<int32_t>(&e.value)) return *n;
    return 0;
}

// The progress a store holds, in game events: cars bought, then levels won.
struct Progress {
    int carsBought = 0;
    int levelsWon = 0;
    int32_t coins = 0;
    bool operator==(const Progress&) const = default;
};

Progress progressOf(const std::vector<sc::PrefEntry>& entries) {
    Progress p;
    for (int car = 1; car < 20; ++car) p.carsBought += valueOf(entries, "car" + std::to_string(car)) == 1;
    p.levelsWon = std::max(0, valueOf(entries, "UnlockedLevel1") - 1);
    p.coins = valueOf(entries, "TotalEarning");
    return p;
}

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
    const Progress end = progressOf(sc::openPrefsStore(reference).prefs->entries());
    ASSERT_EQ(end.carsBought, 1) << "the campaign buys a car";
    ASSERT_EQ(end.levelsWon, 2);
    const int32_t price = kStartCoins + 2 * kLevelPayout - end.coins;

    // The only states whole events can leave, in the campaign's order.
    const std::vector<Progress> allowed = {
        {0, 0, kStartCoins},
        {1, 0, kStartCoins - price},
        {1, 1, kStartCoins - price + kLevelPayout},
        {1, 2, kStartCoins - price + 2 * kLevelPayout},
    };

    const int points = static_cast<int>(counts.syncs);
    std::vector<std::string> findings(size_t(points) + 1);
    std::vector<int> opened(size_t(points) + 1), halfEvents(size_t(points) + 1), killed(size_t(points) + 1);
    runInParallel(points, [&](int n) {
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
            const bool whole = std::find(allowed.begin(), allowed.end(), p) != allowed.end();
            halfEvents[size_t(n)] = !whole;
            if (!healthy || !whole)
                findings[size_t(n)] = "after fsync " + std::to_string(n) + ": " + (store.warning ? *store.warning : "") +
                                      " cars " + std::to_string(p.carsBought) + " won " +
                                      std::to_string(p.levelsWon) + " coins " + std::to_string(p.coins);
        } catch (const std::exception& error) {
            findings[size_t(n)] = "after fsync " + std::to_string(n) + ": " + error.what();
        }
    });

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
        EXPECT_TRUE(list.out.empty() || list.out == "TotalEarning\tint\t600\n") << list.out;
        const ProcessResult reset = sc::test::runGame({"--data-dir", data.string(), "prefs", "reset"});
        EXPECT_EQ(reset.code, 0) << reset.err;
        sc::PrefsStore store = sc::openPrefsStore(data);
        EXPECT_EQ(store.warning, std::nullopt);
        EXPECT_TRUE(store.prefs->integrityOk());
    }
}

}  // namespace
