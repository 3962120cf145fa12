/*
 * Turns saved progress into the open and locked buttons of the level screen and starts the arena
 * scene of the chosen mode. Opening the screen goes back to mode 1; choosing another open mode
 * locks the list again and reopens it from that mode's saved progress. The highest open level read
 * on the way is held in the object and decides whether a pressed level may load. Leaving backwards
 * runs a panel switch instead of a scene load. The mode picker at the end swaps whole panels
 * without either.
 */
#include "frontend/level_selection.hpp"

#include <algorithm>
#include <limits>

#include "core/load_progress.hpp"
#include "core/panel_switch.hpp"
#include "core/pref_keys.hpp"
#include "core/saturating.hpp"
#include "frontend/ad_calls.hpp"
#include "level/sounds.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {

sc::Object* childOf(const sc::Ref<sc::Button>& b, size_t index) {
    sc::Button* button = b.get();
    return button ? button->object().child(index) : nullptr;
}

void setChildActive(const sc::Ref<sc::Button>& b, size_t index, bool active) {
    if (sc::Object* c = childOf(b, index)) c->setActive(active);
}

bool childActive(const sc::Ref<sc::Button>& b, size_t index) {
    sc::Object* c = childOf(b, index);
    return c && c->activeSelf();
}

void tint(const sc::Ref<sc::Button>& b, sc::Color color) {
    if (sc::Button* button = b.get())
        if (auto* image = button->object().get<sc::Image>()) image->color = color;
}


}  // namespace

void LevelSelection::onCreated() { levelNum = 1; }

// Mode 1 is selected at every opening, whatever mode was saved. The saved mode step is kept from 2
// up and otherwise becomes 1, and a level entry of 0 becomes 1 so that the first level is open.
void LevelSelection::onEnabled() {
    sc::Prefs& p = prefs();
    // The screen's first-time writes are one step: a crash never keeps half of them.
    const std::string modeKey = keys::unlockedLevel(1);
    p.transaction([&] {
        p.setInt(keys::mode, 1);
        const int stepReached = p.getInt(keys::unlockedMode);
        p.setInt(keys::unlockedMode, stepReached >= 2 ? stepReached : 1);
        if (p.getInt(modeKey) == 0) p.setInt(modeKey, 1);
    });
    // unlockLevels only takes locks off, so the locks go back on first.
    for (auto& b : levelButton) setChildActive(b, 1, true);
    unlockLevelNum_ = readUnlockedLevel(modeKey);
    log().info("UnLock Level" + std::to_string(unlockLevelNum_));
    levelNum = 1;
    // Runs before UnlockModes, which is given the mode step this call may have written.
    ModeUnlockOnLevelcomplete();
    unlockLevels(unlockLevelNum_);
    UnlockModes(p.getInt(keys::unlockedMode));
}

int LevelSelection::readUnlockedLevel(const std::string& key) {
    const int saved = prefs().getInt(key);
    const int count = static_cast<int>(levelButton.size());
    // With no buttons there is no range to hold the value in, and std::clamp needs a low bound
    // that is not above the high one. With 15 buttons a saved 20 is used as 15; the saved entry
    // itself stays 20.
    if (count == 0 || (saved >= 1 && saved <= count)) return saved;
    const int clamped = std::clamp(saved, 1, count);
    log().warning("LevelSelection: saved " + key + " = " + std::to_string(saved) + " is outside levels 1.." +
                  std::to_string(count) + "; using " + std::to_string(clamped));
    return clamped;
}

void LevelSelection::ModeUnlockOnLevelcomplete() {
    sc::Prefs& p = prefs();
    if (p.getInt(keys::unlockedLevel(1)) >= 6) p.setInt(keys::unlockedMode, 2);
    if (p.getInt(keys::unlockedLevel(3)) >= 6) p.setInt(keys::unlockedMode, 3);
    if (p.getInt(keys::unlockedLevel(4)) >= 6) p.setInt(keys::unlockedMode, 4);
}

// The bound is inclusive: step 1 takes the lock off elements 0 and 1, which are modes 1 and 2.
void LevelSelection::UnlockModes(int unlock_mode_till) {
    for (int i = 0; i <= unlock_mode_till && i < static_cast<int>(modes.size()); ++i)
        setChildActive(modes[i], 1, false);
}

void LevelSelection::unlockLevels(int num) {
    const int count = static_cast<int>(levelButton.size());
    if (count == 0) return;
    num = std::clamp(num, 1, count);  // readUnlockedLevel has warned about saved values out of range
    for (int i = 0; i < num; ++i) {
        setChildActive(levelButton[i], 1, false);
        tint(levelButton[i], kOpenTint);
    }
    // Comes after the loop because it replaces the green the loop has just given the last open
    // button: with num 4, levels 1 to 3 stay green and level 4 turns yellow.
    tint(levelButton[num - 1], kFurthestTint);
    if (sc::Button* furthest = levelButton[num - 1].get()) scrollToLevel(*furthest);
}

// Centres the furthest open level in the list's viewport, as far as the list can move.
void LevelSelection::scrollToLevel(const sc::Button& button) {
    sc::ScrollView* view = scroll.get();
    if (!view || !view->object().rect || !button.object().rect) return;
    sc::Object* content = view->content.get();
    if (!content) return;
    // The button's rectangle in the content's coordinates (it may sit in a row object).
    float bx = 0, by = 0;
    for (const sc::Object* o = &button.object(); o && o != content; o = o->parent())
        if (o->rect) bx += o->rect->x, by += o->rect->y;
    const sc::UiRect& viewport = *view->object().rect;
    const sc::UiRect& b = *button.object().rect;
    // Gives the scroll position that puts the centre in the middle of the window: centre 900,
    // window 400 and travel 1000 give (900 - 200) / 1000 = 0.7. Buttons near an end are held at 0
    // or 1, and a list with no travel gives 0 without dividing.
    auto position = [](float centre, float travel, float window) {
        return travel > 0 ? std::clamp((centre - window / 2) / travel, 0.0f, 1.0f) : 0.0f;
    };
    if (view->horizontal)
        view->horizontalPosition = position(bx + b.width / 2, view->scrollableWidth(), viewport.width);
    // Vertical 1 is the top of the list.
    if (view->vertical)
        view->verticalPosition = 1 - position(by + b.height / 2, view->scrollableHeight(), viewport.height);
}

void LevelSelection::ModeSelection(int sele_mode) {
    selectedMode = sele_mode;
    if (sele_mode < 1 || sele_mode > static_cast<int>(modes.size())) {
        log().warning("LevelSelection: no mode button for mode " + std::to_string(sele_mode));
        return;
    }
    // The lock overlay itself is the record of a closed mode. A press on one leaves the saved mode
    // and the level list as they were.
    if (childActive(modes[sele_mode - 1], 1)) return;
    sc::Prefs& p = prefs();
    p.setInt(keys::mode, sele_mode);
    const std::string modeKey = keys::unlockedLevel(sele_mode);
    if (p.getInt(modeKey) == 0) p.setInt(modeKey, 1);
    for (auto& m : modes) setChildActive(m, 0, false);
    // Modes 2 and 3 use ten levels, so buttons 11 to 15 (elements 10 to 14) are hidden for them
    // and shown for the others.
    const bool tenLevels = sele_mode == 2 || sele_mode == 3;
    for (size_t i = 10; i < 15 && i < levelButton.size(); ++i)
        if (sc::Button* b = levelButton[i].get()) b->object().setActive(!tenLevels);
    for (auto& b : levelButton) setChildActive(b, 1, true);
    unlockLevelNum_ = readUnlockedLevel(modeKey);
    unlockLevels(unlockLevelNum_);
    setChildActive(modes[sele_mode - 1], 0, true);
}

void LevelSelection::LoadLevel(int levelNo) {
    sounds::click(log());
    prefs().setInt(keys::levelNo(prefs().getInt(keys::mode)), levelNo);
    selectedLevelNo = levelNo;
    // NextButtonFunction tests levelNum, so it has to be set before that call. A closed level is
    // still recorded as the last choice but loads nothing.
    levelNum = levelNo;
    if (unlockLevelNum_ >= levelNo) {
        ads::showInterstitial();
        NextButtonFunction();
    }
}

void LevelSelection::NextButtonFunction() {
    sounds::click(log());
    if (unlockLevelNum_ >= levelNum) {
        if (sc::Object* l = loading.get()) l->setActive(true);
        startRoutine(Wait());
    }
}

void LevelSelection::Selectlevel() {
    prefs().setInt(keys::level, levelNum);
    NextButtonFunction();
}

sc::Routine LevelSelection::Wait() {
    const std::string scene = "mode" + std::to_string(prefs().getInt(keys::mode));
    co_await followLoadProgress(engine().scenes().loadAsync(scene), loadingbar);
}

void LevelSelection::BackButton() {
    ads::showInterstitial();
    sounds::click(log());
    if (sc::Object* l = loading.get()) l->setActive(true);
    startRoutine(WaitForLoading(previousPanel.get()));
}

void LevelSelection::DoLoadingAnimation(sc::Object* panel) { startRoutine(WaitForLoading(panel)); }

// Not a coroutine itself: it fills in the switch and hands back the routine of runPanelSwitch. The
// sound callback holds this, so the screen object has to be alive whenever the routine calls it.
sc::Routine LevelSelection::WaitForLoading(sc::Object* target) {
    PanelSwitch s;
    s.target = target;
    s.screen = &object();
    s.loading = loading;
    s.bar = loadingbar;
    s.timeToLoad = timeToLoad;
    s.soundBeforeBar = true;
    s.playLoadingSound = [this] { sounds::loading(log()); };
    return runPanelSwitch(engine(), std::move(s));
}

void LevelSelection::Unlocklevelbutton() {
    sounds::click(log());
    sc::Prefs& p = prefs();
    p.setInt(keys::timedUnlockedLevel, plusOne(p.getInt(keys::timedUnlockedLevel)));
    p.setInt(keys::unlockLevelAdd, 1);
    // From here the play tests go by the timed count, until a mode choice or the next opening
    // reads a mode's entry again.
    unlockLevelNum_ = p.getInt(keys::timedUnlockedLevel);
}

void LevelSelection::OkButtonClick() { sounds::click(log()); }

void LevelSelection::OpenURL(const std::string& url) {
    sounds::click(log());
    if (!engine().device().openUrl(url)) log().warning("Refused to open '" + url + "': not an http or https address");
}

void LevelSelection::OpenPrivacyPolicy() { ads::showPrivacy(); }

// ---------------------------------------------------------------- mode picker

void ModeSelectionScript::SelectTheMode(int modeno) {
    sounds::click(log());
    prefs().setInt(keys::mode, modeno);
    size_t which = (modeno == 1 || modeno == 3) ? 0 : 1;
    if (which < LevelSelection.size()) {
        if (sc::Object* panel = LevelSelection[which].get()) panel->setActive(true);
    } else {
        log().warning("ModeSelectionScript: no level selection panel " + std::to_string(which));
    }
    object().setActive(false);
}

void ModeSelectionScript::BackButton() {
    ads::showInterstitial();
    sounds::click(log());
    if (sc::Object* p = previouspanel.get()) p->setActive(true);
    object().setActive(false);
}

}  // namespace game
