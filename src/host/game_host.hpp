#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/automation_commands.hpp"
#include "platform/clock.hpp"
#include "platform/engine.hpp"
#include "replay/world_tap.hpp"

namespace sc {
class AdSim;
class DataFolderLock;
class SqlitePrefs;
}

namespace game {

class RunRecorder;
class RunStore;

struct GameOptions {
    // Where the saved settings live (created when missing).
    std::filesystem::path dataDir;
    // Where the game's content files (data/*.json) are read from.
    std::filesystem::path contentDir;
    uint64_t seed = 1;
    // Culture name ("en-US", ...); empty takes it from the environment.
    std::string culture;
    float frameTime = 1.0f / 60.0f;
    // Scene to open instead of the boot scene (build index 0); empty for the boot scene.
    std::string startScene;
    // A clock that only moves when told (tests, automation); starts at this UTC moment.
    std::optional<sc::SystemTime> fakeClockStart;
    // The developer panel opens as each scene starts (it also opens with Left Shift + D).
    bool developer = false;
    // Tests pass an in-memory store; otherwise the SQLite store in dataDir is opened.
    sc::Prefs* prefsOverride = nullptr;
    // Every run of a level is recorded (a replay turns it off: it plays one back instead).
    bool recordRuns = true;
    // Won runs are kept, the best of each level, under dataDir/ghosts/, and raced as
    // ghosts. Unset: kept when the saved settings are the store in dataDir (not in memory).
    std::optional<bool> keepRuns;
    // The advertising network's interstitial cap for this run, in seconds, in place of the
    // one data/ads.json gives; 0 lifts the cap altogether.
    std::optional<double> adsCapSeconds;
    // Only what this scene needs ("mode3", "GamePlay"): its levels' content (with the cars,
    // stunt rules, menus and adverts settings), no other mode's, and no level built ahead.
    // A replay checks one run of one level. Empty: every content file, checked at start,
    // and the levels of each mode kept built ahead.
    std::string onlyScene;
    // The physics world folds every step into the fingerprint the campaign's summary prints
    // (physicsHash()); a game that never reports it turns the fold off.
    bool physicsHash = true;
    // The game's own level files are read again when saved while it runs. A campaign that
    // plays itself from a seed turns this off: it must play the same levels throughout, and
    // looking for saves costs a system call every frame of a run thousands of times faster
    // than real time.
    bool watchLevelFiles = true;
};

// The whole game wired together: saved settings, clock, engine, physics, the advertising
// network and every scene. The app, the automation interface and end-to-end tests all
// start the game through it.
class GameHost {
public:
    explicit GameHost(GameOptions options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    sc::Engine& engine() { return *engine_; }
    // Commands that subsystems add to the automation interface (adverts, driving ...).
    sc::AutomationCommands& commands() { return commands_; }
    // Non-null when the options asked for a fake clock.
    sc::FakeClock* fakeClock() { return fakeClock_.get(); }
    // Set when the saved-settings file was unusable and moved aside.
    const std::optional<std::string>& storeWarning() const { return storeWarning_; }
    // Game writes that could not be saved in this run (0 with an in-memory store), and the
    // first of them as logged.
    size_t saveFailures() const;
    std::optional<std::string> firstSaveFailure() const;
    const GameOptions& options() const { return options_; }

    // Loads the start scene and runs the frame that builds it.
    void start();
    // The app went to the background or came back (the advertising layer listens).
    void setForeground(bool foreground);
    // The simulated advertising network (fill policies, shown adverts, requests).
    sc::AdSim& adSim();
    // The physics world's fingerprint of everything it simulated so far (unchanged from its
    // start value when the options turned the fold off).
    uint64_t physicsHash() const;
    // The physics world as runs see it: its fingerprint now (what a run records every
    // second) and the state it carries from scene to scene.
    WorldTap worldTap();
    // The recorder of level runs; null when recording is off.
    RunRecorder* runRecorder();
    // The kept best runs (also the engine's GhostSource); null when runs are not kept.
    RunStore* runStore();

private:
    struct Parts;
    GameOptions options_;
    std::unique_ptr<sc::DataFolderLock> folderLock_;  // held while the game runs on its data folder
    std::unique_ptr<sc::SqlitePrefs> ownedPrefs_;
    std::unique_ptr<sc::Clock> clock_;
    std::shared_ptr<sc::FakeClock> fakeClock_;
    std::unique_ptr<sc::Engine> engine_;
    sc::AutomationCommands commands_;
    std::optional<std::string> storeWarning_;
    std::unique_ptr<Parts> parts_;
};

// The content folder this process uses: STUNTCAR_CONTENT_DIR, else share/stuntcar beside the
// executable's folder, else the source tree it was built from. Throws when none holds it.
std::filesystem::path defaultContentDir();
// $XDG_DATA_HOME/stuntcar, else ~/.local/share/stuntcar.
std::filesystem::path defaultDataDir();

}  // namespace game
