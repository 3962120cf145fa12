#pragma once
#include <functional>
#include <vector>

#include "arena/levels_info.hpp"
#include "level/arena_control.hpp"
#include "level/nitro_view.hpp"
#include "platform/behaviour.hpp"
#include "platform/camera.hpp"
#include "platform/prefs.hpp"
#include "platform/ui.hpp"

namespace game {

// The arena controller, one per "mode" + N scene: turns the scene's inactive levels and
// cars into the chosen running level, and carries the level's end flows (completion with
// unlocking and payout, failure with a one-time second chance, next level, restart, pause,
// car reset, home). Offers the shared pieces its ArenaControl and NitroView while it lives.
class GameManager : public sc::Behaviour, public ArenaControl, public NitroView {
public:
    // Panels.
    sc::Ref<sc::Object> pausePanel;
    sc::Ref<sc::Object> levelfailedPanel;
    sc::Ref<sc::Object> levelcompletePanel;
    sc::Ref<sc::Object> loading;  // carries the Loadingscript
    sc::Ref<sc::Object> rewardedpanel;  // the second-chance offer (SliderDecrement)
    sc::Ref<sc::Object> resetButton;
    sc::Ref<sc::Object> controlPanel;
    sc::Ref<sc::Object> vsPanel;

    // Entry i is level number i + 1.
    std::vector<sc::Ref<LevelsInfo>> levels;
    // Entry i is car number i + 1 ("SelectedVehicle" == i + 1). Each carries a
    // CarController, a RigidBody, an OverLapSphere and a VehicleNitro; child 1 is its star
    // effect.
    std::vector<sc::Ref<sc::Object>> Cars;
    // Five are drawn from (indices 0 to 4).
    std::vector<sc::SkyMaterial> skyBox;

    int selectedCar = 0;    // 0-based into Cars
    int activeLevelNo = 0;  // 0-based into levels: the level being played

    bool isPassed = false;     // the player crossed a finish: opponents and "gameover" no longer fail
    bool isCompleted = false;  // Levelcomplete ran; later runs do nothing

    // The camera rig: children 0..4 each carry a VirtualCamera.
    sc::Ref<sc::Object> V_camlocation;
    sc::Ref<sc::Object> MusicBg;
    sc::Ref<sc::Object> nitroVignetteEffect;
    sc::Ref<sc::Text> totalcoins;
    // The reset anchor: the level's spawn point at start, then each checkpoint passed.
    sc::Ref<sc::Object> starPosition;
    // The chase camera. Its object carries the ChaseCamera controller and an AudioListener;
    // child 0 is the finish look-at camera (LookAtScript), child 2 the finish effect.
    sc::Ref<sc::Camera> m_cam;

    // Called inside the transaction that saves a won level, so what an observer keeps of
    // the run (its bests) is saved in the same step; none by default.
    std::function<void(sc::Prefs&)> onLevelEnd;

    // The arena controller of the scene that became active last; none once it is gone.
    static inline sc::Ref<GameManager> instance;

    void SetTheEnviroment();
    void Levelcomplete();
    void Levelfailed() override;
    void ResetCar() override;
    void nextLevel();
    void Restart();
    void Home();
    void PauseButton();
    void ResumeButton();
    void VsPanelOk();
    void OnAnimationPlay();
    // 5 s of game time, then the active level's opponent becomes physical.
    sc::Routine Waitforstart();
    // Starts Waitforstart on this controller (what a control or the scene binds to).
    void StartWaitforstart();
    void deletepref();

    // Failures counted in this run of the scene (the first one offers the second chance).
    int failedtime() const { return failedtime_; }

    // The active level's anchors, or null when the scene has none.
    LevelsInfo* activeLevel() const;
    // Cars[selectedCar], or null.
    sc::Object* activeCar() const;

    int playedLevelIndex() const override { return activeLevelNo; }
    sc::Object* nitroVignette() const override { return nitroVignetteEffect.get(); }
    sc::Camera* nitroCamera() const override { return m_cam.get(); }

protected:
    void onEnabled() override;
    void onDestroyed() override;
    void onStart() override;

private:
    void loadWithLoader(const std::string& sceneName);
    int failedtime_ = 0;
};

}  // namespace game
