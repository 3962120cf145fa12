#pragma once
#include <functional>
#include <string>
#include <vector>

#include "level/nitro_view.hpp"
#include "platform/behaviour.hpp"
#include "platform/prefs.hpp"
#include "platform/ui.hpp"

namespace game {

// The controller of a timed level ("GamePlay"): puts the chosen car on the track, plays
// the intro, then hands the car over and counts the level's time down. It carries the
// level's end flows (completion with a random payout and the results, failure with a
// second chance, time over, next level), pause, resume, restart, home, the sound and
// vibration switches, the rating button and the car reset.
class GameManagerScript : public sc::Behaviour, public NitroView {
public:
    // ---- scene data
    // One per car of the roster, by 0-based car index.
    std::vector<sc::Ref<sc::Object>> cars;
    // Shown at completion; the first child of its first child is switched on with it.
    sc::Ref<sc::Object> finalAnimatedCharacter;
    // The camera that follows the car; carries a ChaseCamera whose target is the car.
    sc::Ref<sc::Object> vehicleCam;
    sc::Ref<sc::Object> gamePanel;
    sc::Ref<sc::Object> pausePanel;
    sc::Ref<sc::Object> levelFailedPanel;
    sc::Ref<sc::Object> levelCompletePanel;
    sc::Ref<sc::Object> loadingPanel;
    sc::Ref<sc::Object> rateUsPanel;
    sc::Ref<sc::Object> oneMoreChancePanel;  // carries an Animator: its clip is the panel's show
    sc::Ref<sc::Object> watchVideoPanel;
    // The intro; carries an Animator whose clip on layer 0 sets when play starts.
    sc::Ref<sc::Object> startAnimator;
    sc::Ref<sc::Object> backGroundMusic;
    sc::Ref<sc::Object> soundOffLine;
    sc::Ref<sc::Object> vibrateOffLine;
    // The respawn point: ResetCar lifts the car onto it, turned to its yaw.
    sc::Ref<sc::Object> lastCheckPointCollected;
    sc::Ref<sc::Text> timeRemainingText;
    sc::Ref<sc::Text> loadingPercentageText;
    sc::Ref<sc::Text> earningText, finalTime, bonusText, finalScoreText;
    sc::Ref<sc::Text> carSpeedText, gearText;
    sc::Ref<sc::Text> levelFailedText;
    sc::Ref<sc::Slider> loadingBar;
    sc::Ref<sc::Slider> speedOMeter;  // its maximum is scene data
    // The screen effect the car's nitro shows while it burns (there is no arena controller
    // in this scene to hold it).
    sc::Ref<sc::Object> nitroVignetteEffect;

    // Called inside the transaction that saves a completed level, so what an observer keeps
    // of the run (its bests) is saved in the same step; none by default.
    std::function<void(sc::Prefs&)> onLevelEnd;

    float levelTime = 90;  // seconds allowed; counted down in place, so afterwards the time left
    float levelCompleteTime = 2;  // seconds of real time before the results
    float levelFailedTime = 2;    // seconds of real time before the failure screen
    int life = 0;                 // 1 or more: every failure brings the one-more-chance respawn
    // An instant restart: play starts at once, without the intro's flight and lights.
    bool skipIntro = false;

    // ---- state
    bool isGamePaused = false;
    bool isGameStarted = false;
    bool isLevelCompleted = false;
    bool isLevelFailed = false;
    bool isTimerOn = false;
    bool isSoundOn = false;
    bool isVideoWatched = false;
    bool isDestroyed = false;  // the car is out of play: the reset button is refused
    sc::Ref<sc::Object> activeCar;
    int earning = 0, bonus = 0, finalScore = 0;

    // The payout of a completed level: bonus first, then earning, each uniform.
    static constexpr int kBonusMin = 200, kBonusMaxExclusive = 400;
    static constexpr int kEarningMin = 300, kEarningMaxExclusive = 500;
    static constexpr int kLastLevel = 20;
    static constexpr float kRespawnLift = 1.6f;  // metres above the respawn point
    static constexpr float kCameraOnSeconds = 5;
    static constexpr float kSecondChanceDelay = 1.5f;
    static constexpr float kCompleteAnimationsDelay = 2.5f;
    static constexpr float kFailedTimeScale = 0.3f;

    // The controller created last; none once it is gone.
    static inline sc::Ref<GameManagerScript> instance;

    // The car is the player's and the clock runs: after the intro, before the level's end,
    // and not while a failure waits for its second chance.
    bool inPlay() const { return isGameStarted && isTimerOn && !isLevelCompleted && !isLevelFailed; }

    // ---- controls
    void PauseButton();
    void ResumeButton();
    void RestartButton();
    void HomeButton();
    void SoundButton();
    void VibrateButton();
    void RateUsButton(const std::string& url);
    void VibrationControl();

    // ---- level end (bound to the level's finish and hazards in the scene data)
    void LevelCompleted();
    void LevelFailed();
    void GameFailed();
    void NextButton();

    // ---- car reset
    void ResetCar();
    void ResetCarButton();
    void OneMoreChanceCarSpawner();

    // ---- the delayed steps and routines
    void vehicleCameraOn();
    void StartGamePlay();
    void OneMoreChancePanel();
    void WatchVideoPanel();
    void LevelCompleteAnimations();
    sc::Routine WaitRestart();
    sc::Routine WaitHome();
    sc::Routine WaitNextLevel();
    sc::Routine WaitLevelComplete();
    sc::Routine WaitLevelFailed();

    // The nitro's vignette, and the following camera whose view it widens.
    sc::Object* nitroVignette() const override;
    sc::Camera* nitroCamera() const override;

protected:
    void onCreated() override;
    void onStart() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    void TimeCalculation();
    void TimeOver();
    // The final failure; GameFailed and TimeOver differ in the outcome and the headline.
    void failFinally(std::string_view outcome, const char* headline);
    sc::Routine loadScene(std::string name, int buildIndex);
    void setSoundVolumeIfOn();
    void clearCameraTarget();
    sc::Object* mainCamera() const;
};

// Shown in the countdown display and the results: whole seconds as "{0}:{1:00}" (125 → "2:05").
std::string minutesSeconds(int seconds);

}  // namespace game
