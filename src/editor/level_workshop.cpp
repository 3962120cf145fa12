#include "editor/level_workshop.hpp"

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

void buildMyLevelsScene(sc::Engine& e, LevelWorkshop& workshop) {
    e.sky = arenaSkyMaterials().front();
    e.create("MenuCamera").add<sc::Camera>();
    auto& screen = e.create("MyLevels").add<MyLevelsScreen>();
    screen.workshop = &workshop;
    MyLevelsScreen* s = &screen;

    sc::Object& canvas = ui::group(e, nullptr, "Canvas", at(0, 0, ui::kReferenceWidth, ui::kReferenceHeight));
    sc::Object& panel = ui::panel(e, &canvas, "MyLevelsPanel", at(0, 0, 1280, 720), colour::panel);
    ui::text(e, &panel, "Title", at(340, 20, 600, 70), "MY LEVELS", 54, sc::TextAlign::Center, colour::gold);
    button(e, &panel, "BackButton", at(30, 20, 150, 60), colour::neutral, "BACK", "MyLevelsScreen.back", [s] { s->back(); });
    sc::Object& list = ui::panel(e, &panel, "List", at(140, 110, 620, 8 * 62 + 10), colour::dialogue);
    for (int r = 0; r < MyLevelsScreen::kRows; ++r) {
        sc::Button& row = ui::button(e, &list, "Row" + std::to_string(r), at(10, 10 + float(r) * 62, 600, 54),
                                     colour::neutral);
        ui::text(e, &row.object(), "Label", at(16, 0, 570, 54), "", 30, sc::TextAlign::Left);
    }
    button(e, &panel, "ScrollUp", at(770, 110, 60, 60), colour::neutral, "^", "MyLevelsScreen.scroll(-1)",
           [s] { s->scroll(-1); });
    button(e, &panel, "ScrollDown", at(770, 556, 60, 60), colour::neutral, "v", "MyLevelsScreen.scroll(1)",
           [s] { s->scroll(1); });
    const float x = 880, w = 300;
    button(e, &panel, "NewButton", at(x, 110, w, 70), colour::primary, "NEW", "MyLevelsScreen.newLevel",
           [s] { s->newLevel(); });
    button(e, &panel, "EditButton", at(x, 192, w, 70), colour::secondary, "EDIT", "MyLevelsScreen.edit", [s] { s->edit(); });
    button(e, &panel, "PlayButton", at(x, 274, w, 70), colour::primary, "PLAY", "MyLevelsScreen.play", [s] { s->play(); });
    button(e, &panel, "DuplicateButton", at(x, 356, w, 70), colour::secondary, "DUPLICATE", "MyLevelsScreen.duplicate",
           [s] { s->duplicate(); });
    button(e, &panel, "RenameButton", at(x, 438, w, 70), colour::secondary, "RENAME", "MyLevelsScreen.startRename",
           [s] { s->startRename(); });
    button(e, &panel, "DeleteButton", at(x, 520, w, 70), colour::danger, "DELETE", "MyLevelsScreen.askDelete",
           [s] { s->askDelete(); });
    ui::text(e, &panel, "Status", at(140, 640, 1040, 50), "", 24, sc::TextAlign::Left);

    sc::Object& rename = ui::dialogue(e, &canvas, "RenamePanel", 640, 300, "RENAME");
    sc::Object* box = rename.find("Box");
    sc::Object* renameParent = box ? box : &rename;
    ui::text(e, renameParent, "Name", at(40, 110, 560, 60), "", 34, sc::TextAlign::Center, colour::gold);
    ui::text(e, renameParent, "Hint", at(40, 170, 560, 40), "type a name, Enter to rename, Esc to cancel", 20);
    button(e, renameParent, "OkButton", at(220, 220, 200, 60), colour::primary, "RENAME", "MyLevelsScreen.renameTo",
           [s] { s->renameTo(s->typedName()); });
    sc::Object& del = ui::dialogue(e, &canvas, "DeletePanel", 560, 280, "DELETE THIS LEVEL?");
    sc::Object* delBox = del.find("Box");
    sc::Object* delParent = delBox ? delBox : &del;
    button(e, delParent, "YesButton", at(60, 180, 200, 70), colour::danger, "DELETE", "MyLevelsScreen.confirmDelete",
           [s] { s->confirmDelete(); });
    button(e, delParent, "NoButton", at(300, 180, 200, 70), colour::neutral, "KEEP", "hide DeletePanel",
           [&del] { del.setActive(false); });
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
    button(e, parent, "RestartButton", at(90, 210, 240, 70), colour::primary, "RESTART", "PlaySession.restart",
           [s] { s->restart(); });
    button(e, parent, "BackButton", at(370, 210, 240, 70), colour::neutral, "BACK", "PlaySession.back",
           [s] { s->back(); });
}

}  // namespace

LevelWorkshop::LevelWorkshop(sc::Engine& engine, std::filesystem::path dataDir, std::shared_ptr<const DriveCars> cars)
    : store_(LevelStore::folderIn(dataDir)), cars_(std::move(cars)), watch_(engine) {}

void LevelWorkshop::edit(sc::Engine& engine, std::optional<std::filesystem::path> file) {
    editFile = std::move(file);
    engine.scenes().load(workshop_scenes::kEditor);
}

void LevelWorkshop::play(sc::Engine& engine, std::filesystem::path file) {
    playFile = std::move(file);
    engine.scenes().load(workshop_scenes::kPlay);
}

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
    for (const auto& arena : content.arenas)
        if (arena && cars->roster.cars.empty()) cars->roster = arena->roster, cars->tunings = arena->tunings;
    if (content.timed && cars->roster.cars.empty()) cars->roster = content.timed->roster, cars->tunings = content.timed->tunings;
    auto workshop = std::make_shared<LevelWorkshop>(engine, dataDir, cars);
    engine.provide<LevelWorkshop>(workshop);
    LevelWorkshop* w = workshop.get();
    engine.scenes().add(workshop_scenes::kMyLevels, [w](sc::Engine& e) { buildMyLevelsScene(e, *w); });
    engine.scenes().add(workshop_scenes::kEditor, [w](sc::Engine& e) { buildEditorScene(e, *w); });
    engine.scenes().add(workshop_scenes::kPlay, [w](sc::Engine& e) { buildPlayScene(e, *w); });
}

}  // namespace game
