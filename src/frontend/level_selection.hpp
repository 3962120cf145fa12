#pragma once
#include <string>
#include <vector>

#include "core/selections.hpp"
#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// The level selection screen: which modes and levels are open (from the saved progress),
// mode and level choice, and the load of the chosen mode's arena scene.
class LevelSelection : public sc::Behaviour {
public:
    // Scene data.
    std::vector<sc::Ref<sc::Button>> levelButton;  // element i is level i+1; child 1 is its lock overlay
    std::vector<sc::Ref<sc::Button>> modes;        // element i is mode i+1; child 0 selection mark, child 1 lock
    sc::Ref<sc::Slider> loadingbar;
    sc::Ref<sc::ScrollView> scroll;
    sc::Ref<sc::Object> previousPanel;
    sc::Ref<sc::Object> loading;
    float timeToLoad = 1;  // seconds of game time

    // The level about to be played.
    int levelNum = 1;
    // Process-wide: the level last pressed (the arena controller builds it) and the mode
    // last pressed on a mode button.
    static inline int& selectedLevelNo = Selections::selectedLevelNo;
    static inline int& selectedMode = Selections::selectedMode;

    // Controls.
    void ModeSelection(int sele_mode);
    void LoadLevel(int levelNo);
    void NextButtonFunction();
    void Selectlevel();
    void BackButton();
    void DoLoadingAnimation(sc::Object* panel);
    void Unlocklevelbutton();
    void OkButtonClick();
    void OpenURL(const std::string& url);
    void OpenPrivacyPolicy();

    // The highest open level of the current mode as last read; every play test uses it.
    int unlockLevelNum() const { return unlockLevelNum_; }

    static constexpr sc::Color kOpenTint{0, 1, 0, 1};
    static constexpr sc::Color kFurthestTint{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};

protected:
    void onCreated() override;
    void onEnabled() override;

private:
    void unlockLevels(int num);
    void UnlockModes(int unlock_mode_till);
    void ModeUnlockOnLevelcomplete();
    sc::Routine Wait();
    sc::Routine WaitForLoading(sc::Object* target);
    void scrollToLevel(const sc::Button& button);
    // The saved unlocked level of a mode, held within the level buttons (with a warning).
    int readUnlockedLevel(const std::string& key);

    int unlockLevelNum_ = 1;
};

// The mode picker that can stand in front of the level selection screen.
class ModeSelectionScript : public sc::Behaviour {
public:
    // Element 0 serves modes 1 and 3, element 1 the other modes.
    std::vector<sc::Ref<sc::Object>> LevelSelection;
    sc::Ref<sc::Object> previouspanel;

    void SelectTheMode(int modeno);
    void BackButton();
};

}  // namespace game
