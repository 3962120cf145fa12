/*
 * Runs the opening menu panel: it resets what a level may have left behind, offers the rating
 * prompt at random and answers the buttons. Play shows the loading panel and starts a routine that
 * switches to the next panel, while the dialogues are simply switched on and off. The sound and
 * vibration switches write saved settings in which 0 means on.
 */
#include "frontend/main_menu_script.hpp"

#include "core/panel_switch.hpp"
#include "core/pref_keys.hpp"
#include "frontend/ad_calls.hpp"
#include "level/sounds.hpp"
#include "level/audio_script.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {
void setActive(const sc::Ref<sc::Object>& o, bool active) {
    if (sc::Object* obj = o.get()) obj->setActive(active);
}
}  // namespace

void MainMenuScript::onCreated() {
    ads::requestBannerAdMainMenu();
    if (prefs().getInt(keys::firstPlay) == 0) prefs().setInt(keys::firstPlay, 1);
}

void MainMenuScript::onEnabled() {
    // The upper bound is exclusive, so the draw matches in one opening out of six on average. It
    // is made even after the player has rated, so the random sequence advances the same way in
    // both cases.
    const int draw = engine().random().range(1, 7);
    if (draw == kRatePromptDraw && prefs().getInt(keys::rateUs) != 1) setActive(rateUsPanel, true);
}

void MainMenuScript::onStart() {
    // A level may have left the game slowed down or paused.
    time().setTimeScale(1);
    applySoundSetting(engine());
}

void MainMenuScript::onFrame() {
    // Held, not just pressed: the dialogue (and its click) repeats while the key is down.
    if (engine().input().keyHeld(sc::key::Escape)) Exitbtn();
}

void MainMenuScript::PlayButton() {
    ads::showInterstitial();
    sounds::go(log());
    setActive(loading, true);
    startRoutine(WaitForLoading(nextPanel.get()));
}

// Only sets up the switch; the steps run in the routine that runPanelSwitch returns, which reaches
// this object through the sound callback.
sc::Routine MainMenuScript::WaitForLoading(sc::Object* target) {
    PanelSwitch s;
    s.target = target;
    s.screen = &object();
    s.loading = loading;
    s.bar = loadingbar;
    s.timeToLoad = timeToLoad;
    s.soundBeforeBar = false;
    s.playLoadingSound = [this] { sounds::loading(log()); };
    return runPanelSwitch(engine(), std::move(s));
}

void MainMenuScript::DoLoadingAnimation(sc::Object* panel) { startRoutine(WaitForLoading(panel)); }

void MainMenuScript::Exitbtn() {
    sounds::click(log());
    setActive(exitDialogue, true);
}

void MainMenuScript::YesButton() {
    sounds::click(log());
    engine().device().quit();
}

void MainMenuScript::NoButton() { setActive(exitDialogue, false); }

void MainMenuScript::SettingsButton() { sounds::click(log()); }
void MainMenuScript::SettingsCloseButton() { sounds::click(log()); }

void MainMenuScript::SoundButton() {
    // A non-zero entry is the muted state, so a press then stores 0 and brings the volume back to
    // 1.
    if (prefs().getInt(keys::sound) != 0) {
        prefs().setInt(keys::sound, 0);
        engine().audio().setListenerVolume(1);
    } else {
        prefs().setInt(keys::sound, 1);
        engine().audio().setListenerVolume(0);
    }
}

void MainMenuScript::VibrateButton() { prefs().setInt(keys::vibration, prefs().getInt(keys::vibration) == 0 ? 1 : 0); }

void MainMenuScript::openAddress(const std::string& url) {
    if (!engine().device().openUrl(url)) log().warning("Refused to open '" + url + "': not an http or https address");
}

void MainMenuScript::RateUsButton(const std::string& url) {
    sounds::click(log());
    openAddress(url);
    // onEnabled looks for this 1 and stops offering the prompt.
    prefs().setInt(keys::rateUs, 1);
    setActive(rateUsPanel, false);
}

void MainMenuScript::OpenURL(const std::string& url) {
    sounds::click(log());
    openAddress(url);
}

void MainMenuScript::OpenPrivacyPolicy() { ads::showPrivacy(); }

}  // namespace game
