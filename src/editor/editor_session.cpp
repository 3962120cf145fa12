#include "editor/editor_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/level_workshop.hpp"
#include "frontend/ui_layout.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"
#include "scenes/track_builder.hpp"

namespace game {
namespace {

namespace paths = editor_paths;
using ui::at;
namespace colour = ui::colour;

constexpr int kListRows = 6;
constexpr int kFieldRows = 8;
constexpr int kPropFieldRows = 6;
constexpr float kFieldRowHeight = 22;
const sc::Color kSelectedColour{1.0f, 0.85f, 0.2f, 0.35f};
const sc::Color kProblemColour{1.0f, 0.15f, 0.15f, 1};
const sc::Color kRowColour{0.2f, 0.22f, 0.3f, 1};
const sc::Color kRowProblemColour{0.55f, 0.15f, 0.15f, 1};

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

sc::Vec3 dirOf(float heading) {
    const float h = heading * sc::kDegToRad;
    return {std::sin(h), 0, std::cos(h)};
}

// The pieces as the preview can lay them out while the level is still being put together:
// a jump ramp that has no gap and deck after it yet is drawn as a plain slope.
std::vector<PieceDef> previewPieces(const std::vector<PieceDef>& pieces) {
    std::vector<PieceDef> out = pieces;
    for (size_t i = 0; i < out.size(); ++i) {
        auto* ramp = std::get_if<RampDef>(&out[i].shape);
        if (!ramp || !ramp->jump) continue;
        const bool joined = i + 2 < out.size() && std::holds_alternative<GapDef>(out[i + 1].shape) &&
                            std::holds_alternative<DeckDef>(out[i + 2].shape);
        if (!joined || ramp->rise <= 0) ramp->jump = false;
    }
    return out;
}

std::string pieceSummary(const PieceDef& p) {
    std::string s = pieceTypeName(p.shape);
    if (const auto* t = std::get_if<TurnDef>(&p.shape))
        s += " " + number(t->angle) + "\xC2\xB0 r" + number(t->radius);
    else
        s += " " + number(pieceLength(p)) + " m";
    if (!p.props.empty()) s += " +" + std::to_string(p.props.size());
    return s;
}

}  // namespace

// ---------------------------------------------------------------- opening

void EditorSession::open(const std::optional<std::filesystem::path>& file) {
    const int cars = workshop ? workshop->carCount() : 1;
    file_ = file;
    if (!file) {
        editor_ = LevelEditor(starterLevel(), cars);
        say("A new level: add pieces from the palette, F5 drives it");
    } else if (std::error_code ec; !std::filesystem::exists(*file, ec)) {
        // A name for a level still to be made: the first save creates the file.
        editor_ = LevelEditor(starterLevel(), cars);
        say("A new level, saved as " + file->filename().string());
    } else {
        try {
            editor_ = LevelEditor(readUserLevel(*file, cars), cars);
            say("Editing " + file->filename().string());
        } catch (const LevelFileError& e) {
            // The broken file stays as it is on disk; saving writes a new level in its place only
            // when asked to.
            editor_ = LevelEditor(starterLevel(), cars);
            say(std::string("Cannot open the level: ") + e.what());
            engine().toast().showLong(e.what(), time().unscaledTime());
        }
    }
    watchFile();
    shownRevision_ = ~uint64_t{0};
}

void EditorSession::watchFile() {
    if (!workshop) return;
    if (watchId_) workshop->files().unwatch(watchId_);
    watchId_ = 0;
    if (!file_) return;
    sc::Ref<EditorSession> self = this;
    watchId_ = workshop->files().watch(*file_, [self](const std::filesystem::path& f) {
        if (EditorSession* s = self.get()) s->fileChanged(f);
    });
}

void EditorSession::fileChanged(const std::filesystem::path& file) {
    std::string text;
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return;
    }
    UserLevel level;
    try {
        level = readUserLevel(file, workshop ? workshop->carCount() : 1);
    } catch (const LevelFileError& e) {
        say(std::string("Not reloaded: ") + e.what());
        engine().toast().showLong(std::string("Level not reloaded: ") + e.what(), time().unscaledTime());
        return;
    }
    if (userLevelText(level) == savedText_) return;  // our own save
    const bool wasDriving = driving();
    const bool fromSelected = wasDriving && drive_.get() && drive_.get()->result() && !drive_.get()->result()->fromStart;
    if (wasDriving) stopDrive();
    editor_.replaceLevel(level);
    editor_.markSaved();
    savedText_ = userLevelText(level);
    say("Reloaded " + file.filename().string() + " (changed on disk)");
    engine().toast().showLong("Reloaded " + file.filename().string(), time().unscaledTime());
    if (wasDriving) testDrive(fromSelected, false);
}

void EditorSession::onStart() { refresh(); }

void EditorSession::onDestroyed() {
    if (workshop && watchId_) workshop->files().unwatch(watchId_);
    check_.stop();
}

void EditorSession::say(std::string text) {
    status_ = std::move(text);
    if (sc::Object* o = engine().find(paths::kStatus))
        if (auto* t = o->get<sc::Text>()) t->text = status_;
}

// ---------------------------------------------------------------- the screen

void EditorSession::built() {
    sc::Engine& e = engine();
    sc::Object& cam = e.create("EditorCamera");
    cam.add<sc::Camera>().farPlane = 4000;
    camera_ = &cam;
    auto& d = e.create("TestDrive").add<TestDrive>();
    d.cars = workshop ? workshop->cars() : nullptr;
    sc::Ref<EditorSession> self = this;
    d.onEnded = [self](const DriveResult& r) {
        if (EditorSession* s = self.get()) s->driveEnded(r);
    };
    drive_ = &d;

    sc::Object& canvas = ui::group(e, nullptr, "Canvas", at(0, 0, ui::kReferenceWidth, ui::kReferenceHeight));
    canvas_ = &canvas;
    auto button = [&](sc::Object* parent, const std::string& name, sc::UiRect r, sc::Color c, const std::string& label,
                      int size, std::function<void()> op) -> sc::Button& {
        sc::Button& b = ui::button(e, parent, name, r, c, label, size);
        b.addListener("EditorSession." + name, std::move(op));
        return b;
    };

    sc::Object& top = ui::panel(e, &canvas, "TopBar", at(0, 0, 1280, 56), colour::panel);
    button(&top, "BackButton", at(8, 6, 110, 44), colour::neutral, "BACK", 24, [this] { back(); });
    button(&top, "SaveButton", at(126, 6, 110, 44), colour::primary, "SAVE", 24, [this] { save(); });
    button(&top, "UndoButton", at(244, 6, 110, 44), colour::secondary, "UNDO", 24, [this] { undo(); });
    button(&top, "RedoButton", at(362, 6, 110, 44), colour::secondary, "REDO", 24, [this] { redo(); });
    button(&top, "TestDriveButton", at(480, 6, 170, 44), colour::primary, "TEST DRIVE F5", 22,
           [this] { testDrive(false, false); });
    button(&top, "DriveHereButton", at(658, 6, 170, 44), colour::primary, "DRIVE FROM HERE", 20,
           [this] { testDrive(true, false); });
    button(&top, "CheckButton", at(836, 6, 270, 44), colour::gold, "CHECK WITH AUTOPILOT", 20,
           [this] { checkWithAutopilot(); });
    button(&top, "CameraButton", at(1114, 6, 158, 44), colour::neutral, "ORBIT CAMERA", 20, [this] { toggleCamera(); });

    // The palettes: every piece type and every prop the level files know.
    sc::Object& palette = ui::panel(e, &canvas, "Palette", at(0, 60, 236, 660), colour::panel);
    ui::text(e, &palette, "PiecesTitle", at(8, 4, 220, 28), "PIECES", 22, sc::TextAlign::Left, colour::gold);
    sc::Object& pieces = ui::group(e, &palette, "Pieces", at(0, 34, 236, 200));
    const auto& pieceTypes = palettePieceTypes();
    for (size_t i = 0; i < pieceTypes.size(); ++i) {
        const std::string type = pieceTypes[i];
        button(&pieces, type, at(8 + float(i % 2) * 112, float(i / 2) * 46, 106, 40), colour::secondary, type, 20,
               [this, type] { insertPiece(type); });
    }
    button(&pieces, "jump", at(8, 138, 218, 40), colour::secondary, "jump (ramp+gap+deck)", 18, [this] { insertJump(); });
    ui::text(e, &palette, "PropsTitle", at(8, 222, 220, 28), "PROPS", 22, sc::TextAlign::Left, colour::gold);
    sc::Object& props = ui::group(e, &palette, "Props", at(0, 252, 236, 240));
    const auto& propTypes = palettePropTypes();
    for (size_t i = 0; i < propTypes.size(); ++i) {
        const std::string type = propTypes[i];
        button(&props, type, at(8 + float(i % 2) * 112, float(i / 2) * 46, 106, 40), colour::neutral, type, 18,
               [this, type] { addProp(type); });
    }
    ui::text(e, &palette, "Keys", at(8, 490, 220, 160),
             "Tab: orbit / free camera\nArrows, WASD, Q E: view\n[ ]: select a piece\nZ / Y: undo / redo\n"
             "F5: drive, Shift+F5: here\nEsc: back from a drive",
             15, sc::TextAlign::Left);

    // The level as a whole.
    sc::Object& level = ui::panel(e, &canvas, "Level", at(244, 60, 760, 46), colour::panel);
    button(&level, "KindButton", at(6, 4, 130, 38), colour::secondary, "ARENA", 20, [this] { cycleKind(); });
    button(&level, "TimeMinus", at(144, 4, 36, 38), colour::neutral, "-", 24, [this] { stepLevelTime(-1); });
    ui::text(e, &level, "Time", at(182, 4, 110, 38), "no time", 20);
    button(&level, "TimePlus", at(294, 4, 36, 38), colour::neutral, "+", 24, [this] { stepLevelTime(1); });
    button(&level, "CarPrev", at(340, 4, 36, 38), colour::neutral, "<", 24, [this] { cycleCar(-1); });
    ui::text(e, &level, "Car", at(378, 4, 140, 38), "car", 20);
    button(&level, "CarNext", at(520, 4, 36, 38), colour::neutral, ">", 24, [this] { cycleCar(1); });
    button(&level, "SkyPrev", at(566, 4, 36, 38), colour::neutral, "<", 24, [this] { cycleSky(-1); });
    ui::text(e, &level, "Sky", at(604, 4, 110, 38), "Day", 20);
    button(&level, "SkyNext", at(716, 4, 36, 38), colour::neutral, ">", 24, [this] { cycleSky(1); });

    // The pieces around the selected one, each with a mark when a check concerns it.
    sc::Object& list = ui::panel(e, &canvas, "PieceList", at(1010, 60, 270, 240), colour::panel);
    for (int r = 0; r < kListRows; ++r) {
        sc::Button& row = button(&list, "Row" + std::to_string(r), at(6, 6 + float(r) * 38, 258, 34), kRowColour, "", 18,
                                 [] {});
        row.removeAllListeners();
        ui::text(e, &row.object(), "Label", at(6, 0, 246, 34), "", 18, sc::TextAlign::Left);
    }

    sc::Object& inspector = ui::panel(e, &canvas, "Inspector", at(1010, 304, 270, 416), colour::panel);
    ui::text(e, &inspector, "Title", at(6, 2, 258, 28), "", 20, sc::TextAlign::Left, colour::gold);
    button(&inspector, "UpButton", at(6, 32, 60, 32), colour::neutral, "UP", 16, [this] { moveSelected(-1); });
    button(&inspector, "DownButton", at(70, 32, 60, 32), colour::neutral, "DOWN", 16, [this] { moveSelected(1); });
    button(&inspector, "CopyButton", at(134, 32, 62, 32), colour::neutral, "COPY", 16, [this] { duplicateSelected(); });
    button(&inspector, "DeleteButton", at(200, 32, 64, 32), colour::danger, "DEL", 16, [this] { deleteSelected(); });
    const float h = kFieldRowHeight;
    sc::Object& fields = ui::group(e, &inspector, "Fields", at(0, 68, 270, float(kFieldRows) * h));
    for (int r = 0; r < kFieldRows; ++r) {
        sc::Object& row = ui::group(e, &fields, "Row" + std::to_string(r), at(0, float(r) * h, 270, h));
        ui::text(e, &row, "Label", at(6, 0, 178, h), "", 16, sc::TextAlign::Left);
        const size_t index = static_cast<size_t>(r);
        button(&row, "Minus", at(188, 1, 36, h - 2), colour::neutral, "-", 16, [this, index] { stepField(index, -1); });
        button(&row, "Plus", at(228, 1, 36, h - 2), colour::neutral, "+", 16, [this, index] { stepField(index, 1); });
    }
    const float propTop = 68 + float(kFieldRows) * h + 4;
    ui::text(e, &inspector, "PropTitle", at(6, propTop, 150, 28), "", 17, sc::TextAlign::Left, colour::gold);
    button(&inspector, "PropPrev", at(160, propTop, 32, 28), colour::neutral, "<", 18, [this] { selectProp(-1); });
    button(&inspector, "PropNext", at(196, propTop, 32, 28), colour::neutral, ">", 18, [this] { selectProp(1); });
    button(&inspector, "PropDelete", at(232, propTop, 32, 28), colour::danger, "X", 18, [this] { deleteSelectedProp(); });
    sc::Object& propFieldsGroup = ui::group(e, &inspector, "PropFields", at(0, propTop + 30, 270, kPropFieldRows * h));
    for (int r = 0; r < kPropFieldRows; ++r) {
        sc::Object& row = ui::group(e, &propFieldsGroup, "Row" + std::to_string(r), at(0, float(r) * h, 270, h));
        ui::text(e, &row, "Label", at(6, 0, 178, h), "", 16, sc::TextAlign::Left);
        const size_t index = static_cast<size_t>(r);
        button(&row, "Minus", at(188, 1, 36, h - 2), colour::neutral, "-", 16, [this, index] { stepPropField(index, -1); });
        button(&row, "Plus", at(228, 1, 36, h - 2), colour::neutral, "+", 16, [this, index] { stepPropField(index, 1); });
    }

    sc::Object& checks = ui::panel(e, &canvas, "Checks", at(244, 574, 760, 100), colour::panel);
    ui::text(e, &checks, "Text", at(8, 2, 744, 96), "", 17, sc::TextAlign::Left);
    ui::text(e, &canvas, "Status", at(244, 680, 760, 36), status_, 18, sc::TextAlign::Left, colour::gold);
}

void EditorSession::refresh() {
    // The view is built again when the level or the selection (lit in it) changed.
    if (editor_.revision() != shownRevision_ || editor_.selected() != shownSelection_) {
        shownRevision_ = editor_.revision();
        shownSelection_ = editor_.selected();
        rebuildPreview();
    }
    refreshScreen();
}

sc::Vec3 EditorSession::pieceCentre(int piece) const {
    if (piece < 0 || static_cast<size_t>(piece) >= starts_.size()) return {0, 0, 40};
    const auto& s = starts_[static_cast<size_t>(piece)];
    return s.position + dirOf(s.heading) * (lengths_[static_cast<size_t>(piece)] / 2);
}

void EditorSession::rebuildPreview() {
    sc::Engine& e = engine();
    if (sc::Object* old = preview_.get()) e.destroy(*old);
    const UserLevel& level = editor_.level();
    sc::Object& root = e.create("Preview");
    preview_ = &root;
    e.sky = arenaSkyMaterials().front();
    for (const sc::SkyMaterial& sky : arenaSkyMaterials())
        if (sky.name == level.sky) e.sky = sky;
    starts_.clear();
    lengths_.clear();
    if (level.pieces.empty()) return;
    const std::vector<PieceDef> pieces = previewPieces(level.pieces);
    const TrackLayout layout = layoutTrack(pieces, level.layoutOptions());
    starts_ = layout.pieceStarts;
    for (const PieceDef& p : pieces) lengths_.push_back(pieceLength(p));

    // Only what can be seen: the editor's view has no physics to feed.
    sc::Object& track = e.create("Track", &root);
    const int selected = editor_.selected();
    for (const TrackBlock& b : layout.blocks) {
        if (!b.visual) continue;
        sc::Object& o = e.create(b.name, &track);
        o.setLocalPosition(b.position);
        o.setLocalRotation(b.rotation);
        o.visual = b.visual;
        if (b.piece == selected && selected >= 0) {
            sc::Object& glow = e.create("Selected", &o);
            glow.visual = sc::Visual{sc::Shape::Box, b.size + sc::Vec3{0.6f, 0.6f, 0.6f}, kSelectedColour};
        }
    }
    sc::Object& props = e.create("Props", &root);
    for (const PropPlacement& p : layout.props) buildTrackProp(e, props, p);
    sc::Object& spawn = e.create("Start", &root);
    spawn.setLocalPosition(layout.spawnPosition + sc::Vec3{0, 0.6f, 0});
    spawn.visual = sc::Visual{sc::Shape::Box, {1.8f, 1.2f, 4.2f}, {0.2f, 0.8f, 0.3f, 0.6f}};

    // A red post beside each piece a check concerns.
    sc::Object& marks = e.create("Problems", &root);
    std::vector<bool> marked(level.pieces.size(), false);
    for (const LevelCheck& c : checkLevel(level)) {
        if (c.piece < 0 || static_cast<size_t>(c.piece) >= marked.size() || marked[static_cast<size_t>(c.piece)]) continue;
        marked[static_cast<size_t>(c.piece)] = true;
        const auto& s = starts_[static_cast<size_t>(c.piece)];
        const sc::Vec3 right{std::cos(s.heading * sc::kDegToRad), 0, -std::sin(s.heading * sc::kDegToRad)};
        sc::Object& post = e.create("Problem" + std::to_string(c.piece + 1), &marks);
        post.setLocalPosition(pieceCentre(c.piece) + right * (pieces[static_cast<size_t>(c.piece)].width / 2 + 2) +
                              sc::Vec3{0, 3, 0});
        post.visual = sc::Visual{sc::Shape::Cylinder, {0.6f, 6, 0.6f}, kProblemColour};
        sc::Object& head = e.create("Sign", &post);
        head.setLocalPosition({0, 3.8f, 0});
        head.visual = sc::Visual{sc::Shape::Sphere, {1.6f, 1.6f, 1.6f}, kProblemColour};
    }
    if (driving()) root.setActive(false);
}

void EditorSession::refreshScreen() {
    sc::Engine& e = engine();
    const UserLevel& level = editor_.level();
    const std::vector<LevelCheck> problems = checkLevel(level);
    auto text = [&](const std::string& path, const std::string& value) {
        if (sc::Object* o = e.find(path))
            if (auto* t = o->get<sc::Text>()) t->text = value;
    };
    auto show = [&](const std::string& path, bool on) {
        if (sc::Object* o = e.find(path)) o->setActive(on);
    };
    text("Canvas/Level/KindButton/Label", level.kind == LevelKind::Timed ? "TIMED" : "ARENA");
    text("Canvas/Level/Time", level.levelTime > 0 ? number(level.levelTime) + " s" : "no time");
    const std::string carName = workshop && level.car < workshop->carCount()
                                    ? workshop->cars()->roster.cars[static_cast<size_t>(level.car)].name
                                    : "car " + std::to_string(level.car);
    text("Canvas/Level/Car", carName);
    text("Canvas/Level/Sky", level.sky);
    text("Canvas/TopBar/CameraButton/Label", cameraMode_ == CameraMode::Orbit ? "ORBIT CAMERA" : "FREE CAMERA");
    if (sc::Object* undoButton = e.find(paths::kUndoButton)) undoButton->get<sc::Button>()->interactable = editor_.canUndo();
    if (sc::Object* redoButton = e.find(paths::kRedoButton)) redoButton->get<sc::Button>()->interactable = editor_.canRedo();

    // The list: the selected piece and its neighbours.
    const int count = static_cast<int>(level.pieces.size());
    const int selected = editor_.selected();
    const int first = std::clamp(selected - kListRows / 2, 0, std::max(0, count - kListRows));
    for (int r = 0; r < kListRows; ++r) {
        const std::string row = std::string(paths::kPieceList) + "/Row" + std::to_string(r);
        const int piece = first + r;
        show(row, piece < count);
        if (piece >= count) continue;
        bool problem = false;
        for (const LevelCheck& c : problems) problem = problem || c.piece == piece;
        text(row + "/Label", (problem ? "! " : "  ") + std::to_string(piece + 1) + ". " +
                                 pieceSummary(level.pieces[static_cast<size_t>(piece)]));
        if (sc::Object* o = e.find(row)) {
            o->get<sc::Image>()->color = piece == selected ? colour::secondary : problem ? kRowProblemColour : kRowColour;
            auto* b = o->get<sc::Button>();
            b->removeAllListeners();
            b->addListener("EditorSession.selectPiece(" + std::to_string(piece) + ")", [this, piece] { selectPiece(piece); });
        }
    }

    // The selected piece's numbers and props.
    const std::string inspector = paths::kInspector;
    const PieceDef* piece = selected >= 0 && selected < count ? &level.pieces[static_cast<size_t>(selected)] : nullptr;
    text(inspector + "/Title", piece ? "PIECE " + std::to_string(selected + 1) + ": " + pieceTypeName(piece->shape)
                                     : "NO PIECE");
    const std::vector<EditField> fields = piece ? pieceFields(*piece) : std::vector<EditField>{};
    for (int r = 0; r < kFieldRows; ++r) {
        const std::string row = inspector + "/Fields/Row" + std::to_string(r);
        show(row, static_cast<size_t>(r) < fields.size());
        if (static_cast<size_t>(r) >= fields.size()) continue;
        const EditField& f = fields[static_cast<size_t>(r)];
        std::string value = f.optional && !f.set ? std::string("auto") : number(f.value);
        if (f.name == "jump") value = f.value != 0 ? "yes" : "no";
        if (f.name == "kind") value = f.value != 0 ? "finish2 (flight)" : "Finish (stop)";
        text(row + "/Label", f.name + "  " + value);
    }
    const size_t propCount = piece ? piece->props.size() : 0;
    selectedProp_ = propCount == 0 ? 0 : std::clamp(selectedProp_, 0, static_cast<int>(propCount) - 1);
    const PropDef* prop = propCount ? &piece->props[static_cast<size_t>(selectedProp_)] : nullptr;
    text(inspector + "/PropTitle", prop ? "PROP " + std::to_string(selectedProp_ + 1) + "/" + std::to_string(propCount) +
                                              ": " + propTypeName(prop->shape)
                                        : "no props");
    const std::vector<EditField> pfields = prop ? propFields(*prop) : std::vector<EditField>{};
    for (int r = 0; r < kPropFieldRows; ++r) {
        const std::string row = inspector + "/PropFields/Row" + std::to_string(r);
        show(row, static_cast<size_t>(r) < pfields.size());
        if (static_cast<size_t>(r) < pfields.size())
            text(row + "/Label", pfields[static_cast<size_t>(r)].name + "  " + number(pfields[static_cast<size_t>(r)].value));
    }

    std::string lines;
    int shown = 0;
    for (const LevelCheck& c : problems) {
        if (++shown > 4) {
            lines += "... and " + std::to_string(problems.size() - 4) + " more";
            break;
        }
        lines += (c.piece >= 0 ? "piece " + std::to_string(c.piece + 1) + ": " : std::string("level: ")) + c.message + "\n";
    }
    if (problems.empty()) {
        lines = "Checks: the level can be driven.";
        if (level.author)
            lines += "  Author " + driveTimeText(level.author->time) + "  gold " + driveTimeText(level.author->medals.gold) +
                     "  silver " + driveTimeText(level.author->medals.silver) + "  bronze " +
                     driveTimeText(level.author->medals.bronze);
    }
    text(paths::kChecks, lines);
}

// ---------------------------------------------------------------- the camera

void EditorSession::toggleCamera() {
    if (cameraMode_ == CameraMode::Orbit) {
        // The free camera starts where the orbit one stood.
        freePosition_ = cameraPose().position;
        freeYaw_ = orbitYaw_ + 180;
        freePitch_ = orbitPitch_;
        cameraMode_ = CameraMode::Free;
    } else {
        cameraMode_ = CameraMode::Orbit;
    }
    refreshScreen();
}

EditorSession::CameraPose EditorSession::cameraPose() const {
    CameraPose p;
    p.mode = cameraMode_;
    if (cameraMode_ == CameraMode::Orbit) {
        const sc::Vec3 target = pieceCentre(editor_.selected());
        const float y = orbitYaw_ * sc::kDegToRad, x = orbitPitch_ * sc::kDegToRad;
        p.position = target + sc::Vec3{std::sin(y) * std::cos(x), std::sin(x), std::cos(y) * std::cos(x)} * orbitDistance_;
        p.yaw = orbitYaw_, p.pitch = orbitPitch_, p.distance = orbitDistance_;
    } else {
        p.position = freePosition_;
        p.yaw = freeYaw_, p.pitch = freePitch_;
    }
    return p;
}

void EditorSession::placeCamera() {
    sc::Object* cam = camera_.get();
    if (!cam) return;
    const CameraPose p = cameraPose();
    cam->setPosition(p.position);
    if (cameraMode_ == CameraMode::Orbit) {
        cam->lookAt(pieceCentre(editor_.selected()));
    } else {
        cam->setLocalRotation(sc::Quat::euler(freePitch_, freeYaw_, 0));
    }
}

void EditorSession::handleKeys() {
    const sc::Input& in = engine().input();
    if (driving()) {
        if (in.keyDown(sc::key::Escape)) stopDrive();
        return;
    }
    if (in.keyDown(sc::key::F5)) testDrive(in.keyHeld(sc::key::LeftShift), false);
    if (in.keyDown(sc::key::Tab)) toggleCamera();
    if (in.keyDown('z')) undo();
    if (in.keyDown('y')) redo();
    if (in.keyDown('[')) selectPiece(editor_.selected() - 1);
    if (in.keyDown(']')) selectPiece(editor_.selected() + 1);
    const float dt = time().unscaledDeltaTime();
    auto axis = [&](int plus, int plus2, int minus, int minus2) {
        return (in.keyHeld(plus) || in.keyHeld(plus2) ? 1.0f : 0.0f) - (in.keyHeld(minus) || in.keyHeld(minus2) ? 1.0f : 0.0f);
    };
    const float turn = axis(sc::key::RightArrow, 'd', sc::key::LeftArrow, 'a');
    const float tilt = axis(sc::key::UpArrow, 'w', sc::key::DownArrow, 's');
    const float lift = axis('e', 'e', 'q', 'q');
    if (cameraMode_ == CameraMode::Orbit) {
        orbitYaw_ += turn * 90 * dt;
        orbitPitch_ = std::clamp(orbitPitch_ + tilt * 60 * dt, 5.0f, 85.0f);
        orbitDistance_ = std::clamp(orbitDistance_ * (1 - lift * dt), 10.0f, 800.0f);
    } else {
        freeYaw_ += axis(sc::key::RightArrow, sc::key::RightArrow, sc::key::LeftArrow, sc::key::LeftArrow) * 90 * dt;
        freePitch_ = std::clamp(freePitch_ - axis(sc::key::UpArrow, sc::key::UpArrow, sc::key::DownArrow,
                                                  sc::key::DownArrow) * 60 * dt, -85.0f, 85.0f);
        const sc::Quat look = sc::Quat::euler(freePitch_, freeYaw_, 0);
        const float speed = 40 * dt;
        freePosition_ = freePosition_ + look * sc::Vec3{0, 0, 1} * (axis('w', 'w', 's', 's') * speed) +
                        look * sc::Vec3{1, 0, 0} * (axis('d', 'd', 'a', 'a') * speed) + sc::Vec3{0, lift * speed, 0};
    }
}

void EditorSession::onFrame() {
    handleKeys();
    if (checking_ && check_.poll()) {
        checking_ = false;
        say("Autopilot check: " + check_.report());
    }
    refresh();
}

void EditorSession::onLateFrame() { placeCamera(); }

// ---------------------------------------------------------------- edits

void EditorSession::insertPiece(const std::string& type) {
    std::optional<PieceDef> piece = makePiece(type);
    if (!piece) return say("No piece type '" + type + "'");
    const size_t at = static_cast<size_t>(editor_.selected() + 1);
    const std::string problem = editor_.insertPiece(at, *piece);
    say(problem.empty() ? "Inserted a " + type + " as piece " + std::to_string(at + 1) : problem);
}

void EditorSession::insertJump() {
    const size_t at = static_cast<size_t>(editor_.selected() + 1);
    const std::string problem = editor_.insertPieces(at, makeJump());
    say(problem.empty() ? "Inserted a jump (ramp, gap and deck)" : problem);
}

void EditorSession::addProp(const std::string& type) {
    const int selected = editor_.selected();
    if (selected < 0) return say("Select a piece to put the " + type + " on");
    const PieceDef& piece = editor_.level().pieces[static_cast<size_t>(selected)];
    // Along the piece, a little further than the last prop put there.
    float at = pieceLength(piece) / 2;
    if (!piece.props.empty()) at = std::min(pieceLength(piece), piece.props.back().at + 5);
    std::optional<PropDef> prop = makeProp(type, at);
    if (!prop) return say("No prop type '" + type + "'");
    const std::string problem = editor_.addProp(static_cast<size_t>(selected), *prop);
    if (problem.empty()) selectedProp_ = static_cast<int>(editor_.level().pieces[static_cast<size_t>(selected)].props.size()) - 1;
    say(problem.empty() ? "Put a " + type + " on piece " + std::to_string(selected + 1) : problem);
}

void EditorSession::deleteSelected() {
    if (editor_.selected() < 0) return say("No piece selected");
    const std::string problem = editor_.deletePiece(static_cast<size_t>(editor_.selected()));
    say(problem.empty() ? "Deleted the piece" : problem);
}

void EditorSession::duplicateSelected() {
    if (editor_.selected() < 0) return say("No piece selected");
    const std::string problem = editor_.duplicatePiece(static_cast<size_t>(editor_.selected()));
    say(problem.empty() ? "Duplicated the piece" : problem);
}

void EditorSession::moveSelected(int by) {
    const int from = editor_.selected();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= static_cast<int>(editor_.level().pieces.size())) return;
    const std::string problem = editor_.movePiece(static_cast<size_t>(from), static_cast<size_t>(to));
    say(problem.empty() ? "Moved the piece to " + std::to_string(to + 1) : problem);
}

void EditorSession::selectPiece(int piece) {
    const int count = static_cast<int>(editor_.level().pieces.size());
    if (count == 0) return;
    editor_.select(std::clamp(piece, 0, count - 1));
    selectedProp_ = 0;
}

void EditorSession::stepField(size_t field, int direction) {
    const int selected = editor_.selected();
    if (selected < 0) return;
    const auto fields = pieceFields(editor_.level().pieces[static_cast<size_t>(selected)]);
    if (field >= fields.size()) return;
    const EditField& f = fields[field];
    double value = (f.optional && !f.set ? 0 : f.value) + f.step * direction;
    if (f.name == "speed" && f.optional && !f.set) value = 20;
    if ((f.name == "jump" || f.name == "kind")) value = f.value != 0 ? 0 : 1;
    std::optional<double> next = value;
    if (f.optional && f.set && f.name == "speed" && value <= 0) next.reset();
    const std::string problem = editor_.setPieceField(static_cast<size_t>(selected), f.name, next);
    say(problem.empty() ? f.name + " " + (next ? number(*next) : std::string("auto")) : problem);
}

void EditorSession::stepPropField(size_t field, int direction) {
    const int selected = editor_.selected();
    if (selected < 0) return;
    const PieceDef& piece = editor_.level().pieces[static_cast<size_t>(selected)];
    if (piece.props.empty()) return;
    const auto fields = propFields(piece.props[static_cast<size_t>(selectedProp_)]);
    if (field >= fields.size()) return;
    const EditField& f = fields[field];
    const double value = f.value + f.step * direction;
    const std::string problem =
        editor_.setPropField(static_cast<size_t>(selected), static_cast<size_t>(selectedProp_), f.name, value);
    say(problem.empty() ? f.name + " " + number(value) : problem);
}

void EditorSession::selectProp(int by) { selectedProp_ += by; }

void EditorSession::deleteSelectedProp() {
    const int selected = editor_.selected();
    if (selected < 0) return;
    const std::string problem = editor_.deleteProp(static_cast<size_t>(selected), static_cast<size_t>(selectedProp_));
    say(problem.empty() ? "Deleted the prop" : problem);
}

void EditorSession::cycleKind() {
    const bool timed = editor_.level().kind == LevelKind::Arena;
    editor_.setKind(timed ? LevelKind::Timed : LevelKind::Arena);
    // A timed level needs its time: a first one to start from.
    if (timed && editor_.level().levelTime <= 0) editor_.setLevelField("levelTime", 60);
    say(timed ? "A timed level" : "An arena level");
}

void EditorSession::stepLevelTime(int direction) {
    const double value = std::clamp(double(editor_.level().levelTime) + 5.0 * direction, 0.0, 600.0);
    const std::string problem = editor_.setLevelField("levelTime", value);
    say(problem.empty() ? "Level time " + number(value) + " s" : problem);
}

void EditorSession::cycleCar(int by) {
    const int cars = workshop ? workshop->carCount() : 1;
    editor_.setCar(((editor_.level().car + by) % cars + cars) % cars);
}

void EditorSession::cycleSky(int by) {
    const auto& skies = levelSkyNames();
    const auto it = std::find(skies.begin(), skies.end(), editor_.level().sky);
    const int at = it == skies.end() ? 0 : static_cast<int>(it - skies.begin());
    const int n = static_cast<int>(skies.size());
    editor_.setSky(skies[static_cast<size_t>(((at + by) % n + n) % n)]);
}

void EditorSession::undo() { say(editor_.undo() ? "Undone" : "Nothing to undo"); }

void EditorSession::redo() { say(editor_.redo() ? "Redone" : "Nothing to redo"); }

bool EditorSession::save(std::optional<std::string> name) {
    if (!workshop) return false;
    try {
        std::filesystem::path target;
        if (name) {
            target = workshop->store().fileOf(*name);
        } else if (file_) {
            target = *file_;
        } else {
            const std::string fresh = workshop->store().freshName(
                LevelStore::nameProblem(editor_.level().name).empty() ? editor_.level().name : "My Level");
            target = workshop->store().fileOf(fresh);
        }
        // A level in the player's folder is called what its file is called.
        if (target.parent_path() == workshop->store().folder()) editor_.setName(target.stem().string());
        LevelStore::saveFile(target, editor_.level());
        savedText_ = userLevelText(editor_.level());
        editor_.markSaved();
        if (file_ != target) {
            file_ = target;
            watchFile();
        }
        say("Saved " + target.filename().string());
        return true;
    } catch (const std::exception& e) {
        say(std::string("Not saved: ") + e.what());
        engine().toast().showLong(std::string("Not saved: ") + e.what(), time().unscaledTime());
        return false;
    }
}

void EditorSession::back() {
    if (driving()) stopDrive();
    // Edits not saved are never dropped by one press: the first says so, a second leaves.
    if (editor_.dirty() && warnedAt_ != editor_.revision()) {
        warnedAt_ = editor_.revision();
        say("The level has changes not saved: SAVE keeps them, BACK again leaves without them");
        return;
    }
    if (workshop) workshop->back(engine());
}

// ---------------------------------------------------------------- driving

bool EditorSession::driving() const {
    const TestDrive* d = drive_.get();
    return d && (d->running() || d->car());
}

bool EditorSession::testDrive(bool fromSelected, bool autopilot) {
    TestDrive* d = drive_.get();
    if (!d) return false;
    if (driving()) stopDrive();
    std::string field;
    if (std::string problem = firstProblem(editor_.level(), field); !problem.empty()) {
        say("Cannot drive yet: " + problem);
        return false;
    }
    if (sc::Object* p = preview_.get()) p->setActive(false);
    if (sc::Object* c = canvas_.get()) c->setActive(false);
    const int from = fromSelected ? std::max(0, editor_.selected()) : 0;
    if (!d->begin(editor_.level(), from, autopilot)) {
        stopDrive();
        say("Cannot drive: no car to drive");
        return false;
    }
    say(from == 0 ? "Driving from the start (Esc: back)" : "Driving from piece " + std::to_string(from + 1));
    return true;
}

void EditorSession::stopDrive() {
    if (TestDrive* d = drive_.get()) d->stop();
    if (sc::Object* p = preview_.get()) p->setActive(true);
    if (sc::Object* c = canvas_.get()) c->setActive(true);
    refreshScreen();
}

void EditorSession::driveEnded(const DriveResult& result) {
    lastDrive_ = result;
    if (result.finished && result.fromStart) {
        AuthorRun run;
        run.time = result.time;
        run.medals = standInMedalTimes(result.time);
        run.car = editor_.level().car;
        run.path = result.path;
        editor_.setAuthor(run);
        say("Finished in " + driveTimeText(result.time) + ": the author time, gold " + driveTimeText(run.medals.gold) +
            ", silver " + driveTimeText(run.medals.silver) + ", bronze " + driveTimeText(run.medals.bronze));
    } else {
        say("Test drive: " + result.ending);
    }
    engine().toast().showLong(status_, time().unscaledTime());
}

bool EditorSession::checkWithAutopilot() {
    if (!workshop) return false;
    std::string field;
    if (std::string problem = firstProblem(editor_.level(), field); !problem.empty()) {
        say("Cannot check yet: " + problem);
        return false;
    }
    std::string error;
    std::filesystem::path program = workshop->checker;
    std::error_code ec;
    if (program.empty()) program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!check_.start(editor_.level(), program, workshop->contentDir, error)) {
        say("Autopilot check: " + error);
        return false;
    }
    checking_ = true;
    say("Autopilot check: driving the level in the background ...");
    return true;
}

}  // namespace game

namespace game {

void buildEditorScene(sc::Engine& engine, LevelWorkshop& workshop) {
    auto& session = engine.create(editor_paths::kSession).add<EditorSession>();
    session.workshop = &workshop;
    session.built();
    session.open(workshop.editFile);
}

}  // namespace game
