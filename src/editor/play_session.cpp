/*
 * Plays one level file as a drive and shows how it ended. open() reads the file into level_,
 * restart() hands level_ to the TestDrive made in onStart(), and ended() is called back by that
 * drive to fill the result panel. A change of the watched file comes in through fileChanged(),
 * which replaces level_ and restarts. The drive has to exist before open() runs, since restart()
 * does nothing without one.
 */
#include "editor/play_session.hpp"

#include "editor/level_checks.hpp"
#include "editor/level_workshop.hpp"
#include "editor/playable_level.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"
#include "scenes/track_builder.hpp"

namespace game {

std::string PlaySession::medalFor(const UserLevel& level, float time) {
    if (!level.author) return {};
    const MedalTimes& m = level.author->medals;
    // Tested from the best medal down, so the first limit met wins. With limits of 30, 35 and 40
    // s, a time of 33 s earns silver and 41 s earns nothing; a time equal to a limit still earns
    // it.
    if (time <= m.gold) return "gold";
    if (time <= m.silver) return "silver";
    if (time <= m.bronze) return "bronze";
    return {};
}

void PlaySession::show(std::string text) {
    message_ = std::move(text);
    if (sc::Object* o = engine().find(play_paths::kMessage)) o->get<sc::Text>()->text = message_;
}

bool PlaySession::open(const std::filesystem::path& file) {
    file_ = file;
    try {
        level_ = readPlayableLevel(file, workshop ? workshop->carCount() : 1);
    } catch (const LevelFileError& e) {
        show(std::string("This level cannot be played: ") + e.what());
        engine().log().error(e.what());
        return false;
    }
    if (workshop && !watchId_) {
        // The callback holds a weak handle, so a change reported after this session has gone is
        // ignored.
        sc::Ref<PlaySession> self = this;
        watchId_ = workshop->files().watch(file, [self](const std::filesystem::path& f) {
            if (PlaySession* s = self.get()) s->fileChanged(f);
        });
    }
    restart();
    return true;
}

void PlaySession::restart() {
    TestDrive* d = drive_.get();
    if (!d || !level_) return;
    // begin() refuses while a drive runs, and a finished drive leaves its track and car standing;
    // stop() clears both cases.
    d->stop();
    if (sc::Object* o = engine().find(play_paths::kResultPanel)) o->setActive(false);
    // A sky name that matches none of the materials leaves the engine's sky as it is.
    for (const sc::SkyMaterial& sky : arenaSkyMaterials())
        if (sky.name == level_->sky) engine().sky = sky;
    d->begin(*level_, 0, workshop && workshop->playByAutopilot);
    show(level_->name + (level_->kind == LevelKind::Timed ? "  (" + driveTimeText(level_->levelTime) + " to finish)" : ""));
}

void PlaySession::fileChanged(const std::filesystem::path& file) {
    try {
        // Read into a local first: if this throws, level_ still holds the level being driven.
        UserLevel next = readPlayableLevel(file, workshop ? workshop->carCount() : 1);
        level_ = std::move(next);
    } catch (const LevelFileError& e) {
        // The level goes on as it was: a half-typed file never ends a drive.
        engine().toast().showLong(std::string("Level not reloaded: ") + e.what(), time().unscaledTime());
        engine().log().warning(std::string("level not reloaded: ") + e.what());
        return;
    }
    ++reloads_;
    engine().toast().showLong("Reloaded " + file.filename().string(), time().unscaledTime());
    restart();
}

void PlaySession::ended(const DriveResult& result) {
    std::string text = result.ending;
    if (result.finished && level_) {
        const std::string medal = medalFor(*level_, result.time);
        if (!medal.empty()) text += "  -  " + medal + " medal";
        if (level_->author) text += "  (author " + driveTimeText(level_->author->time) + ")";
    }
    if (sc::Object* o = engine().find(play_paths::kResultText)) o->get<sc::Text>()->text = text;
    if (sc::Object* o = engine().find(play_paths::kResultPanel)) o->setActive(true);
    engine().log().info("play level: " + text);
}

void PlaySession::back() {
    if (TestDrive* d = drive_.get()) d->stop();
    if (workshop) workshop->back(engine());
}

void PlaySession::onStart() {
    sc::Engine& e = engine();
    auto& d = e.create("TestDrive").add<TestDrive>();
    d.cars = workshop ? workshop->cars() : nullptr;
    d.authorGhost = true;
    sc::Ref<PlaySession> self = this;
    d.onEnded = [self](const DriveResult& r) {
        if (PlaySession* s = self.get()) s->ended(r);
    };
    drive_ = &d;
    if (workshop && workshop->playFile) open(*workshop->playFile);
}

void PlaySession::onFrame() {
    if (engine().input().keyDown(sc::key::Escape)) back();
}

void PlaySession::onDestroyed() {
    if (workshop && watchId_) workshop->files().unwatch(watchId_);
}

}  // namespace game
