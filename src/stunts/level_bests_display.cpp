/*
 * Builds a short string of what the screen shows, one character per mode button and then one per
 * level button, and rewrites the bests lines when that string differs from the last one. Enabling
 * refreshes regardless, so a best saved while the screen was off appears even if no mark or lock
 * changed.
 */
#include "stunts/level_bests_display.hpp"

#include "platform/engine.hpp"
#include "stunts/personal_bests.hpp"

namespace game {
namespace {

bool childActive(const sc::Ref<sc::Button>& b, size_t index) {
    const sc::Button* button = b.get();
    const sc::Object* child = button ? button->object().child(index) : nullptr;
    return child && child->activeSelf();
}

}  // namespace

void LevelBestsDisplay::onEnabled() {
    state_.clear();
    refresh();
}

void LevelBestsDisplay::onFrame() {
    if (seenState() != state_) refresh();
}

std::string LevelBestsDisplay::seenState() const {
    std::string s;
    for (const auto& m : modes) s += childActive(m, 0) ? 'M' : '-';
    for (const auto& b : levelButton) {
        const sc::Button* button = b.get();
        s += !button || !button->object().activeSelf() ? '_' : childActive(b, 1) ? 'L' : 'o';
    }
    return s;
}

void LevelBestsDisplay::refresh() {
    state_ = seenState();
    // With mode buttons but no mark showing, mode stays -1 and every line is blanked. If several
    // marks show, the last one wins.
    int mode = modes.empty() ? fixedMode : -1;
    for (size_t i = 0; i < modes.size(); ++i)
        if (childActive(modes[i], 0)) mode = static_cast<int>(i) + 1;
    for (size_t i = 0; i < bestTexts.size(); ++i) {
        sc::Text* text = bestTexts[i].get();
        if (!text) continue;
        const sc::Button* button = i < levelButton.size() ? levelButton[i].get() : nullptr;
        const bool open = mode >= 0 && button && button->object().activeSelf() && !childActive(levelButton[i], 1);
        text->text = open ? bestsText(readBests(prefs(), mode, static_cast<int>(i) + 1)) : std::string();
    }
}

}  // namespace game
