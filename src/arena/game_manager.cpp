/*
 * Runs one level from scene start to its end. onStart turns the saved choices into list indices,
 * and SetTheEnviroment uses them to show the level, place the car and aim the cameras. The button
 * handlers then pause, reset, restart or leave, mostly by changing time scale, volume and panels
 * or by loading a scene. Levelcomplete stores progress and coins in one transaction before it
 * touches the panels. The later steps find the level and the car through the indices set in
 * onStart, so that has to run first.
 */
#include "arena/game_manager.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "ads/ad_manager.hpp"
#include "core/instance_ref.hpp"
#include "core/pref_keys.hpp"
#include "core/saturating.hpp"
#include "core/selections.hpp"
#include "level/audio_script.hpp"
#include "level/loadingscript.hpp"
#include "level/offer_service.hpp"
#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace game {
namespace {

constexpr int kLevelPayout = 600;
constexpr int kSkyChoices = 5;
constexpr int kRigCameras = 5;
constexpr float kOpponentHoldSeconds = 5;
// Mode 4 replays its last three level numbers as a random pick of levels 3 to 11.
constexpr int kMode4SubstituteAbove = 11;
// Zero-based, with the upper end left out: indices 2 to 10 can be drawn.
constexpr int kMode4SubstituteFrom = 2, kMode4SubstituteToExclusive = 11;

void setActive(const sc::Ref<sc::Object>& o, bool on) {
    if (sc::Object* obj = o.get()) obj->setActive(on);
}

// An index computed from saved values or level numbers, brought into [0, size).
int clampIndex(int index, size_t size, sc::Log& log, const std::string& what) {
    // An empty list gives -1 here, and the max below keeps the clamp's upper bound from falling
    // under its lower one. The result is then 0, which is no valid index, so callers still have to
    // check the size.
    int last = int(size) - 1;
    int clamped = std::clamp(index, 0, std::max(last, 0));
    if (clamped != index)
        log.warning("GameManager: " + what + " index " + std::to_string(index) + " is outside the scene's " +
                    std::to_string(size) + " entries; using " + std::to_string(clamped));
    return clamped;
}

// Puts a car (or any object with a body) at a pose: the transform at once, and the body
// with it at the next physics tick.
void placeAt(sc::Object& o, sc::Vec3 worldPosition, sc::Quat localRotation) {
    o.setPosition(worldPosition);
    o.setLocalRotation(localRotation);
    if (auto* rb = o.get<sc::RigidBody>(); rb && rb->inWorld()) {
        rb->movePosition(worldPosition);
        // The rotation is read back from the object after the local one is set, so that a rotated
        // parent is taken into account.
        rb->moveRotation(o.rotation());
    }
}

// Null when the camera is gone or carries no ChaseCamera, so callers test the result.
sc::ChaseCamera* chaseController(const sc::Ref<sc::Camera>& cam) {
    sc::Camera* c = cam.get();
    return c ? c->object().get<sc::ChaseCamera>() : nullptr;
}

}  // namespace

void GameManager::onEnabled() {
    // The manager enabled last is the one that other scripts reach through instance.
    instance.reset(this);
    offerService<ArenaControl>(engine(), *this);
    offerService<NitroView>(engine(), *this);
}

void GameManager::onDestroyed() {
    withdrawService<ArenaControl>(engine(), *this);
    withdrawService<NitroView>(engine(), *this);
}

void GameManager::onStart() {
    // PauseButton mutes the sound, and neither Restart nor Home turns it up again, so a fresh
    // level does. The time scale is restored below for the same reason.
    engine().audio().setListenerVolume(1);
    // Saved numbers count from 1 and the lists from 0, so level 4 becomes index 3. A saved 0
    // becomes -1, which clampIndex raises to 0.
    activeLevelNo = minusOne(Selections::selectedLevelNo);
    selectedCar = minusOne(prefs().getInt(keys::selectedVehicle));
    // Works on the zero-based index: level 13 is index 12, above 11, and is replaced, while level
    // 12 is kept. It runs before the clamp, so a drawn index is also checked against the scene's
    // list.
    if (prefs().getInt(keys::mode) == 4 && activeLevelNo > kMode4SubstituteAbove)
        activeLevelNo = engine().random().range(kMode4SubstituteFrom, kMode4SubstituteToExclusive);
    activeLevelNo = clampIndex(activeLevelNo, levels.size(), log(), "level");
    selectedCar = clampIndex(selectedCar, Cars.size(), log(), "car");
    time().setTimeScale(1);
    SetTheEnviroment();
    // In this scene the camera rig stays off behind the versus panel until VsPanelOk turns it on
    // again.
    if (engine().scenes().activeName() == "mode2") {
        setActive(V_camlocation, false);
        setActive(vsPanel, true);
    }
    AdManager::Instance()->RequestBannerAdGamePlay();
}

// Null for an empty list as well as for an entry whose object is gone.
LevelsInfo* GameManager::activeLevel() const {
    if (activeLevelNo < 0 || size_t(activeLevelNo) >= levels.size()) return nullptr;
    return levels[size_t(activeLevelNo)].get();
}

sc::Object* GameManager::activeCar() const {
    if (selectedCar < 0 || size_t(selectedCar) >= Cars.size()) return nullptr;
    return Cars[size_t(selectedCar)].get();
}

void GameManager::SetTheEnviroment() {
    if (!skyBox.empty()) {
        int r = engine().random().range(0, kSkyChoices);
        // With fewer skies than choices the surplus draws fall on the last one: with 3 skies,
        // draws 2, 3 and 4 all give index 2.
        engine().sky = skyBox[size_t(clampIndex(r, skyBox.size(), log(), "sky"))];
    }

    LevelsInfo* level = activeLevel();
    if (!level) {
        log().warning("GameManager: the scene has no level to play");
        return;
    }
    setActive(level->levelObject, true);
    // Kept as the anchor to which ResetCar returns the car.
    starPosition = level->carSpawnPosition;
    sc::Object* spawn = level->carSpawnPosition.get();

    sc::Object* car = activeCar();
    if (!car) {
        log().warning("GameManager: the scene has no car to drive");
        return;
    }
    car->setActive(true);
    // Without a spawn point the car stays where the scene put it.
    if (spawn) placeAt(*car, spawn->position(), spawn->localRotation());

    if (sc::Object* rig = V_camlocation.get()) {
        if (spawn) {
            rig->setPosition(spawn->position());
            rig->setLocalRotation(spawn->localRotation());
        }
        for (size_t i = 0; i < kRigCameras; ++i) {
            sc::Object* child = rig->child(i);
            auto* vcam = child ? child->get<sc::VirtualCamera>() : nullptr;
            if (vcam) {
                vcam->lookAt = car;
                vcam->aim();  // on the car from the level's first frame, drawn or not
            } else
                log().warning("GameManager: camera rig child " + std::to_string(i) + " has no virtual camera");
        }
    }
    if (sc::ChaseCamera* chase = chaseController(m_cam)) {
        chase->target = car;
        // Start behind the car instead of flying in from wherever the camera was authored.
        chase->snap();
    }
}

void GameManager::Levelcomplete() {
    // A second call does nothing, so one run of a level cannot pay or unlock twice.
    if (isCompleted) return;
    isCompleted = true;

    // The unlock and the payout are one event: a crash between them must not keep one
    // without the other.
    sc::Prefs& p = prefs();
    // These three carry the outcome out of the transaction, so that panels and scene loading wait
    // until it has ended.
    bool goHome = false;
    bool pays = true;
    int32_t total = 0;
    p.transaction([&] {
        if (onLevelEnd) onLevelEnd(p);
        const int m = p.getInt(keys::mode);
        const int s = Selections::selectedLevelNo;
        const std::string unlockKey = keys::unlockedLevel(m);
        int unlocked = p.getInt(unlockKey);
        // Only finishing the newest unlocked level opens another: with 4 unlocked, winning level 4
        // stores 5, while replaying level 3 changes nothing. The limit of 9 lets the value reach
        // 10 at most.
        if (unlocked <= 9 && unlocked == s && (m == 2 || m == 3)) p.setInt(unlockKey, unlocked + 1);
        unlocked = p.getInt(unlockKey);
        // The same rule for the fifteen-level modes, reaching 15 at most. The modes of the two
        // rules do not overlap, so one win never unlocks two levels.
        if (unlocked <= 14 && unlocked == s && (m == 1 || m == 4 || m == 5)) p.setInt(unlockKey, unlocked + 1);

        // This is the mode's own saved counter, not the selected level used above; nextLevel
        // advances both.
        const int c = p.getInt(keys::levelNo(m));
        // The last level of a ten-level mode still pays and shows the panel while the menu
        // loads; the last level of a fifteen-level mode goes home without either.
        if ((m == 2 || m == 3) && c == 10) goHome = true;
        if (c == 15) {
            goHome = true;
            pays = false;
            return;
        }
        // A saved total of 1000 becomes 1600.
        total = addSaturating(p.getInt(keys::totalEarning), kLevelPayout);
        p.setInt(keys::totalEarning, total);
    });
    if (goHome) Home();
    if (!pays) return;
    if (sc::Text* t = totalcoins.get()) t->text = std::to_string(total);

    setActive(levelcompletePanel, true);
    setActive(MusicBg, false);
    callInstance(AudioScript::instance, log(), "AudioScript.PlayLevelCompleteSound",
                 &AudioScript::PlayLevelCompleteSound);
}

// The first failure offers the rewarded panel, later ones the failed panel. ResetCar leaves the
// count alone, so a player put back on the track gets the offer only once per manager.
void GameManager::Levelfailed() {
    ++failedtime_;
    if (failedtime_ == 1)
        setActive(rewardedpanel, true);
    else
        setActive(levelfailedPanel, true);
}

void GameManager::ResetCar() {
    time().setTimeScale(1);
    sc::Object* car = activeCar();
    sc::Object* anchor = starPosition.get();
    if (!car || !anchor) {
        log().warning("GameManager.ResetCar: no car or no reset anchor");
    } else {
        // Without this the car would keep its old speed after being put back.
        if (auto* rb = car->get<sc::RigidBody>()) rb->setVelocity(sc::Vec3::zero());
        placeAt(*car, anchor->position(), anchor->rotation());
    }
    if (sc::ChaseCamera* chase = chaseController(m_cam)) {
        chase->view = sc::ChaseCamera::View::SmoothFollow;
        // The camera goes with the car: eased from where the car was, it would fly through
        // the track to reach it.
        chase->snap();
    }
}

// The loader sits on the loading panel. If either is missing the scene is loaded directly, so the
// button still leads somewhere.
void GameManager::loadWithLoader(const std::string& sceneName) {
    sc::Object* panel = loading.get();
    Loadingscript* loader = panel ? panel->get<Loadingscript>() : nullptr;
    if (!loader) {
        log().warning("GameManager: the loading panel has no Loadingscript; loading '" + sceneName + "' directly");
        engine().scenes().load(sceneName);
        return;
    }
    loader->LoadScene(sceneName);
}

void GameManager::nextLevel() {
    AdManager::Instance()->ShowInterstitial();
    setActive(loading, true);
    // The selection picks the level that the reloaded scene plays, and the counter below tells
    // Levelcomplete when the mode ends, so both move on together.
    Selections::selectedLevelNo = plusOne(Selections::selectedLevelNo);
    const std::string key = keys::levelNo(prefs().getInt(keys::mode));
    prefs().setInt(key, plusOne(prefs().getInt(key)));
    loadWithLoader(engine().scenes().activeName());
}

// The selection is unchanged, so the same level comes back, except that a replaced mode 4 level is
// drawn anew by onStart.
void GameManager::Restart() {
    AdManager::Instance()->ShowInterstitial();
    time().setTimeScale(1);
    setActive(loading, true);
    loadWithLoader(engine().scenes().activeName());
}

void GameManager::Home() {
    AdManager::Instance()->ShowInterstitial();
    engine().scenes().load("MainMenu");
}

void GameManager::PauseButton() {
    engine().audio().setListenerVolume(0);
    setActive(MusicBg, false);
    // Stopping game time also holds back the release counted down in Waitforstart.
    time().setTimeScale(0);
    setActive(pausePanel, true);
}

// Undoes each of the four changes made by PauseButton.
void GameManager::ResumeButton() {
    AdManager::Instance()->ShowInterstitial();
    engine().audio().setListenerVolume(1);
    setActive(MusicBg, true);
    time().setTimeScale(1);
    setActive(pausePanel, false);
}

void GameManager::VsPanelOk() {
    setActive(V_camlocation, true);
    setActive(vsPanel, false);
    // The opponent appears only once the versus panel is dismissed.
    if (LevelsInfo* level = activeLevel()) setActive(level->enemyCar, true);
}

void GameManager::OnAnimationPlay() { setActive(controlPanel, false); }

sc::Routine GameManager::Waitforstart() {
    co_await sc::WaitSeconds{kOpponentHoldSeconds};
    // Looked up after the wait, since the level's objects may have gone in the meantime.
    LevelsInfo* level = activeLevel();
    sc::Object* enemy = level ? level->enemyCar.get() : nullptr;
    auto* rb = enemy ? enemy->get<sc::RigidBody>() : nullptr;
    if (!rb) {
        log().warning("GameManager.Waitforstart: the level has no opponent body to release");
        co_return;
    }
    // From here on physics moves the opponent.
    rb->setKinematic(false);
}

void GameManager::StartWaitforstart() { startRoutine(Waitforstart()); }

// Erases all saved preferences, coins and unlocked levels included, then reloads the scene so that
// it starts from the emptied store.
void GameManager::deletepref() {
    prefs().deleteAll();
    engine().scenes().load(engine().scenes().activeIndex());
}

}  // namespace game
