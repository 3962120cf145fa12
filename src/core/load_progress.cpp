/*
 * Shows an asynchronous load's progress on a bar and an optional label, refreshed once per frame
 * until the load is done.
 */
#include "core/load_progress.hpp"

#include "platform/ui.hpp"

namespace game {

int loadProgressValue(float progress) { return static_cast<int>(progress * 112.0f); }

std::string loadPercentText(int value) { return " " + std::to_string(value) + "%"; }

sc::Routine followLoadProgress(std::shared_ptr<sc::AsyncLoad> load, sc::Ref<sc::Slider> bar, sc::Ref<sc::Text> label) {
    if (!load) co_return;
    while (!load->isDone()) {
        int value = loadProgressValue(load->progress());
        // Both refs are asked again each frame, because the bar or label may be destroyed while
        // the routine waits.
        if (sc::Slider* b = bar.get()) b->setValue(static_cast<float>(value));
        if (sc::Text* l = label.get()) l->text = loadPercentText(value);
        co_await sc::NextFrame{};
    }
}

}  // namespace game
