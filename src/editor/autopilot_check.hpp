#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "editor/user_level.hpp"

// "Check with autopilot": the level is written to a file of its own and driven by another
// run of the game (`--play-level FILE --headless`), so the editor stays responsive and its
// scene is never touched. The answer is that run's report line.
namespace game {

class AutopilotCheck {
public:
    AutopilotCheck() = default;
    ~AutopilotCheck();
    AutopilotCheck(const AutopilotCheck&) = delete;
    AutopilotCheck& operator=(const AutopilotCheck&) = delete;

    // Starts checking `level` with `program`; false with `error` set when it cannot start.
    // A check already running is stopped first.
    bool start(const UserLevel& level, const std::filesystem::path& program, const std::filesystem::path& contentDir,
               std::string& error);
    // Reads what the check printed so far; true once it ended (the answer is then set).
    bool poll();
    // Waits for the check to end (tests and automation).
    void wait();
    bool running() const { return pid_ > 0; }
    // After it ended: whether the autopilot finished, and the report ("finished in 31.42 s").
    const std::optional<bool>& finished() const { return finished_; }
    const std::string& report() const { return report_; }
    void stop();

private:
    void ended(int status);
    // Closes the pipe and removes the level's file.
    void release();
    pid_t pid_ = -1;
    int out_ = -1;
    std::filesystem::path file_;
    std::string output_;
    std::optional<bool> finished_;
    std::string report_;
};

}  // namespace game
