/*
 * Assembles the whole game in one constructor and takes it apart in the destructor. The
 * constructor completes the options, loads the content, picks a settings store and a clock,
 * creates the engine on them, and then registers the subsystems and scenes on that engine. Each
 * step uses what earlier ones made, so their order matters. What the subsystems leave in parts_
 * serves the accessors afterwards, and start() then loads the first scene.
 */
#include "host/game_host.hpp"

#include <cstdlib>

#include "ads/ad_manager.hpp"
#include "editor/level_workshop.hpp"
#include "editor/shipped_levels_watch.hpp"
#include "frontend/developer_screen.hpp"
#include "backends/adsim/ad_sim.hpp"
#include "backends/adsim/ads_commands.hpp"
#include "backends/bullet/bullet_world.hpp"
#include "core/options.hpp"
#include "engine/prefs/data_folder_lock.hpp"
#include "engine/prefs/open_prefs_store.hpp"
#include "host/content_location.hpp"
#include "scenes/game_scenes.hpp"
#include "host/save_watch.hpp"
#include "replay/content_hash.hpp"
#include "replay/run_recorder.hpp"
#include "replay/run_store.hpp"

namespace game {

// The subsystems that work on the engine, defined here so that users of the header need not
// include the physics, advert and replay headers. physics and adSim are filled by every
// construction; saveWatch, recorder and runs stay null when the options leave them out, so code
// that uses those three tests them first.
struct GameHost::Parts {
    std::shared_ptr<sc::bullet::BulletWorld> physics;
    std::shared_ptr<sc::AdSim> adSim;
    std::unique_ptr<SaveWatch> saveWatch;
    std::unique_ptr<RunRecorder> recorder;
    std::shared_ptr<RunStore> runs;
};

std::filesystem::path defaultContentDir() { return locateContent(processContentSearch()); }

// A variable that is set but empty counts as unset: with XDG_DATA_HOME empty and HOME at
// /home/player the result is /home/player/.local/share/stuntcar. With neither, the folder is
// relative to the working directory.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "stuntcar";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "stuntcar";
    return std::filesystem::path(".stuntcar");
}

GameHost::GameHost(GameOptions options) : options_(std::move(options)) {
    // The defaults are written back into options_, so options() reports the folders really in use
    // and the later steps need no fallback of their own.
    if (options_.contentDir.empty()) options_.contentDir = defaultContentDir();
    if (options_.dataDir.empty()) options_.dataDir = defaultDataDir();
    // Content first: a data file that does not validate stops the game before the saved
    // settings are even opened.
    GameContent content = GameContent::load(options_.contentDir, options_.onlyScene);

    // An override store is borrowed, so the caller must keep it alive as long as this host. With
    // one, no folder lock is taken and ownedPrefs_ stays null, which also leaves out the save
    // watch below.
    sc::Prefs* prefs = options_.prefsOverride;
    if (!prefs) {
        // Two games on one folder would each save over the other's progress: the second
        // is refused before it reads anything.
        folderLock_ = std::make_unique<sc::DataFolderLock>(options_.dataDir);
        auto store = sc::openPrefsStore(options_.dataDir);
        storeWarning_ = store.warning;
        ownedPrefs_ = std::move(store.prefs);
        prefs = ownedPrefs_.get();
    }
    // One of fakeClock_ and clock_ is filled and owns the clock, while the engine gets a plain
    // pointer. Both are declared before engine_, so they outlive it.
    sc::Clock* clock;
    if (options_.fakeClockStart) {
        fakeClock_ = std::make_shared<sc::FakeClock>(*options_.fakeClockStart);
        clock = fakeClock_.get();
    } else {
        clock_ = std::make_unique<sc::SystemClock>();
        clock = clock_.get();
    }
    sc::EngineConfig config;
    config.frameTime = options_.frameTime;
    config.seed = options_.seed;
    config.prefs = prefs;
    config.clock = clock;
    config.culture = options_.culture.empty() ? sc::Culture::fromEnvironment() : sc::Culture::byName(options_.culture);
    engine_ = std::make_unique<sc::Engine>(std::move(config));
    // The store was opened before there was an engine to log to, so its warning has waited until
    // now.
    if (storeWarning_) engine_->log().error(*storeWarning_);

    parts_ = std::make_unique<Parts>();
    // Every run, headless too: the bindings and the steering ramp shape the player's input.
    auto playerOptions = std::make_shared<PlayerOptions>();
    playerOptions->set(loadOptions(*prefs, engine_->log()));
    engine_->provide<PlayerOptions>(playerOptions);
    if (ownedPrefs_) parts_->saveWatch = std::make_unique<SaveWatch>(*engine_, *ownedPrefs_);
    parts_->physics = sc::bullet::installBulletPhysics(*engine_);
    parts_->physics->setStepHashing(options_.physicsHash);
    sc::AdSimConfig adConfig;
    adConfig.seed = options_.seed;
    adConfig.interstitialCapSeconds = content.ads.frequencyCap.interstitialSeconds;
    adConfig.quietStartSeconds = content.ads.frequencyCap.quietStartSeconds;
    // The option replaces only the cap unless it is 0: with 30 the cap becomes 30 and the quiet
    // start stays as the content gives it, with 0 both become 0.
    if (options_.adsCapSeconds) {
        adConfig.interstitialCapSeconds = *options_.adsCapSeconds;
        if (*options_.adsCapSeconds == 0) adConfig.quietStartSeconds = 0;
    }
    parts_->adSim = sc::installAdSim(*engine_, adConfig);
    sc::registerAdsCommands(commands_, *parts_->adSim);
    std::shared_ptr<LevelContents> levels = registerGameScenes(*engine_, content);
    registerWorkshopScenes(*engine_, content, options_.dataDir);
    // The workshop service must exist by this point, so this follows the registration of its
    // scenes.
    LevelWorkshop& workshop = *engine_->service<LevelWorkshop>();
    workshop.contentDir = options_.contentDir;
    // A level designer's saves of the game's own level files reach the running game (one
    // started for a single scene, a replay, reads and watches only that).
    if (content.buildAhead && options_.watchLevelFiles)
        watchShippedLevels(*engine_, workshop.files(), options_.contentDir, levels, content.frontend->rateUsUrl);
    engine_->provide<MedalBook>(content.medals);
    auto hashes = std::make_shared<ContentHashes>(options_.contentDir);
    engine_->provide<ContentHashes>(hashes);
    // An explicit keepRuns wins over the default: set to true with an override store, runs are
    // still written under dataDir although the settings are not.
    if (options_.keepRuns.value_or(options_.prefsOverride == nullptr)) {
        parts_->runs = std::make_shared<RunStore>(options_.dataDir / "ghosts", engine_->log());
        parts_->runs->checkContentWith(hashes.get());
        engine_->provide<GhostSource>(parts_->runs);
    }
    if (options_.recordRuns) {
        parts_->recorder = std::make_unique<RunRecorder>(*engine_, worldTap());
        // The engine holds the watcher without owning it; ~GameHost takes it back first.
        engine_->provide<sc::ClickWatcher>(std::shared_ptr<sc::ClickWatcher>(parts_->recorder.get(), [](sc::ClickWatcher*) {}));
        // The same recorder is offered under a second interface, again with a deleter that does
        // nothing: parts_->recorder is its owner, and an ordinary shared_ptr would delete it a
        // second time.
        engine_->provide<LevelEndListener>(
            std::shared_ptr<LevelEndListener>(parts_->recorder.get(), [](LevelEndListener*) {}));
        // The callback keeps a plain pointer, so the store must outlive the recorder; the
        // destructor resets the recorder first. When runs are not kept, no callback is set here.
        if (RunStore* store = parts_->runs.get())
            parts_->recorder->onFinished = [store](const RunRecord& run) { store->offer(run); };
    }
    // So that a call for an advert that finds no manager is logged even when none was ever
    // created (a run started on a later scene).
    AdManager::bindEngine(*engine_);
    // This flag belongs to the class, not to this host, so it is written for false as well:
    // otherwise a second host in the same process would inherit the first one's choice.
    DeveloperScreen::openAtStart = options_.developer;
}

// The save watch goes first, because its own destructor still calls the engine and the store. The
// recorder is withdrawn from both services before it is deleted, so the engine is not left
// pointing at it. The engine goes before the remaining parts, and the settings store and the
// folder lock, being members, go after this body.
GameHost::~GameHost() {
    if (parts_) parts_->saveWatch.reset();
    if (parts_ && parts_->recorder) {
        engine_->provide<sc::ClickWatcher>(nullptr);
        engine_->provide<LevelEndListener>(nullptr);
        parts_->recorder.reset();
    }
    engine_.reset();
    parts_.reset();
}

void GameHost::start() {
    if (options_.startScene.empty())
        engine_->scenes().load(0);
    else
        engine_->scenes().load(options_.startScene);
    engine_->frame();
}

void GameHost::setForeground(bool foreground) {
    parts_->adSim->notifyAppState(foreground ? sc::AppState::Foreground : sc::AppState::Background);
}

sc::AdSim& GameHost::adSim() { return *parts_->adSim; }

uint64_t GameHost::physicsHash() const { return parts_->physics->stateHash(); }

// The functions capture the physics world, not this host, and do not keep it alive, so a tap must
// not be used after the host is gone. The constructor calls this for the recorder, which is why
// physics is installed before that.
WorldTap GameHost::worldTap() {
    sc::bullet::BulletWorld* world = parts_->physics.get();
    return {[world] { return world->currentStateHash(); }, [world] { return world->broadphaseState(); },
            [world](const std::vector<uint64_t>& state) { world->setBroadphaseState(state); }};
}

RunRecorder* GameHost::runRecorder() { return parts_->recorder.get(); }

RunStore* GameHost::runStore() { return parts_->runs.get(); }

size_t GameHost::saveFailures() const { return parts_->saveWatch ? parts_->saveWatch->failures() : 0; }

std::optional<std::string> GameHost::firstSaveFailure() const {
    if (!parts_->saveWatch) return std::nullopt;
    return parts_->saveWatch->firstFailure();
}

}  // namespace game
