#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/screen_file.hpp"
#include "platform/engine.hpp"

namespace game {

// The screen files a game has loaded, and the objects each built: a scene builder asks it
// for a screen by name (data/screens/<name>.json), and a window that watches the folder
// asks it to reload a file that was saved, which patches every copy of that screen on
// show. One per engine, as a service.
class ScreenLibrary {
public:
    explicit ScreenLibrary(std::filesystem::path screensDir) : dir_(std::move(screensDir)) {}

    // Reads and checks every screen file of the folder, so a bad one stops the game at start
    // with its file, line and field, not when a player first opens that screen.
    void loadAll();

    const std::filesystem::path& folder() const { return dir_; }
    std::filesystem::path fileOf(const std::string& screen) const { return dir_ / (screen + ".json"); }

    // Builds the screen's top-level nodes under `parent` and returns the first. A screen
    // file is read once per game and kept (a level change builds from memory).
    sc::Object& build(sc::Engine& engine, const std::string& screen, sc::Object* parent,
                      const ScreenListeners& listeners = {});
    // Every top-level node the screen builds, in order.
    std::vector<sc::Object*> buildAll(sc::Engine& engine, const std::string& screen, sc::Object* parent,
                                      const ScreenListeners& listeners = {});
    // One of the screen's templates (a card, a row), under `parent`, renamed when `name` is
    // given.
    sc::Object& buildTemplate(sc::Engine& engine, const std::string& screen, const std::string& templateName,
                              sc::Object* parent, const ScreenListeners& listeners = {}, const std::string& name = {});

    // Reads the screen's file again and patches what was built from it. A file that does not
    // load leaves the screens as they are; the error (file, line, field) is returned and
    // kept in lastError(). Empty on success.
    std::string reload(sc::Engine& engine, const std::string& screen);
    // The screen a file of the folder holds ("main_menu" for .../main_menu.json); empty when
    // the file is not a screen of this library.
    std::string screenOfFile(const std::filesystem::path& file) const;
    const std::string& lastError() const { return lastError_; }
    std::vector<std::string> loadedScreens() const;

private:
    struct Built {
        std::vector<sc::Ref<sc::Object>> roots;
        ScreenListeners listeners;
    };
    struct Loaded {
        std::shared_ptr<const ScreenFile> file;
        std::vector<Built> copies;
    };
    Loaded& loaded(const std::string& screen);

    std::filesystem::path dir_;
    std::map<std::string, Loaded> screens_;
    std::string lastError_;
};

// The screen library the game provides on the engine; throws std::logic_error when none is
// (a scene built outside a game).
ScreenLibrary& screens(sc::Engine& engine);

}  // namespace game
