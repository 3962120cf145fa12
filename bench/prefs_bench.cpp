// Saved settings on the real SQLite store in a temporary directory: read latency and
// durable (synchronous=FULL, one transaction per write) write latency and throughput.
// Goal: at least 5,000 durable writes per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/prefs/sqlite_prefs.hpp"

namespace {

class BenchStore {
public:
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "stuntcar-prefs-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        prefs_ = std::make_unique<sc::SqlitePrefs>(dir_ / "prefs.sqlite3");
        // A store about the size of a player's: the fixed keys plus per-mode and per-car keys.
        for (int i = 0; i < 60; ++i) prefs_->setInt("key" + std::to_string(i), i);
        prefs_->setInt("TotalEarning", 1800);
        prefs_->setString("lastClaimedTime", "6/15/2024 3:04:05 PM");
    }
    ~BenchStore() {
        prefs_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    sc::SqlitePrefs& prefs() { return *prefs_; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<sc::SqlitePrefs> prefs_;
};

void BM_GetIntPresent(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize(store.prefs().getInt("TotalEarning"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntPresent);

void BM_GetIntAbsent(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize(store.prefs().getInt("car7adsShown"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntAbsent);

void BM_GetString(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize(store.prefs().getString("lastClaimedTime"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetString);

// The game's usual write: a counter read and written back in the same step.
void BM_SetIntReadModifyWrite(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) store.prefs().setInt("TotalEarning", store.prefs().getInt("TotalEarning") + 600);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntReadModifyWrite)->UseRealTime();

void BM_SetIntOverwrite(benchmark::State& state) {
    BenchStore store;
    int32_t n = 0;
    for (auto _ : state) store.prefs().setInt("TotalEarning", ++n);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntOverwrite)->UseRealTime();

// What the disk itself allows on the store's file system: a small record appended to a
// file and made durable with fdatasync, one at a time. A durable write of the store cannot
// beat it; the ratio of the two rates is what the store costs on top.
void BM_DiskAppendFdatasync(benchmark::State& state) {
    BenchStore store;
    const std::string file = (store.dir() / "append.log").string();
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot open a file beside the store");
        return;
    }
    const char record[48] = "TotalEarning=1800";
    for (auto _ : state) {
        if (write(fd, record, sizeof record) != static_cast<ssize_t>(sizeof record) || fdatasync(fd) != 0) {
            state.SkipWithError("append or fdatasync failed");
            break;
        }
    }
    close(fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DiskAppendFdatasync)->UseRealTime();

void BM_SetIntNewKeys(benchmark::State& state) {
    BenchStore store;
    int n = 0;
    for (auto _ : state) {
        ++n;
        store.prefs().setInt("new" + std::to_string(n), n);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntNewKeys)->UseRealTime();

// Each text differs: SQLite skips writing a page whose bytes do not change, so rewriting
// the same text would measure no disk write at all.
void BM_SetString(benchmark::State& state) {
    BenchStore store;
    std::string text = "6/15/2024 3:04:05 PM #";
    const size_t counterAt = text.size();
    int n = 0;
    for (auto _ : state) {
        text.resize(counterAt);
        text += std::to_string(++n);
        store.prefs().setString("lastClaimedTime", text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetString)->UseRealTime();

void BM_DeleteAllAndRefill(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) {
        store.prefs().deleteAll();
        store.prefs().setInt("consentShown", 1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DeleteAllAndRefill)->UseRealTime();

// A session of the game: the store opened, a hundred durable writes, the store closed,
// per write. On a store played on before, the log the store keeps between sessions already
// has its working size and every commit writes over blocks the file has; with the log
// taken away at each close (as SQLite does unless told to keep it) every session grows a
// new one and each commit also syncs the file's new length. Both against
// BM_DiskAppendFdatasync of the same run.
void sessionWrites(benchmark::State& state, bool keptLog) {
    std::string pattern = (std::filesystem::temp_directory_path() / "stuntcar-prefs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::filesystem::path dir = pattern, file = dir / "prefs.sqlite3";
    {
        // Earlier play: more than a checkpoint's worth of writes, so the log has cycled.
        sc::SqlitePrefs earlier(file);
        for (int i = 0; i < 1200; ++i) earlier.setInt("key" + std::to_string(i % 60), i);
    }
    constexpr int kWritesPerSession = 100;
    int32_t n = 0;
    std::error_code ec;
    for (auto _ : state) {
        if (!keptLog) {
            state.PauseTiming();
            for (const char* side : {"-wal", "-shm"}) std::filesystem::remove(std::filesystem::path(file) += side, ec);
            state.ResumeTiming();
        }
        sc::SqlitePrefs prefs(file);
        for (int i = 0; i < kWritesPerSession; ++i) prefs.setInt("TotalEarning", ++n);
    }
    state.SetItemsProcessed(state.iterations() * kWritesPerSession);
    std::filesystem::remove_all(dir, ec);
}
void BM_SessionWritesUsedStore(benchmark::State& state) { sessionWrites(state, true); }
BENCHMARK(BM_SessionWritesUsedStore)->UseRealTime();
void BM_SessionWritesNewLogEachSession(benchmark::State& state) { sessionWrites(state, false); }
BENCHMARK(BM_SessionWritesNewLogEachSession)->UseRealTime();

}  // namespace
