#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "engine/prefs/sqlite_prefs.hpp"
#include "platform/engine.hpp"

namespace game {

// Keeps the player informed about saving: a game write the store could not save is an
// error in the log and, once per run, a toast; held-back writes are tried again every
// retrySeconds of real time between frames, so a lock held elsewhere never stalls a frame.
class SaveWatch final : public sc::EngineSystem {
public:
    static constexpr double retrySeconds = 0.5;

    SaveWatch(sc::Engine& engine, sc::SqlitePrefs& prefs);
    ~SaveWatch() override;
    SaveWatch(const SaveWatch&) = delete;
    SaveWatch& operator=(const SaveWatch&) = delete;

    void afterFrame() override;

    // Game writes that failed to save in this run (retries not counted).
    size_t failures() const { return failures_; }
    // The first failure of the run, as logged.
    const std::optional<std::string>& firstFailure() const { return firstFailure_; }

private:
    void heard(const sc::SqlitePrefsError* failure);

    sc::Engine& engine_;
    sc::SqlitePrefs& prefs_;
    size_t failures_ = 0;
    bool failing_ = false;
    bool retrying_ = false;
    bool toldPlayer_ = false;
    double nextRetry_ = 0;
    std::optional<std::string> firstFailure_;
};

}  // namespace game
