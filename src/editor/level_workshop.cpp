/*
 * Builds the list and play scenes of the player's levels and moves between them and the editor.
 * registerWorkshopScenes gathers the cars, provides one LevelWorkshop on the engine and registers
 * a builder for each scene. The workshop is the state the scenes share: edit() and play() store
 * the file in it and then load the scene, and back() picks the scene to leave to. The buttons of
 * the two scenes built here mostly call methods of that scene's one screen or session component.
 */
#include "editor/level_workshop.hpp"

#include <memory>

#include "core/screen_library.hpp"
#include "editor/editor_session.hpp"
#include "editor/my_levels_screen.hpp"
#include "editor/play_session.hpp"
#include "frontend/ui_layout.hpp"
#include "platform/camera.hpp"
#include "platform/ui.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/game_scenes.hpp"
#include "scenes/timed_scene.hpp"
#include "scenes/track_builder.hpp"

namespace game {
namespace {

using ui::at;
namespace colour = ui::colour;

sc::Button& button(sc::Engine& e, sc::Object* parent, const char* name, sc::UiRect r, sc::Color c, const char* label,
                   const std::string& description, std::function<void()> op, int size = 28) {
    sc::Button& b = ui::button(e, parent, name, r, c, label, size);
    b.addListener(description, std::move(op));
    return b;
}

constexpr float kRowPitch = 62;

void buildMyLevelsScene(sc::Engine& e, LevelWorkshop& workshop) {
    e.sky = arenaSkyMaterials().front();
    e.create("MenuCamera").add<sc::Camera>();
    auto& screen = e.create("MyLevels").add<MyLevelsScreen>();
    screen.workshop = &workshop;
    // The handlers below keep this plain pointer, so they may run only while the MyLevels object
    // exists.
    MyLevelsScreen* s = &screen;

    // The list of the player's levels, its buttons and the rename and delete dialogues
    // (data/screens/my_levels.json); the list's rows are the file's row, one under the other.
    ScreenLibrary& library = screens(e);
    // The hide handler is handed to build() before the panel exists, so it holds this shared slot
    // instead of the panel. While the slot is null the handler does nothing.
    auto deletePanel = std::make_shared<sc::Object*>(nullptr);  // set once built
    sc::Object& canvas = library.build(
        e, "my_levels", nullptr,
        {{"MyLevelsScreen.back", [s] { s->back(); }},
         {"MyLevelsScreen.scroll(-1)", [s] { s->scroll(-1); }},
         {"MyLevelsScreen.scroll(1)", [s] { s->scroll(1); }},
         {"MyLevelsScreen.newLevel", [s] { s->newLevel(); }},
         {"MyLevelsScreen.edit", [s] { s->edit(); }},
         {"MyLevelsScreen.play", [s] { s->play(); }},
         {"MyLevelsScreen.duplicate", [s] { s->duplicate(); }},
         {"MyLevelsScreen.startRename", [s] { s->startRename(); }},
         {"MyLevelsScreen.askDelete", [s] { s->askDelete(); }},
         {"MyLevelsScreen.renameTo", [s] { s->renameTo(s->typedName()); }},
         {"MyLevelsScreen.confirmDelete", [s] { s->confirmDelete(); }},
         {"hide DeletePanel", [deletePanel] {
              if (*deletePanel) (*deletePanel)->setActive(false);
          }}});
    *deletePanel = &wired(canvas, "DeletePanel");
    sc::Object& list = wired(canvas, "MyLevelsPanel/List");
    for (int r = 0; r < MyLevelsScreen::kRows; ++r) {
        // MyLevelsScreen::refresh finds the rows again by these names, Row0 upwards. All start at
        // the template's position and are then moved down: row 0 by 0, row 2 by 2 * 62 = 124.
        sc::Object& row = library.buildTemplate(e, "my_levels", "Row", &list, {}, "Row" + std::to_string(r));
        row.rect->y += float(r) * kRowPitch;
    }
}

void buildPlayScene(sc::Engine& e, LevelWorkshop& workshop) {
    auto& session = e.create(play_paths::kSession).add<PlaySession>();
    session.workshop = &workshop;
    PlaySession* s = &session;
    sc::Object& canvas = ui::group(e, nullptr, "Canvas", at(0, 0, ui::kReferenceWidth, ui::kReferenceHeight));
    ui::text(e, &canvas, "Message", at(240, 80, 800, 40), "", 24, sc::TextAlign::Center);
    sc::Object& result = ui::dialogue(e, &canvas, "ResultPanel", 700, 320, "LEVEL COMPLETE", colour::gold);
    sc::Object* box = result.find("Box");
    sc::Object* parent = box ? box : &result;
    ui::text(e, parent, "Result", at(30, 100, 640, 80), "", 28, sc::TextAlign::Center);
    // The two buttons sit centred in the dialogue's width: 90 + 240 + 40 + 240 + 90 = 700.
    button(e, parent, "RestartButton", at(90, 210, 240, 70), colour::primary, "RESTART", "PlaySession.restart",
           [s] { s->restart(); });
    button(e, parent, "BackButton", at(370, 210, 240, 70), colour::neutral, "BACK", "PlaySession.back",
           [s] { s->back(); });
}

}  // namespace

// The cars are shared, not copied, and carCount() reads through the pointer, so it must not be
// null.
LevelWorkshop::LevelWorkshop(sc::Engine& engine, std::filesystem::path dataDir, std::shared_ptr<const DriveCars> cars)
    : store_(LevelStore::folderIn(dataDir)), cars_(std::move(cars)), watch_(engine) {}

void LevelWorkshop::edit(sc::Engine& engine, std::optional<std::filesystem::path> file) {
    // Set before the load, so that the editor scene finds it. An empty value also clears the file
    // of an earlier edit.
    editFile = std::move(file);
    engine.scenes().load(workshop_scenes::kEditor);
}

void LevelWorkshop::play(sc::Engine& engine, std::filesystem::path file) {
    playFile = std::move(file);
    engine.scenes().load(workshop_scenes::kPlay);
}

// With the default backScene, the editor and a played level lead to MyLevels, while MyLevels leads
// to MainMenu, since backScene would only load the list again. An empty backScene quits from
// whichever scene is active.
void LevelWorkshop::back(sc::Engine& engine) {
    if (backScene.empty()) {
        engine.device().quit();
        return;
    }
    // MY LEVELS itself goes back to the menu it came from.
    const bool fromList = engine.scenes().activeName() == workshop_scenes::kMyLevels;
    engine.scenes().load(fromList ? "MainMenu" : backScene);
}

void registerWorkshopScenes(sc::Engine& engine, const GameContent& content, const std::filesystem::path& dataDir) {
    // The roster as any level content read it (a game started for one scene reads one).
    auto cars = std::make_shared<DriveCars>();
    // Arenas are tried in turn until one gives a roster with cars; the rest are then passed over.
    // Roster and tunings come from the same arena, so they stay matched.
    for (const auto& arena : content.arenas)
        if (arena && cars->roster.cars.empty()) cars->roster = arena->roster, cars->tunings = arena->tunings;
    // Timed content is the fallback when no arena gave a car. If it gives none either, carCount()
    // is 0.
    if (content.timed && cars->roster.cars.empty()) cars->roster = content.timed->roster, cars->tunings = content.timed->tunings;
    auto workshop = std::make_shared<LevelWorkshop>(engine, dataDir, cars);
    engine.provide<LevelWorkshop>(workshop);
    // The scene builders keep a plain pointer, which is good only while the engine holds the
    // workshop provided above.
    LevelWorkshop* w = workshop.get();
    engine.scenes().add(workshop_scenes::kMyLevels, [w](sc::Engine& e) { buildMyLevelsScene(e, *w); });
    engine.scenes().add(workshop_scenes::kEditor, [w](sc::Engine& e) { buildEditorScene(e, *w); });
    engine.scenes().add(workshop_scenes::kPlay, [w](sc::Engine& e) { buildPlayScene(e, *w); });
}

}  // namespace game
