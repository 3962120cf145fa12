/*
 * Each time the panel comes up, looks for the kept run of the level just driven, shows the button
 * only if a file was found, and passes that file to the viewer on a press.
 */
#include "replay/watch_best.hpp"

#include "platform/engine.hpp"

namespace game {

void WatchBest::find() {
    GhostSource* runs = engine().service<GhostSource>();
    const std::optional<RunKey> key = level ? level() : std::nullopt;
    if (runs && key && engine().service<RunWatcher>()) file_ = runs->bestFile(*key);
    if (sc::Button* b = button.get(); b && b->object().activeSelf() != file_.has_value())
        b->object().setActive(file_.has_value());
}

void WatchBest::onEnabled() {
    // Dropped first, because find() leaves file_ as it was when a service or the key is missing.
    file_.reset();
    find();
}

void WatchBest::watchNow() {
    RunWatcher* watcher = engine().service<RunWatcher>();
    if (!watcher || !file_) return;
    log().info("WatchBest: " + file_->filename().string());
    watcher->watch(*file_);
}

}  // namespace game
