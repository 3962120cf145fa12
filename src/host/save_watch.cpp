/*
 * Hears from the settings store how saving goes and, after a frame, retries what is still unsaved.
 * Results arrive in heard(), where retrying_ tells a repeated attempt from a new write.
 */
#include "host/save_watch.hpp"

namespace game {

SaveWatch::SaveWatch(sc::Engine& engine, sc::SqlitePrefs& prefs) : engine_(engine), prefs_(prefs) {
    prefs_.setSaveListener([this](const sc::SqlitePrefsError* failure) { heard(failure); });
    engine_.addSystem(this);
}

// The engine and the store both refer to this object, so both must let go of it while they still
// exist.
SaveWatch::~SaveWatch() {
    engine_.removeSystem(this);
    prefs_.setSaveListener(nullptr);
}

void SaveWatch::heard(const sc::SqlitePrefsError* failure) {
    if (!failure) {
        failing_ = false;
        engine_.log().info("progress saved again");
        return;
    }
    // A failure heard during a retry concerns a write already counted.
    if (!retrying_) ++failures_;
    if (!firstFailure_) firstFailure_ = failure->what();
    // One line per spell of failures: a full disk would otherwise fill the log at every write.
    if (!failing_) engine_.log().error(std::string("progress could not be saved: ") + failure->what());
    failing_ = true;
    if (!toldPlayer_) {
        toldPlayer_ = true;
        engine_.toast().showLong("Progress could not be saved: " + failure->forPlayer(),
                                 engine_.time().unscaledTime());
    }
    nextRetry_ = engine_.time().unscaledTime() + retrySeconds;
}

void SaveWatch::afterFrame() {
    if (!prefs_.hasUnsavedChanges() || engine_.time().unscaledTime() < nextRetry_) return;
    retrying_ = true;
    prefs_.retryUnsaved();
    retrying_ = false;
    // Set whatever the result: a retry at 10.0 s allows the next from 10.5 s.
    nextRetry_ = engine_.time().unscaledTime() + retrySeconds;
}

}  // namespace game
