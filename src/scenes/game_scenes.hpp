#pragma once
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "stunts/medal_book.hpp"
#include "ads/ad_settings.hpp"
#include "core/car_roster.hpp"
#include "core/screen_library.hpp"
#include "frontend/frontend_settings.hpp"
#include "platform/engine.hpp"

namespace game {

struct ArenaContent;
struct TimedContent;

// Every content file of the game, read and checked once at start-up.
struct GameContent {
    AdSettings ads;
    std::shared_ptr<const FrontendSettings> frontend;
    std::shared_ptr<const CarRoster> roster;
    std::array<std::shared_ptr<const ArenaContent>, 5> arenas;  // mode 1..5 (null: not read)
    std::shared_ptr<const TimedContent> timed;                   // the "GamePlay" levels
    std::shared_ptr<MedalBook> medals;                           // the medal rule, the author times
    std::shared_ptr<ScreenLibrary> screens;                      // data/screens/, every file checked
    bool buildAhead = true;  // the levels of each mode are kept built ahead

    // Throws ContentError naming the file, the field and what was expected. With
    // `onlyScene` ("mode3", "GamePlay") the levels of that scene alone are read, and none is
    // built ahead.
    static GameContent load(const std::filesystem::path& contentDir, const std::string& onlyScene = {});
};

// The names registerGameScenes gives the scenes, in build order.
const std::vector<std::string>& gameSceneNames();

// The level contents the level scenes are built from, read at each build: a level file
// read again while the game runs takes the old content's place here.
struct LevelContents {
    std::array<std::shared_ptr<const ArenaContent>, 5> arenas;  // mode 1..5
    std::shared_ptr<const TimedContent> timed;
    // Contents replaced by a reload, kept for the rest of the run: what was built from
    // them may still refer to them.
    std::vector<std::shared_ptr<const void>> retired;
};

// Registers every scene of the game in build order: 0 boot (advertising and consent),
// 1 splash, then MainMenu, mode1 ... mode5, GamePlay and Home. Returns the level contents
// the scenes read.
std::shared_ptr<LevelContents> registerGameScenes(sc::Engine& engine, const GameContent& content);

}  // namespace game
