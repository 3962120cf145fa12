#pragma once
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"
#include "replay/ghost_track.hpp"

namespace game {

// Shows the player a recorded run: the window opens the replay viewer on it. Provided on the
// engine by the window (`engine.service<RunWatcher>()`); absent headless.
class RunWatcher {
public:
    virtual ~RunWatcher() = default;
    virtual void watch(const std::filesystem::path& run) = 0;
};

// The results panel's "WATCH BEST": shown when the level has a best run kept and there is a
// window to watch it in; pressed, it opens the viewer on that run.
class WatchBest : public sc::Behaviour {
public:
    sc::Ref<sc::Button> button;
    // The level the run was driven on, asked each time the panel comes up.
    std::function<std::optional<RunKey>()> level;

    void watchNow();

protected:
    // The level's end keeps a won run before the results panel comes up: it is there to find.
    void onEnabled() override;

private:
    void find();
    std::optional<std::filesystem::path> file_;
};

}  // namespace game
