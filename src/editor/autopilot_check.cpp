/*
 * Runs a level check in a child process: start() writes the level to a temporary file and spawns
 * the program with its output on a pipe, poll() drains that pipe without blocking, and ended()
 * makes the answer from the exit code and the last line printed. A pid_ above zero means a check
 * is running, and out_ and file_ belong to that run until release(). The child is reaped in poll()
 * or stop(), so the owner has to keep calling one of them or wait().
 */
#include "editor/autopilot_check.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace game {

AutopilotCheck::~AutopilotCheck() { stop(); }

bool AutopilotCheck::start(const UserLevel& level, const std::filesystem::path& program,
                           const std::filesystem::path& contentDir, std::string& error) {
    stop();
    finished_.reset();
    report_.clear();
    output_.clear();
    std::string pattern = (std::filesystem::temp_directory_path() / "stuntcar-check-XXXXXX.json").string();
    // Replaces the six X in pattern with a unique name; 5 is the length of the ".json" suffix.
    const int fd = ::mkstemps(pattern.data(), 5);
    if (fd < 0) {
        error = std::string("cannot write the level for the check: ") + std::strerror(errno);
        return false;
    }
    const std::string text = userLevelText(level);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // Set before the first failure exit, so that stop() can remove the file.
    file_ = pattern;
    if (!written) {
        error = "cannot write the level for the check";
        stop();
        return false;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("cannot start the check: ") + std::strerror(errno);
        stop();
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The program and the level's path go as arguments of their own: no shell reads them.
    std::vector<std::string> args = {program.string(), "--play-level", file_.string(), "--headless"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    // Variables set again below, or not wanted in the child, are left out; 21 and 8 are the
    // lengths of the two prefixes.
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "STUNTCAR_CONTENT_DIR=", 21) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0)
            envStrings.emplace_back(*e);
    if (!contentDir.empty()) envStrings.push_back("STUNTCAR_CONTENT_DIR=" + contentDir.string());
    // Pointers are taken once envStrings is complete, since growing it may move the strings.
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // The parent's write end is closed right after the spawn: while it stayed open, poll() would
    // never see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        error = "cannot start " + program.string() + ": " + std::strerror(rc);
        stop();
        return false;
    }
    pid_ = pid;
    out_ = pipeFds[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
    return true;
}

bool AutopilotCheck::poll() {
    // start() clears finished_, so a run cut short by stop() gives false here.
    if (pid_ <= 0) return finished_.has_value();
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n > 0) {
            // Past 64 KiB output is still read but dropped, as a child facing a full pipe would
            // block.
            if (output_.size() < 64 * 1024) output_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return false;
        break;  // end of its output
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) < 0) status = -1;
    ended(status);
    return true;
}

void AutopilotCheck::wait() {
    while (running()) {
        pollfd p{out_, POLLIN, 0};
        ::poll(&p, 1, 1000);
        poll();
    }
}

void AutopilotCheck::release() {
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    std::error_code ec;
    if (!file_.empty()) std::filesystem::remove(file_, ec);
    file_.clear();
}

void AutopilotCheck::ended(int status) {
    pid_ = -1;
    release();
    // A run killed by a signal gets code -1 and so the last of the reports below.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The last line the check printed says how it went.
    std::string line = output_;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    if (const size_t nl = line.rfind('\n'); nl != std::string::npos) line = line.substr(nl + 1);
    finished_ = code == 0;
    if (code == 0 || code == 1)
        report_ = line.empty() ? (code == 0 ? "finished" : "not finished") : line;
    else
        report_ = "the check could not drive the level" + (line.empty() ? std::string() : ": " + line);
}

void AutopilotCheck::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    release();
}

}  // namespace game
