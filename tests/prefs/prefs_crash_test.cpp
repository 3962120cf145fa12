// A write that has returned survives the process being killed at any moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/sqlite_prefs.hpp"
#include "temp_dir.hpp"

// Kills a writer process in mid-stream, again and again, and checks that the store holds what the
// writer acknowledged. runAndKill launches the helper with its stdout on a pipe, collects sequence
// numbers, kills it and drains the pipe. The test then opens the same file and compares it with a
// model made of a list of surviving writes and one counter value. Each round starts numbering
// after the write that was in flight, so the file and the model grow together over the rounds.
extern char** environ;

namespace {

// Starts the writer, reads `acksBeforeKill` acknowledgements, kills it with SIGKILL and
// returns every acknowledgement it sent, including those still in the pipe.
std::vector<uint32_t> runAndKill(const std::filesystem::path& file, uint32_t first, int acksBeforeKill) {
    int fds[2];
    // Close-on-exec keeps both original descriptors out of the writer. The copy made by dup2 as
    // its stdout lacks the flag, so it is the only write end the writer holds.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string firstText = std::to_string(first);
    std::string exe = PREFS_CRASH_WRITER;
    std::string path = file.string();
    char* argv[] = {exe.data(), path.data(), const_cast<char*>(firstText.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held its own write end, read would never report end of file and the
    // draining loop after the kill would hang.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + exe);
    }

    std::vector<uint32_t> acks;
    auto readOne = [&]() -> bool {
        uint32_t n = 0;
        size_t got = 0;
        // A pipe may deliver the four bytes in pieces, so they are gathered until the number is
        // whole. End of file in the middle of a number drops the fragment.
        while (got < sizeof n) {
            const ssize_t r = read(fds[0], reinterpret_cast<char*>(&n) + got, sizeof n - got);
            if (r == 0) return false;
            if (r < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            got += static_cast<size_t>(r);
        }
        acks.push_back(n);
        return true;
    };
    while (static_cast<int>(acks.size()) < acksBeforeKill && readOne()) {
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (readOne()) {
    }
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself: " << status;
    return acks;
}

TEST(PrefsCrashSafety, EveryAcknowledgedWriteSurvivesSigkill) {
    sc::test::TempDir dir;
    const std::filesystem::path file = dir / "prefs.sqlite3";
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> acksBeforeKill(1, 150);

    auto keyOf = [](uint32_t n) {
        std::string key = n % 3 == 1 ? "i" : "t";
        key += std::to_string(n);
        return key;
    };
    auto holds = [&](sc::SqlitePrefs& prefs, uint32_t n) {
        if (n % 3 == 1) return prefs.getInt(keyOf(n)) == static_cast<int32_t>(n);
        return prefs.getString(keyOf(n)) == "text " + std::to_string(n);
    };

    std::vector<uint32_t> survivors;  // every write known to be committed, counter aside
    int32_t counter = 0;
    uint32_t first = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<uint32_t> acks = runAndKill(file, first, acksBeforeKill(rng));
        ASSERT_FALSE(acks.empty());
        for (size_t i = 0; i < acks.size(); ++i) ASSERT_EQ(acks[i], first + i) << "acknowledgements in order";
        // The write after the last acknowledgement may or may not have been committed.
        const uint32_t inFlight = acks.back() + 1;

        sc::SqlitePrefs prefs(file);
        ASSERT_TRUE(prefs.integrityOk());
        for (uint32_t n : acks) {
            if (n % 3 == 0) {
                // Counter writes replace each other, so only the last one can be checked.
                // Acknowledgements 0 to 7 leave counter at 6 and add 1, 2, 4, 5 and 7 to
                // survivors; write 8 is then in flight.
                counter = static_cast<int32_t>(n);
            } else {
                ASSERT_TRUE(holds(prefs, n)) << "acknowledged write " << n << " lost";
                survivors.push_back(n);
            }
        }
        if (inFlight % 3 == 0) {
            if (prefs.getInt("counter") == static_cast<int32_t>(inFlight)) counter = static_cast<int32_t>(inFlight);
        } else if (holds(prefs, inFlight)) {
            survivors.push_back(inFlight);
        }
        EXPECT_EQ(prefs.getInt("counter"), counter);
        // Nothing was written beyond the write in flight, and nothing was lost earlier.
        EXPECT_EQ(prefs.entries().size(), survivors.size() + 1);
        // The in-flight number is skipped even if its write was lost.
        first = inFlight + 1;
    }

    sc::SqlitePrefs prefs(file);
    for (uint32_t n : survivors) ASSERT_TRUE(holds(prefs, n)) << n;
}

}  // namespace
