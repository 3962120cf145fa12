/*
 * Registers one file watch for each screen loaded at the time of the call, and reports every
 * reload in the log and a toast.
 */
#include "editor/screen_files_watch.hpp"

#include <exception>
#include <string>

#include "core/screen_library.hpp"
#include "editor/level_file_watch.hpp"

namespace game {

void watchScreenFiles(sc::Engine& engine, LevelFileWatch& files, ScreenLibrary& screens) {
    // The callbacks run after this function has returned, so they keep pointers and their own copy
    // of the screen name. The engine and the library must outlive the watches.
    sc::Engine* e = &engine;
    ScreenLibrary* library = &screens;
    for (const std::string& screen : screens.loadedScreens()) {
        files.watch(screens.fileOf(screen), [e, library, screen](const std::filesystem::path& file) {
            std::string error;
            try {
                error = library->reload(*e, screen);
            } catch (const std::exception& failure) {
                // A patch that fails halfway still leaves a running game: say what broke.
                error = file.string() + ": " + failure.what();
            }
            const double now = e->time().unscaledTime();
            // An empty error means success; refusals and exceptions both end up here.
            if (!error.empty()) {
                e->log().warning("screen file not reloaded: " + error);
                e->toast().showLong("Screen file not reloaded: " + error, now);
                return;
            }
            e->log().info("reloaded " + file.string());
            e->toast().showLong("Reloaded " + file.filename().string(), now);
        });
    }
}

}  // namespace game
