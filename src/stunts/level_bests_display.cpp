/*
 * Shows saved medals and best times on the screens where a level is picked. Each frame, the marks
 * and locks now on screen are boiled down to a short string, and the texts are rewritten only when
 * it differs from the one kept at the last rewrite. Coming up clears that string and rewrites at
 * once, which picks up results saved while the screen was away.
 */
#include "stunts/level_bests_display.hpp"

#include "platform/engine.hpp"
#include "stunts/medal_book.hpp"
#include "stunts/personal_bests.hpp"

namespace game {
namespace {

bool childActive(const sc::Ref<sc::Button>& b, size_t index) {
    const sc::Button* button = b.get();
    const sc::Object* child = button ? button->object().child(index) : nullptr;
    return child && child->activeSelf();
}

}  // namespace

sc::Color medalColour(int medal) {
    switch (medal) {
        case 3: return {1.0f, 0.80f, 0.15f, 1};
        case 2: return {0.80f, 0.84f, 0.90f, 1};
        case 1: return {0.85f, 0.55f, 0.30f, 1};
        default: return sc::Color::white();
    }
}

void MedalTotalsDisplay::onEnabled() {
    if (sc::Text* t = text.get()) t->text = "MEDALS  " + medalCountsText(countMedals(prefs()));
}

void LevelBestsDisplay::onEnabled() {
    state_.clear();
    refresh();
}

void LevelBestsDisplay::onFrame() {
    if (seenState() != state_) refresh();
}

// One character per mode button, then one per level button: two modes with the second marked and
// three levels with the last locked give "-MooL". A missing or hidden level button gives '_'.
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
    // With mode buttons present, -1 stands until a mark is found, so a screen with none showing
    // blanks its lines instead of falling back to fixedMode.
    int mode = modes.empty() ? fixedMode : -1;
    for (size_t i = 0; i < modes.size(); ++i)
        if (childActive(modes[i], 0)) mode = static_cast<int>(i) + 1;
    for (size_t i = 0; i < bestTexts.size(); ++i) {
        sc::Text* text = bestTexts[i].get();
        if (!text) continue;
        const sc::Button* button = i < levelButton.size() ? levelButton[i].get() : nullptr;
        const bool open = mode >= 0 && button && button->object().activeSelf() && !childActive(levelButton[i], 1);
        text->text = open ? bestsText(readBests(prefs(), mode, static_cast<int>(i) + 1)) : std::string();
        if (sc::Text* medal = i < medalTexts.size() ? medalTexts[i].get() : nullptr) {
            const Medal held = open ? readMedal(prefs(), mode, static_cast<int>(i) + 1) : Medal::None;
            medal->text = medalName(held);
            medal->color = medalColour(static_cast<int>(held));
        }
    }
}

}  // namespace game
