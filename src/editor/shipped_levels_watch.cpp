/*
 * Watches the five arena level files and the timed one, and swaps new content into the shared
 * LevelContents when a file changes. Each callback goes through reload(), which loads, installs,
 * reports and then restarts the scene if it is the active one. Loading comes before installing, so
 * a file that fails to load leaves the contents untouched.
 */
#include "editor/shipped_levels_watch.hpp"

#include <fstream>
#include <sstream>

#include "core/content_error.hpp"
#include "core/json_locate.hpp"
#include "editor/level_file_watch.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/game_scenes.hpp"
#include "scenes/timed_scene.hpp"

namespace game {
namespace {

// "FILE:LINE: FIELD: PROBLEM" for an error in a level file.
std::string located(const ContentError& e, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const int line = e.field().empty() ? 0 : lineOfField(text.str(), e.field());
    return file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " +
           (e.field().empty() ? "" : e.field() + ": ") + e.problem();
}

// Reads the file again with `load`; on success `install` takes the new content and the
// scene `scene` restarts when it is the one running.
template <class Load, class Install>
void reload(sc::Engine& engine, const std::filesystem::path& file, const std::string& scene, Load load,
            Install install) {
    try {
        // If load() throws, install is not called, and the return in the handler also skips the
        // scene restart.
        install(load());
    } catch (const ContentError& e) {
        const std::string where = located(e, file);
        engine.log().warning("level file not reloaded: " + where);
        engine.toast().showLong("Level file not reloaded: " + where, engine.time().unscaledTime());
        return;
    } catch (const std::exception& e) {
        engine.log().warning(std::string("level file not reloaded: ") + e.what());
        engine.toast().showLong(std::string("Level file not reloaded: ") + e.what(), engine.time().unscaledTime());
        return;
    }
    engine.log().info("reloaded " + file.string());
    engine.toast().showLong("Reloaded " + file.filename().string(), engine.time().unscaledTime());
    // This comes after the install so that the restarted scene builds from the new content. Other
    // scenes are left running.
    if (engine.scenes().activeName() == scene) engine.scenes().load(scene);
}

}  // namespace

void watchShippedLevels(sc::Engine& engine, LevelFileWatch& files, const std::filesystem::path& contentDir,
                        std::shared_ptr<LevelContents> contents, std::string rateUsUrl) {
    // The callbacks outlive this call: they hold the engine by pointer, which must stay valid, and
    // share ownership of contents.
    sc::Engine* e = &engine;
    for (int mode = 1; mode <= 5; ++mode) {
        files.watch(modeLevelsFile(contentDir, mode), [e, contentDir, contents, mode](const std::filesystem::path& f) {
            reload(
                *e, f, "mode" + std::to_string(mode), [&] { return loadArenaContent(contentDir, mode); },
                [&](std::shared_ptr<const ArenaContent> next) {
                    // Modes count from 1 and the array from 0: mode 3 uses slot 2.
                    auto& slot = contents->arenas[size_t(mode - 1)];
                    // The replaced content is kept in retired, so whatever still points at it in
                    // the running scene stays valid.
                    contents->retired.push_back(slot);
                    slot = next;
                    stockArenaLevels(*e, mode, next);
                });
        });
    }
    files.watch(timedLevelsFile(contentDir), [e, contentDir, contents, rateUsUrl](const std::filesystem::path& f) {
        reload(
            *e, f, "GamePlay", [&] { return loadTimedContent(contentDir, rateUsUrl); },
            [&](std::shared_ptr<const TimedContent> next) {
                contents->retired.push_back(contents->timed);
                contents->timed = next;
                stockTimedLevels(*e, next);
            });
    });
}

}  // namespace game
