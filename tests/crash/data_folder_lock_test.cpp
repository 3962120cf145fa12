// One game per data folder, through the real executable: a second game is refused, the
// prefs tool reads beside a running game but does not write, and a killed game frees the
// folder at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "shim_run.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::ProcessResult;

constexpr int kKilled = 128 + SIGKILL;

std::vector<std::string> session(const fs::path& data) {
    return {"--headless", "--automation", "--seed", "1", "--clock", "2024-06-15T15:04:05Z", "--data-dir", data.string()};
}

// A game left running: an automation session whose input stays open, so it holds its data
// folder until its input ends or it is killed.
class RunningGame {
public:
    explicit RunningGame(const fs::path& data) {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        std::vector<std::string> args{STUNTCAR_EXE};
        for (const std::string& a : session(data)) args.push_back(a);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        const int spawned = posix_spawn(&pid_, STUNTCAR_EXE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        if (spawned != 0) throw std::runtime_error("cannot start the game");
        input_ = in[1];
        output_ = out[0];
        errors_ = err[0];
    }
    ~RunningGame() {
        if (pid_ > 0) kill();
        close(input_);
        close(output_);
        close(errors_);
    }
    // Asks for a frame and reads the reply: an ok once the game runs, empty from a game
    // that ended instead.
    std::string ask() {
        const std::string line = "{\"cmd\":\"frames\",\"n\":1}\n";
        (void)!write(input_, line.data(), line.size());
        std::string reply;
        char c = 0;
        while (read(output_, &c, 1) == 1 && c != '\n') reply += c;
        return reply;
    }
    pid_t pid() const { return pid_; }
    // Ends its input and waits: the exit status, and what it wrote on standard error.
    std::pair<int, std::string> finish() {
        close(input_);
        input_ = -1;
        std::string err;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(errors_, buffer, sizeof buffer)) > 0) err.append(buffer, static_cast<size_t>(n));
        return {wait(), err};
    }
    // SIGKILL, as a crash: no destructor runs, nothing is unlocked by the game itself.
    int kill() {
        ::kill(pid_, SIGKILL);
        return wait();
    }

private:
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1, errors_ = -1;
};

TEST(DataFolderLock, OfTwoGamesStartedTogetherExactlyOneRunsAndTheOtherNamesTheFolder) {
    signal(SIGPIPE, SIG_IGN);  // the refused game's input may already be closed
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Both are under way before either is asked anything; the one that runs keeps
        // running until its input ends, whatever the order they reach the lock in.
        RunningGame a(data), b(data);
        const std::string replyA = a.ask(), replyB = b.ask();
        const bool aRuns = replyA.find("\"ok\":true") != std::string::npos;
        const bool bRuns = replyB.find("\"ok\":true") != std::string::npos;
        ASSERT_NE(aRuns, bRuns) << "exactly one runs: '" << replyA << "' '" << replyB << "'";
        RunningGame& running = aRuns ? a : b;
        RunningGame& other = aRuns ? b : a;
        const pid_t holder = running.pid();
        const auto [code, err] = other.finish();
        EXPECT_EQ(code, 1) << err;
        EXPECT_NE(err.find("the data folder " + data.string() + " is in use by another stuntcar (process " +
                           std::to_string(holder) + ")"),
                  std::string::npos)
            << err;
        EXPECT_EQ(running.finish().first, 0);
    }
}

TEST(DataFolderLock, ASecondGameAndThePrefsToolsWritesAreRefusedWhileOneRunsAndAKillFreesTheFolder) {
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    ASSERT_EQ(sc::test::runGame({"--data-dir", data.string(), "prefs", "set", "TotalEarning", "700"}).code, 0);
    RunningGame game(data);
    ASSERT_NE(game.ask().find("\"ok\":true"), std::string::npos);

    const ProcessResult second = sc::test::runProcess(STUNTCAR_EXE, session(data), "{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find(data.string()), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("(process " + std::to_string(game.pid()) + ")"), std::string::npos) << second.err;

    // Reading works beside the game; a change is refused and nothing is written.
    const ProcessResult get = sc::test::runGame({"--data-dir", data.string(), "prefs", "get", "TotalEarning"});
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_EQ(get.out, "700\n");
    for (const std::vector<std::string>& change :
         {std::vector<std::string>{"set", "TotalEarning", "1"}, {"set-text", "GameOver", "x"}, {"delete", "TotalEarning"},
          {"reset"}}) {
        std::vector<std::string> args{"--data-dir", data.string(), "prefs"};
        args.insert(args.end(), change.begin(), change.end());
        const ProcessResult r = sc::test::runGame(args);
        EXPECT_EQ(r.code, 1) << change[0];
        EXPECT_NE(r.err.find("the data folder " + data.string() + " is in use"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("close the game to change saved settings"), std::string::npos) << r.err;
    }

    // A crash holds nothing: the next game and the tool run at once.
    EXPECT_EQ(game.kill(), kKilled);
    EXPECT_EQ(sc::test::runGame({"--data-dir", data.string(), "prefs", "set", "TotalEarning", "800"}).code, 0);
    const ProcessResult after = sc::test::runProcess(STUNTCAR_EXE, session(data), "{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(sc::test::runGame({"--data-dir", data.string(), "prefs", "get", "TotalEarning"}).out, "800\n");
}

TEST(DataFolderLock, AGameKilledAtAnyMomentOfItsStartLeavesTheFolderFree) {
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    for (int sync = 1; sync <= 3; ++sync) {
        SCOPED_TRACE("killed after fsync " + std::to_string(sync));
        const ProcessResult killed = sc::test::runUnderShim(session(data), {{"SC_SHIM_KILL_AT_SYNC", std::to_string(sync)}},
                                                            "{\"cmd\":\"prefs.set\",\"key\":\"a\",\"value\":1}\n"
                                                            "{\"cmd\":\"prefs.set\",\"key\":\"b\",\"value\":2}\n"
                                                            "{\"cmd\":\"prefs.set\",\"key\":\"c\",\"value\":3}\n");
        EXPECT_EQ(killed.code, kKilled) << killed.err;
        const ProcessResult next = sc::test::runProcess(STUNTCAR_EXE, session(data), "{\"cmd\":\"quit\"}\n");
        EXPECT_EQ(next.code, 0) << next.err;
    }
}

}  // namespace
