/*
 * Runs a timed level as a set of flags that the frame update, the buttons and the delayed steps
 * all check. onStart picks the car and holds it still, StartGamePlay hands it over and starts the
 * clock, and onFrame counts levelTime down until LevelCompleted or failFinally ends the run.
 * LevelFailed only stops the clock, so a second chance can still return through ResetCar. Outcomes
 * and payouts go to the preferences, while panels, sounds and scene loads follow by delayed calls
 * and routines. Scene references may be unset, so they are checked before use.
 */
#include "timed/game_manager_script.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "ads/ad_manager.hpp"
#include "core/instance_ref.hpp"
#include "core/load_progress.hpp"
#include "core/pref_keys.hpp"
#include "core/saturating.hpp"
#include "core/selections.hpp"
#include "level/audio_script.hpp"
#include "level/offer_service.hpp"
#include "level/vehicle_nitro.hpp"
#include "platform/animator.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/tween.hpp"
#include "platform/vehicle.hpp"

namespace game {
namespace {

// The scramble characters of the results' text animations.
constexpr const char* kScrambleChars = "00";

void setActive(const sc::Ref<sc::Object>& o, bool on) {
    if (sc::Object* obj = o.get()) obj->setActive(on);
}

void setText(const sc::Ref<sc::Text>& t, std::string s) {
    if (sc::Text* text = t.get()) text->text = std::move(s);
}

// Whole seconds toward zero; NaN and out-of-range values read 0 rather than undefined.
int wholeSeconds(float seconds) {
    if (!std::isfinite(seconds)) return 0;
    // The clamp comes before the cast because converting a float beyond the int range is undefined
    // in C++; two billion still fits. The cast drops the fraction, so 59.9 reads 59.
    return static_cast<int>(std::clamp(seconds, -2.0e9f, 2.0e9f));
}

void click(sc::Log& log) {
    callInstance(AudioScript::instance, log, "AudioScript.PlayClickSound", &AudioScript::PlayClickSound);
}

// Depth first, a parent before its children. An inactive object ends the search of its whole
// branch, so only objects that are on can be found.
sc::Object* findTagged(sc::Object& o, std::string_view tag) {
    if (!o.activeInHierarchy()) return nullptr;
    if (o.compareTag(tag)) return &o;
    for (sc::Object* c : o.children())
        if (sc::Object* found = findTagged(*c, tag)) return found;
    return nullptr;
}

}  // namespace

std::string minutesSeconds(int seconds) {
    // A C++ remainder takes the sign of the dividend, so abs keeps a second minus out of the text:
    // -65 reads "-1:05".
    const int m = seconds / 60, s = std::abs(seconds % 60);
    return std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

// ---------------------------------------------------------------- start of the level

void GameManagerScript::onCreated() {
    instance.reset(this);
    offerService<NitroView>(engine(), *this);
    // The stored value is a mute flag: nonzero means sound off. Vibration below is stored the same
    // way round.
    if (prefs().getInt(keys::sound) != 0) {
        engine().audio().setListenerVolume(0);
        isSoundOn = false;
        setActive(soundOffLine, true);
    } else {
        engine().audio().setListenerVolume(1);
        isSoundOn = true;
        setActive(soundOffLine, false);
    }
    setActive(vibrateOffLine, prefs().getInt(keys::vibration) != 0);
}

void GameManagerScript::onStart() {
    // Play must start at normal speed even if the scale was left at the 0.3 that failFinally sets.
    time().setTimeScale(1);
    AdManager::Instance()->RequestBannerAdGamePlay();

    isVideoWatched = false;
    setActive(startAnimator, true);
    setActive(gamePanel, false);
    if (sc::Slider* gauge = speedOMeter.get()) gauge->minValue = 0;
    // The camera stays off until vehicleCameraOn, by which time activeCar is chosen and a script
    // that runs on enabling can find it.
    setActive(vehicleCam, false);

    int index = Selections::vehicleIndex;
    if (cars.empty()) {
        log().warning("GameManagerScript: the scene has no car to drive");
    } else {
        // With three cars, index 7 becomes 2 and -1 becomes 0. The empty list is handled first
        // because clamp needs an upper bound that is not below the lower one.
        const int clamped = std::clamp(index, 0, int(cars.size()) - 1);
        if (clamped != index)
            log().warning("GameManagerScript: car index " + std::to_string(index) + " is outside the scene's " +
                          std::to_string(cars.size()) + " cars; using " + std::to_string(clamped));
        activeCar = cars[size_t(clamped)];
    }
    if (sc::Object* car = activeCar.get()) {
        car->setActive(true);
        // The car is visible but cannot be driven until StartGamePlay enables its controller
        // again.
        if (auto* controller = car->get<sc::CarController>()) controller->setEnabled(false);
    }

    setText(timeRemainingText, " " + std::to_string(wholeSeconds(levelTime)) + "Sec");
    setActive(backGroundMusic, false);

    // Takes the same two steps as the intro path, but directly and with the camera first, so
    // StartGamePlay can already find it when it looks for the main camera.
    if (skipIntro) {
        vehicleCameraOn();
        StartGamePlay();
        return;
    }
    invoke(&GameManagerScript::vehicleCameraOn, kCameraOnSeconds, "vehicleCameraOn");
    sc::Object* intro = startAnimator.get();
    auto* animator = intro ? intro->get<sc::Animator>() : nullptr;
    if (!animator || !animator->hasClip(0))
        log().warning("GameManagerScript: the intro has no clip on its first layer; play starts at once");
    // The length of the intro clip sets the moment of the hand-over. This delay and the camera's
    // run independently of each other.
    invoke(&GameManagerScript::StartGamePlay, animator ? animator->currentClipLength(0) : 0.0f, "StartGamePlay");
}

// Pairs with the offer in onCreated, which registers this object by reference and so must not
// outlast it.
void GameManagerScript::onDestroyed() { withdrawService<NitroView>(engine(), *this); }

sc::Object* GameManagerScript::nitroVignette() const { return nitroVignetteEffect.get(); }

sc::Camera* GameManagerScript::nitroCamera() const {
    sc::Object* cam = vehicleCam.get();
    return cam ? cam->get<sc::Camera>() : nullptr;
}

void GameManagerScript::vehicleCameraOn() { setActive(vehicleCam, true); }

sc::Object* GameManagerScript::mainCamera() const {
    for (sc::Object* root : engine().roots())
        if (sc::Object* found = findTagged(*root, "MainCamera")) return found;
    return nullptr;
}

void GameManagerScript::StartGamePlay() {
    setActive(startAnimator, false);
    isGameStarted = true;
    setActive(gamePanel, true);
    if (sc::Object* car = activeCar.get())
        if (auto* controller = car->get<sc::CarController>()) controller->setEnabled(true);
    setActive(backGroundMusic, true);
    // The search skips inactive objects, so the nitro gets the tagged camera that is on at this
    // moment, or null if there is none.
    sc::Object* camera = mainCamera();
    withInstance(VehicleNitro::instance, log(), "VehicleNitro.Cam", [camera](VehicleNitro& nitro) { nitro.Cam = camera; });
    isTimerOn = true;
}

// ---------------------------------------------------------------- countdown and displays

void GameManagerScript::onFrame() {
    // isTimerOn is checked apart from isLevelFailed because a failure waiting for its second
    // chance clears only the timer; countdown and gauges then hold their last values.
    if (!isGameStarted || isGamePaused || isLevelCompleted || isLevelFailed || !isTimerOn) return;
    TimeCalculation();

    sc::Object* car = activeCar.get();
    auto* controller = car ? car->get<sc::CarController>() : nullptr;
    // Metres per second to km/h, with the sign kept. Reversing at -10 gives -36: the text shows 36
    // while the gauge rests at 0.
    const float v = (controller ? controller->speed() : 0.0f) * 3.6f;
    setText(carSpeedText, std::to_string(std::abs(wholeSeconds(v))) + " ");
    if (sc::Slider* gauge = speedOMeter.get()) gauge->setValue(v > 0 ? v : 0);
    auto* engineSound = car ? car->get<sc::CarEngineSound>() : nullptr;
    setText(gearText, std::to_string(std::abs(engineSound ? engineSound->currentGear() : 0)) + " ");
}

void GameManagerScript::TimeCalculation() {
    // Written as a negation so that NaN also ends the level. The check precedes the subtraction,
    // so time runs out one frame after crossing zero: 0.01 less 0.016 still shows 0, and the next
    // frame calls TimeOver.
    if (!(levelTime >= 0)) {
        TimeOver();
        return;
    }
    levelTime -= time().deltaTime();
    const int s = wholeSeconds(levelTime);
    // Below a minute the seconds are not padded: 9.5 reads "0 : 9", while 65 goes through
    // minutesSeconds and reads "1:05".
    if (levelTime < 60)
        setText(timeRemainingText, "0 : " + std::to_string(s) + " ");
    else
        setText(timeRemainingText, minutesSeconds(s));
}

// ---------------------------------------------------------------- pause and the switches

void GameManagerScript::setSoundVolumeIfOn() {
    // Pausing silences the listener but leaves isSoundOn alone, so the player's own choice can be
    // restored here.
    if (isSoundOn) engine().audio().setListenerVolume(1);
}

void GameManagerScript::PauseButton() {
    if (isGamePaused || !isGameStarted || isLevelCompleted || isLevelFailed) return;
    isGamePaused = true;
    setActive(pausePanel, true);
    time().setTimeScale(0);
    engine().audio().setListenerVolume(0);
    AdManager::Instance()->ShowInterstitial();
}

void GameManagerScript::ResumeButton() {
    setActive(pausePanel, false);
    isGamePaused = false;
    time().setTimeScale(1);
    setSoundVolumeIfOn();
    click(log());
}

// There is no state check, so this works after a failure as well as from the pause panel; setting
// the scale to 1 undoes either the 0 of a pause or the 0.3 of a failure.
void GameManagerScript::RestartButton() {
    time().setTimeScale(1);
    isGamePaused = false;
    setActive(loadingPanel, true);
    setSoundVolumeIfOn();
    click(log());
    setActive(pausePanel, false);
    startRoutine(WaitRestart());
    AdManager::Instance()->ShowInterstitial();
}

void GameManagerScript::HomeButton() {
    setActive(loadingPanel, true);
    isGamePaused = false;
    time().setTimeScale(1);
    setSoundVolumeIfOn();
    click(log());
    setActive(pausePanel, false);
    startRoutine(WaitHome());
    AdManager::Instance()->ShowInterstitial();
}

sc::Routine GameManagerScript::WaitRestart() {
    time().setTimeScale(1);
    return loadScene({}, engine().scenes().activeIndex());
}

sc::Routine GameManagerScript::WaitHome() { return loadScene("Home", -1); }

sc::Routine GameManagerScript::WaitNextLevel() { return loadScene("GamePlay", -1); }

// An empty name selects the scene by build index; otherwise the index is ignored, which is why
// callers pass -1. The name is taken by value because the coroutine resumes after its caller's
// arguments are gone.
sc::Routine GameManagerScript::loadScene(std::string name, int buildIndex) {
    std::shared_ptr<sc::AsyncLoad> load =
        name.empty() ? engine().scenes().loadAsync(buildIndex) : engine().scenes().loadAsync(name);
    if (!load) co_return;  // the scene manager refused the scene and said why
    load->allowSceneActivation = true;
    while (!load->isDone()) {
        // Looked up again each frame, since the bar may disappear while the routine is suspended.
        sc::Slider* bar = loadingBar.get();
        if (bar) bar->setValue(static_cast<float>(loadProgressValue(load->progress())));
        // With a bar present the percentage is read back from it, so text and bar agree.
        const int shown = bar ? static_cast<int>(bar->value()) : loadProgressValue(load->progress());
        setText(loadingPercentageText, loadPercentText(shown));
        co_await sc::NextFrame{};
    }
}

void GameManagerScript::SoundButton() {
    if (prefs().getInt(keys::sound) != 0) {
        prefs().setInt(keys::sound, 0);
        engine().audio().setListenerVolume(1);
        isSoundOn = true;
        setActive(soundOffLine, false);
    } else {
        prefs().setInt(keys::sound, 1);
        engine().audio().setListenerVolume(0);
        isSoundOn = false;
        setActive(soundOffLine, true);
    }
}

void GameManagerScript::VibrateButton() {
    if (prefs().getInt(keys::vibration) != 0) {
        prefs().setInt(keys::vibration, 0);
        setActive(vibrateOffLine, false);
    } else {
        prefs().setInt(keys::vibration, 1);
        setActive(vibrateOffLine, true);
    }
}

void GameManagerScript::VibrationControl() { vibrateIfAllowed(engine()); }

void GameManagerScript::RateUsButton(const std::string& url) {
    click(log());
    if (!engine().device().openUrl(url)) log().warning("GameManagerScript: refused to open '" + url + "'");
    // Set whether or not the address opened; a nonzero value keeps WaitLevelComplete from offering
    // the panel again.
    prefs().setInt(keys::rateUs, 1);
    setActive(rateUsPanel, false);
}

// ---------------------------------------------------------------- completion

void GameManagerScript::clearCameraTarget() {
    sc::Object* cam = vehicleCam.get();
    if (auto* chase = cam ? cam->get<sc::ChaseCamera>() : nullptr) chase->target = nullptr;
}

void GameManagerScript::LevelCompleted() {
    if (isGamePaused || !isGameStarted || isLevelCompleted || isLevelFailed) return;
    // Raised before anything is paid, so a second contact with the finish returns at the guard and
    // the payout happens once.
    isLevelCompleted = true;
    setActive(gamePanel, false);

    // The upper bounds are exclusive: bonus is 200 to 399, earning 300 to 499, and their sum 500
    // to 898.
    bonus = engine().random().range(kBonusMin, kBonusMaxExclusive);
    earning = engine().random().range(kEarningMin, kEarningMaxExclusive);
    finalScore = bonus + earning;

    // The outcome, the payout, the balance and the unlock are saved together or not at all.
    sc::Prefs& p = prefs();
    p.transaction([&] {
        // The observer runs first and so sees the balance and the unlocked level as they were
        // before this win.
        if (onLevelEnd) onLevelEnd(p);
        p.setString(keys::gameOver, keys::gameOverLevelComplete);
        p.setInt(keys::earning, finalScore);
        VibrationControl();
        p.setInt(keys::totalEarning, addSaturating(p.getInt(keys::totalEarning), p.getInt(keys::earning)));
        clearCameraTarget();
        invoke(&GameManagerScript::LevelCompleteAnimations, kCompleteAnimationsDelay, "LevelCompleteAnimations");
        // Only a win on the newest unlocked level opens another: with 5 unlocked, winning 5 opens
        // 6, while replaying 3 changes nothing.
        const int unlocked = p.getInt(keys::timedUnlockedLevel);
        if (unlocked == p.getInt(keys::level)) p.setInt(keys::timedUnlockedLevel, plusOne(unlocked));
    });
}

void GameManagerScript::LevelCompleteAnimations() {
    if (sc::Object* figure = finalAnimatedCharacter.get()) {
        figure->setActive(true);
        sc::Object* first = figure->child(0);
        sc::Object* inner = first ? first->child(0) : nullptr;
        if (inner)
            inner->setActive(true);
        else
            log().warning("GameManagerScript: the celebration figure has no first child with a first child");
    }
    setActive(vehicleCam, false);
    setActive(activeCar, false);
    callInstance(AudioScript::instance, log(), "AudioScript.PlayLevelCompleteSound",
                 &AudioScript::PlayLevelCompleteSound);
    setActive(backGroundMusic, false);
    // The results wait starts only now, so with the default times the panel appears about 4.5
    // seconds after the finish: 2.5 before this method and 2 in the routine.
    startRoutine(WaitLevelComplete());
}

sc::Routine GameManagerScript::WaitLevelComplete() {
    co_await sc::WaitRealSeconds{levelCompleteTime};
    setActive(levelCompletePanel, true);
    sc::Tweens& tweens = engine().tweens();
    auto reveal = [&](const sc::Ref<sc::Text>& t, std::string to, float seconds) {
        if (sc::Text* text = t.get()) tweens.text(*text, std::move(to), seconds, true, sc::Scramble::Custom, kScrambleChars);
    };
    reveal(earningText, " " + std::to_string(earning), 2.5f);
    reveal(bonusText, " " + std::to_string(bonus), 2.5f);
    // levelTime was counted down in place, so this shows the time left, not the time used: 34.7
    // left of 90 reads "0:34".
    reveal(finalTime, " " + minutesSeconds(wholeSeconds(levelTime)), 2.0f);
    reveal(finalScoreText, " " + std::to_string(finalScore), 2.5f);
    // Offered after levels whose number divides by three, as long as the flag is 0. Showing the
    // panel sets the flag, so ignoring it also counts as an answer.
    if (prefs().getInt(keys::level) % 3 == 0 && prefs().getInt(keys::rateUs) == 0) {
        setActive(rateUsPanel, true);
        prefs().setInt(keys::rateUs, 1);
    }
}

void GameManagerScript::NextButton() {
    setActive(loadingPanel, true);
    time().setTimeScale(1);
    setSoundVolumeIfOn();
    click(log());
    const int level = prefs().getInt(keys::level);
    // Level 19 stores 20 and loads the game scene again; level 20 leaves the stored level alone
    // and goes home.
    if (level >= kLastLevel) {
        startRoutine(WaitHome());
    } else {
        prefs().setInt(keys::level, level + 1);
        startRoutine(WaitNextLevel());
    }
    AdManager::Instance()->ShowInterstitial();
}

// ---------------------------------------------------------------- failure and second chance

void GameManagerScript::LevelFailed() {
    if (isLevelCompleted || isLevelFailed) return;
    // Stops the clock without setting isLevelFailed, because the run may go on. With life at 1 or
    // more the car comes back, after a watched video the failure is final, and otherwise the video
    // is offered.
    isTimerOn = false;
    if (life >= 1)
        invoke(&GameManagerScript::OneMoreChancePanel, kSecondChanceDelay, "OneMoreChancePanel");
    else if (isVideoWatched)
        GameFailed();
    else
        invoke(&GameManagerScript::WatchVideoPanel, kSecondChanceDelay, "WatchVideoPanel");
}

void GameManagerScript::OneMoreChancePanel() {
    setActive(oneMoreChancePanel, true);
    sc::Object* panel = oneMoreChancePanel.get();
    auto* animator = panel ? panel->get<sc::Animator>() : nullptr;
    if (!animator || !animator->hasClip(0))
        log().warning("GameManagerScript: the one-more-chance panel has no clip; the car comes back at once");
    // The respawn waits for the panel's clip, so the panel is hidden only after its show has
    // played; without an animator the delay is 0.
    invoke(&GameManagerScript::OneMoreChanceCarSpawner, animator ? animator->currentClipLength(0) : 0.0f,
           "OneMoreChanceCarSpawner");
}

void GameManagerScript::WatchVideoPanel() { setActive(watchVideoPanel, true); }

void GameManagerScript::GameFailed() { failFinally(keys::gameOverLevelFailed, " Level Failed !"); }

void GameManagerScript::TimeOver() {
    // Reached from the countdown. failFinally then sets isLevelFailed, which stops onFrame from
    // calling here again.
    if (isLevelCompleted || isLevelFailed) return;
    prefs().transaction([this] {
        prefs().setInt(keys::earning, 0);
        prefs().setInt(keys::time, 0);
        failFinally(keys::gameOverTimeUp, "Time's UP ! ");
    });
}

void GameManagerScript::failFinally(std::string_view outcome, const char* headline) {
    // A won level is never reported lost, and a second decline does not fail it twice.
    if (isLevelCompleted || isLevelFailed) return;
    setActive(gamePanel, false);
    prefs().transaction([&] {
        prefs().setString(keys::gameOver, outcome);
        prefs().setInt(keys::earning, 0);
    });
    setText(levelFailedText, headline);
    time().setTimeScale(kFailedTimeScale);
    isLevelFailed = true;
    isTimerOn = false;
    setActive(backGroundMusic, false);
    clearCameraTarget();
    // The decline may come while the video offer is still open, so it is closed before the failure
    // screen follows.
    setActive(watchVideoPanel, false);
    callInstance(AudioScript::instance, log(), "AudioScript.PlayLevelFailedSound", &AudioScript::PlayLevelFailedSound);
    startRoutine(WaitLevelFailed());
}

sc::Routine GameManagerScript::WaitLevelFailed() {
    // Real seconds, because the game now runs at 0.3 speed: two scaled seconds would last almost
    // seven.
    co_await sc::WaitRealSeconds{levelFailedTime};
    setActive(levelFailedPanel, true);
}

// ---------------------------------------------------------------- car reset

void GameManagerScript::ResetCar() {
    // Restarts the clock that LevelFailed stopped. It comes before the early return, so the
    // countdown goes on even when the car cannot be placed.
    isTimerOn = true;
    sc::Object* car = activeCar.get();
    sc::Object* respawn = lastCheckPointCollected.get();
    if (!car || !respawn) {
        log().warning("GameManagerScript.ResetCar: no car or no respawn point");
        return;
    }
    car->setActive(true);
    // Only the yaw is taken over; dropping pitch and roll puts the car back on its wheels, facing
    // the way the respawn point does.
    const sc::Quat upright = sc::Quat::euler(0, respawn->localEulerAngles().y, 0);
    const sc::Vec3 position = respawn->position() + sc::Vec3::up() * kRespawnLift;
    // The object at once, the body with it at the next physics tick.
    car->setPosition(position);
    car->setRotation(upright);
    if (auto* rb = car->get<sc::RigidBody>()) {
        rb->moveRotation(upright);
        rb->movePosition(position);
        // Without this the car would keep the speed and spin of its fall after being moved.
        rb->setVelocity(sc::Vec3::zero());
        rb->setAngularVelocity(sc::Vec3::zero());
    }
    // The following camera goes with the car (after a second chance the car comes back from
    // a fall): eased from where it was, it would pass through the deck to reach it.
    if (sc::Object* cam = vehicleCam.get())
        if (auto* chase = cam->get<sc::ChaseCamera>(); chase && chase->target.get() == car) chase->snap();
}

void GameManagerScript::ResetCarButton() {
    // isDestroyed refuses the button while the car is out of play; OneMoreChanceCarSpawner clears
    // it just before its own reset.
    if (isDestroyed || isGamePaused || !isGameStarted || isLevelCompleted || isLevelFailed) return;
    click(log());
    ResetCar();
}

void GameManagerScript::OneMoreChanceCarSpawner() {
    setActive(oneMoreChancePanel, false);
    setActive(activeCar, true);
    isDestroyed = false;
    ResetCar();
}

}  // namespace game
