/*
 * Starts a child program with its standard streams on pipes, and can run one to its end, gathering
 * what it prints and how it ended. runProcess gets its child from spawnProcess, then one poll loop
 * feeds the input and reads both outputs until they close, and only then is the child reaped. A
 * caller that uses spawnProcess directly owns the pid and the three descriptors, so closing and
 * waiting are up to it.
 */
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace sc::test {

struct ProcessResult {
    int code = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// A started program and the pipes to its standard input, output and error.
struct SpawnedProcess {
    pid_t pid = 0;
    int in = -1, out = -1, err = -1;
};

// Starts `exe` with `args` and its three standard streams on pipes. `env` entries replace
// or add variables (an empty value removes one). Throws, leaving nothing open, when it
// cannot start.
inline SpawnedProcess spawnProcess(const std::string& exe, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env = {}) {
    // Keyed by name, so an override replaces the inherited value instead of standing beside it.
    // Only the first '=' splits an entry: "A=b=c" gives the name A and the value "b=c".
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        if (value.empty())
            vars.erase(name);
        else
            vars[name] = value;
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : vars) envStrings.push_back(name + "=" + value);
    // Takes pointers into envStrings, so that vector must be complete by now: growing it would
    // move the strings and leave these dangling.
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{exe};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec keeps the raw pipe ends out of the child; the dup2 copies on 0, 1 and 2 don't
    // carry the flag. Otherwise the child would hold the write end of its own input and never see
    // it end.
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    SpawnedProcess p;
    const int spawned = posix_spawn(&p.pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end of an output pipe, reading it would never report the end.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("cannot start " + exe);
    }
    p.in = inPipe[1];
    p.out = outPipe[0];
    p.err = errPipe[0];
    return p;
}

// Runs `exe` with `args`, feeding `input` on its standard input and collecting its output.
// `env` entries replace or add variables (an empty value removes one).
inline ProcessResult runProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& input = {},
                                const std::map<std::string, std::string>& env = {}) {
    const SpawnedProcess child = spawnProcess(exe, args, env);

    // A child that stops reading must not kill the test with SIGPIPE.
    struct sigaction ignore {}, previous {};
    // With the signal ignored, write fails with EPIPE and the loop closes the pipe. This is set
    // after the spawn because an ignored signal stays ignored across exec.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    ProcessResult result;
    size_t written = 0;
    int inFd = child.in;
    if (input.empty()) close(inFd), inFd = -1;
    int outFd = child.out, errFd = child.err;
    // Ends when both outputs are closed, which is not the same as the child having exited.
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            // A hang-up or error also sets revents; the read or write below then meets it and
            // closes the descriptor.
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                const ssize_t w = write(inFd, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 || written == input.size()) close(inFd), inFd = -1;
                continue;
            }
            char buffer[4096];
            const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            std::string& sink = fds[i].fd == outFd ? result.out : result.err;
            if (r > 0) {
                sink.append(buffer, static_cast<size_t>(r));
            } else {
                int& fd = fds[i].fd == outFd ? outFd : errFd;
                close(fd);
                fd = -1;
            }
        }
    }
    if (inFd >= 0) close(inFd);
    sigaction(SIGPIPE, &previous, nullptr);

    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3; death by SIGKILL (9) gives 137.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace sc::test
