#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace sc::test {

inline std::vector<std::string> automationSession(const std::filesystem::path& data) {
    return {"--headless", "--automation", "--seed", "1", "--clock", "2024-06-15T15:04:05Z", "--data-dir", data.string()};
}

// A game left running: an automation session whose input stays open, so it holds its data
// folder until its input ends or it is killed.
class RunningGame {
public:
    explicit RunningGame(const std::filesystem::path& data, const std::map<std::string, std::string>& faults = {}) {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        std::vector<std::string> args{STUNTCAR_EXE};
        for (const std::string& a : automationSession(data)) args.push_back(a);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        std::map<std::string, std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        if (!faults.empty()) {
            vars["LD_PRELOAD"] = FAULT_SHIM;
            vars["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
            for (const auto& [name, value] : faults) vars[name] = value;
        }
        std::vector<std::string> env;
        for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, STUNTCAR_EXE, &actions, nullptr, argv.data(), envp.data());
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
    // Sends one request (a frame by default) and reads the reply: empty from a game that
    // ended instead.
    std::string ask(const std::string& request = "{\"cmd\":\"frames\",\"n\":1}") {
        const std::string line = request + "\n";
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

}  // namespace sc::test
