#pragma once
#include <string>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// The first screen of the menu scene: menu banner, first-run flag, sound setting, play,
// settings switches, rating prompt, privacy link and the exit dialogue on the back key.
class MainMenuScript : public sc::Behaviour {
public:
    // Scene data.
    sc::Ref<sc::Object> nextPanel;
    sc::Ref<sc::Object> loading;
    sc::Ref<sc::Slider> loadingbar;
    float timeToLoad = 1;  // seconds of game time
    sc::Ref<sc::Object> exitDialogue;
    sc::Ref<sc::Object> rateUsPanel;

    // The prompt shows when a draw from 1..6 gives this number.
    static constexpr int kRatePromptDraw = 3;

    // Controls.
    void PlayButton();
    void Exitbtn();
    void YesButton();
    void NoButton();
    void SettingsButton();
    void SettingsCloseButton();
    void SoundButton();
    void VibrateButton();
    void RateUsButton(const std::string& url);
    void OpenURL(const std::string& url);
    void OpenPrivacyPolicy();
    void DoLoadingAnimation(sc::Object* panel);

protected:
    void onCreated() override;
    void onEnabled() override;
    void onStart() override;
    void onFrame() override;

private:
    sc::Routine WaitForLoading(sc::Object* target);
    void openAddress(const std::string& url);
};

}  // namespace game
