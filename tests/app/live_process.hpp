#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "run_process.hpp"

namespace sc::test {

// A program spoken to one line at a time, as the automation protocol is: each request
// written waits for its reply line, so a test can change the world (a file) between two
// requests. Its error output is collected for the end. The process is ended and reaped
// when the object goes. `env` as for runProcess.
class LiveProcess {
public:
    LiveProcess(const std::string& exe, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = {}) {
        const SpawnedProcess child = spawnProcess(exe, args, env);
        pid_ = child.pid;
        in_ = child.in;
        out_ = child.out;
        err_ = child.err;
        // A child that stops reading must not kill the test with SIGPIPE.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~LiveProcess() {
        closeInput();
        if (pid_ > 0) {
            // Given a moment to quit by itself (its input closed), then made to.
            if (!waitFor(std::chrono::seconds(10))) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
        sigaction(SIGPIPE, &previous_, nullptr);
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;

    // Writes `line` and returns the next line of output; empty when none came in `limit`
    // (the program stuck or gone).
    std::string request(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        const std::string text = line + "\n";
        if (in_ < 0 || write(in_, text.data(), text.size()) != ssize_t(text.size())) return {};
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const size_t newline = pending_.find('\n');
            if (newline != std::string::npos) {
                std::string reply = pending_.substr(0, newline);
                pending_.erase(0, newline + 1);
                return reply;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(int(left.count()))) return {};
        }
    }
    void closeInput() {
        if (in_ >= 0) close(in_), in_ = -1;
    }
    // Waits for the program to end (its input closed or a quit sent); false when it has not
    // by `limit`. Its error output is read meanwhile.
    bool waitFor(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                pid_ = 0;
                break;
            }
            if (std::chrono::steady_clock::now() > until) return false;
            readSome(20);
        }
        while (readSome(0)) {
        }
        return true;
    }
    int exitCode() const { return code_; }
    const std::string& errors() const { return errors_; }

private:
    // Reads what is there on either output within `ms`; false when nothing came.
    bool readSome(int ms) {
        pollfd fds[2];
        int n = 0;
        if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
        if (n == 0) return false;
        const int ready = poll(fds, nfds_t(n), ms);
        if (ready <= 0) return false;
        bool got = false;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            char buffer[4096];
            const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            const bool isOut = fds[i].fd == out_;
            if (r > 0) {
                (isOut ? pending_ : errors_).append(buffer, size_t(r));
                got = true;
            } else {
                close(fds[i].fd);
                (isOut ? out_ : err_) = -1;
            }
        }
        return got;
    }

    pid_t pid_ = 0;
    int in_ = -1, out_ = -1, err_ = -1;
    int code_ = -1;
    std::string pending_, errors_;
    struct sigaction previous_ {};
};

}  // namespace sc::test
