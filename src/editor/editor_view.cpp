// The editor's screen and view: its controls and what they show, the 3D view of the level
// and its two cameras.
#include "editor/editor_session.hpp"

#include <algorithm>
#include <cmath>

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

// Six rows of 38 from 6 down end at 6 + 5 * 38 + 34 = 230, inside the list panel's 240. More rows
// need a taller panel.
constexpr int kListRows = 6;
// The inspector makes this many rows once and hides the unused ones; fields beyond the eighth of a
// piece would have no row to show in.
constexpr int kFieldRows = 8;
constexpr int kPropFieldRows = 6;
constexpr float kFieldRowHeight = 22;
const sc::Color kSelectedColour{1.0f, 0.85f, 0.2f, 0.35f};
const sc::Color kProblemColour{1.0f, 0.15f, 0.15f, 1};
const sc::Color kRowColour{0.2f, 0.22f, 0.3f, 1};
const sc::Color kRowProblemColour{0.55f, 0.15f, 0.15f, 1};

// The pieces as the preview can lay them out while the level is still being put together:
// a jump ramp that has no gap and deck after it yet is drawn as a plain slope.
std::vector<PieceDef> previewPieces(const std::vector<PieceDef>& pieces) {
    // The work is done on a copy, so the level keeps its jump flags, and the count and order stay
    // the same. Indices into the result therefore also index the level's own pieces.
    std::vector<PieceDef> out = pieces;
    for (size_t i = 0; i < out.size(); ++i) {
        auto* ramp = std::get_if<RampDef>(&out[i].shape);
        if (!ramp || !ramp->jump) continue;
        // Looking two pieces ahead needs i + 2 inside the list, so a jump ramp among the last two
        // pieces is never joined. The size test comes first to keep the two lookups in range.
        const bool joined = i + 2 < out.size() && std::holds_alternative<GapDef>(out[i + 1].shape) &&
                            std::holds_alternative<DeckDef>(out[i + 2].shape);
        // A jump that does not rise is flattened as well, even with its gap and deck in place.
        if (!joined || ramp->rise <= 0) ramp->jump = false;
    }
    return out;
}

std::string pieceSummary(const PieceDef& p) {
    std::string s = pieceTypeName(p.shape);
    if (const auto* t = std::get_if<TurnDef>(&p.shape))
        s += " " + fieldText(t->angle) + "\xC2\xB0 r" + fieldText(t->radius);
    else
        s += " " + fieldText(pieceLength(p)) + " m";
    // The suffix counts props: a piece with three of them ends in " +3", one without gets no
    // suffix.
    if (!p.props.empty()) s += " +" + std::to_string(p.props.size());
    return s;
}

}  // namespace

// ---------------------------------------------------------------- the screen

sc::Button& EditorSession::button(sc::Object* parent, const std::string& name, sc::UiRect r, sc::Color c,
                                  const std::string& label, int size, std::function<void()> op) {
    sc::Button& b = ui::button(engine(), parent, name, r, c, label, size);
    // The listener takes the object's name alone, not its path, so the "Minus" buttons of all
    // inspector rows share the name "EditorSession.Minus". What tells them apart is the row index
    // inside each op.
    b.addListener("EditorSession." + name, std::move(op));
    return b;
}

// Creates the objects that the refresh functions later look up by path, so a name changed here
// must change there too. The workshop has to be set before this call, or the drive gets no cars.
void EditorSession::built() {
    sc::Engine& e = engine();
    sc::Object& cam = e.create("EditorCamera");
    cam.add<sc::Camera>().farPlane = 4000;
    camera_ = &cam;
    auto& d = e.create("TestDrive").add<TestDrive>();
    d.cars = workshop ? workshop->cars() : nullptr;
    // The drive is an object of its own and may report its end when the session is gone, so its
    // callback holds a Ref and tests it instead of using a bare this.
    sc::Ref<EditorSession> self = this;
    d.onEnded = [self](const DriveResult& r) {
        if (EditorSession* s = self.get()) s->driveEnded(r);
    };
    drive_ = &d;

    // The canvas comes before the panels because each of them is created as its child, which gives
    // paths such as "Canvas/TopBar/SaveButton".
    sc::Object& canvas = ui::group(e, nullptr, "Canvas", at(0, 0, ui::kReferenceWidth, ui::kReferenceHeight));
    canvas_ = &canvas;
    buildTopBar(canvas);
    buildPalette(canvas);
    buildLevelBar(canvas);
    buildPieceList(canvas);
    buildInspector(canvas);

    sc::Object& checks = ui::panel(e, &canvas, "Checks", at(244, 574, 760, 100), colour::panel);
    ui::text(e, &checks, "Text", at(8, 2, 744, 96), "", 17, sc::TextAlign::Left);
    // The line starts with whatever status_ already holds, so a message set before the screen
    // existed is still shown.
    ui::text(e, &canvas, "Status", at(244, 680, 760, 36), status_, 18, sc::TextAlign::Left, colour::gold);
}

void EditorSession::buildTopBar(sc::Object& canvas) {
    sc::Engine& e = engine();
    sc::Object& top = ui::panel(e, &canvas, "TopBar", at(0, 0, 1280, 56), colour::panel);
    button(&top, "BackButton", at(8, 6, 110, 44), colour::neutral, "BACK", 24, [this] { back(); });
    button(&top, "SaveButton", at(126, 6, 110, 44), colour::primary, "SAVE", 24, [this] { save(); });
    button(&top, "UndoButton", at(244, 6, 110, 44), colour::secondary, "UNDO", 24, [this] { undo(); });
    button(&top, "RedoButton", at(362, 6, 110, 44), colour::secondary, "REDO", 24, [this] { redo(); });
    // Both drive buttons leave the autopilot off and differ only in the first argument: false
    // drives from the level's start, true from the selected piece.
    button(&top, "TestDriveButton", at(480, 6, 170, 44), colour::primary, "TEST DRIVE F5", 22,
           [this] { testDrive(false, false); });
    button(&top, "DriveHereButton", at(658, 6, 170, 44), colour::primary, "DRIVE FROM HERE", 20,
           [this] { testDrive(true, false); });
    button(&top, "CheckButton", at(836, 6, 270, 44), colour::gold, "CHECK WITH AUTOPILOT", 20,
           [this] { checkWithAutopilot(); });
    button(&top, "CameraButton", at(1114, 6, 158, 44), colour::neutral, "ORBIT CAMERA", 20, [this] { toggleCamera(); });
}

// The palettes: every piece type and every prop the level files know.
void EditorSession::buildPalette(sc::Object& canvas) {
    sc::Engine& e = engine();
    sc::Object& palette = ui::panel(e, &canvas, "Palette", at(0, 60, 236, 660), colour::panel);
    ui::text(e, &palette, "PiecesTitle", at(8, 4, 220, 28), "PIECES", 22, sc::TextAlign::Left, colour::gold);
    sc::Object& pieces = ui::group(e, &palette, "Pieces", at(0, 34, 236, 200));
    const auto& pieceTypes = palettePieceTypes();
    for (size_t i = 0; i < pieceTypes.size(); ++i) {
        // The handler runs long after the loop, so it captures its own copy of the type. The same
        // string names the button, which makes its path the palette path plus "/" and the type.
        const std::string type = pieceTypes[i];
        // Two columns, filled row by row: index 3 falls in column 1, row 1, at x = 8 + 112 = 120
        // and y = 46.
        button(&pieces, type, at(8 + float(i % 2) * 112, float(i / 2) * 46, 106, 40), colour::secondary, type, 20,
               [this, type] { insertPiece(type); });
    }
    // The jump button sits at 3 * 46 = 138, the place of the grid's fourth row, so there is room
    // for six piece types above it. A seventh would land on this button.
    button(&pieces, "jump", at(8, 138, 218, 40), colour::secondary, "jump (ramp+gap+deck)", 18, [this] { insertJump(); });
    ui::text(e, &palette, "PropsTitle", at(8, 222, 220, 28), "PROPS", 22, sc::TextAlign::Left, colour::gold);
    sc::Object& props = ui::group(e, &palette, "Props", at(0, 252, 236, 240));
    const auto& propTypes = palettePropTypes();
    for (size_t i = 0; i < propTypes.size(); ++i) {
        const std::string type = propTypes[i];
        // The group starts at 252 and the key help at 490, which leaves room for five rows, or ten
        // props: the fifth ends at 252 + 4 * 46 + 40 = 476.
        button(&props, type, at(8 + float(i % 2) * 112, float(i / 2) * 46, 106, 40), colour::neutral, type, 18,
               [this, type] { addProp(type); });
    }
    ui::text(e, &palette, "Keys", at(8, 490, 220, 160),
             "Tab: orbit / free camera\nArrows, WASD, Q E: view\n[ ]: select a piece\nZ / Y: undo / redo\n"
             "F5: drive, Shift+F5: here\nEsc: back from a drive",
             15, sc::TextAlign::Left);
}

// The level as a whole.
void EditorSession::buildLevelBar(sc::Object& canvas) {
    sc::Engine& e = engine();
    // The level as a whole.
    sc::Object& level = ui::panel(e, &canvas, "Level", at(244, 60, 760, 46), colour::panel);
    // The captions given in this bar are placeholders; refreshScreen overwrites them from the
    // level through paths such as "Canvas/Level/Time".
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
}

void EditorSession::buildPieceList(sc::Object& canvas) {
    sc::Engine& e = engine();
    // The pieces around the selected one, each with a mark when a check concerns it.
    sc::Object& list = ui::panel(e, &canvas, "PieceList", at(1010, 60, 270, 240), colour::panel);
    for (int r = 0; r < kListRows; ++r) {
        sc::Button& row = button(&list, "Row" + std::to_string(r), at(6, 6 + float(r) * 38, 258, 34), kRowColour, "", 18,
                                 [] {});
        // A row has no fixed piece, because the list scrolls with the selection. The empty
        // listener is dropped here and refreshPieceList attaches one for the piece the row
        // currently shows.
        row.removeAllListeners();
        ui::text(e, &row.object(), "Label", at(6, 0, 246, 34), "", 18, sc::TextAlign::Left);
    }
}

void EditorSession::buildInspector(sc::Object& canvas) {
    sc::Engine& e = engine();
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
        // The buttons remember a field position, not a field. What position 2 means depends on the
        // piece selected at the time of the press, so the rows can be reused for every piece type.
        const size_t index = static_cast<size_t>(r);
        button(&row, "Minus", at(188, 1, 36, h - 2), colour::neutral, "-", 16, [this, index] { stepField(index, -1); });
        button(&row, "Plus", at(228, 1, 36, h - 2), colour::neutral, "+", 16, [this, index] { stepField(index, 1); });
    }
    // With eight rows of 22 this is 68 + 176 + 4 = 248. The prop rows then start at 278 and end at
    // 278 + 6 * 22 = 410, just inside the panel's 416, so another row in either group needs more
    // height.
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
}

// Called every frame. The 3D view is costly to rebuild and waits for a change, while the screen is
// always rewritten, since it also shows things no revision covers, such as the camera mode and the
// selected prop.
void EditorSession::refresh() {
    // The view is built again when the level or the selection (lit in it) changed.
    if (editor_.revision() != shownRevision_ || editor_.selected() != shownSelection_) {
        // Both values are stored before the rebuild so that the next frame finds them equal. They
        // start at ~0 and -2, so the first call builds the view.
        shownRevision_ = editor_.revision();
        shownSelection_ = editor_.selected();
        rebuildPreview();
    }
    refreshScreen();
}

sc::Vec3 EditorSession::pieceCentre(int piece) const {
    // With nothing selected or an empty level the answer is a fixed point 40 ahead of the origin,
    // so the orbit camera still has something to circle. The bound is that of the last built
    // layout, not of the level.
    if (piece < 0 || static_cast<size_t>(piece) >= starts_.size()) return {0, 0, 40};
    const auto& s = starts_[static_cast<size_t>(piece)];
    // Goes half the length along the heading at the piece's start: a 30 long straight gives the
    // point 15 in. A bend is not followed, so for a turn the point only lies near the piece.
    return s.position + roadDirection(s.heading) * (lengths_[static_cast<size_t>(piece)] / 2);
}

void EditorSession::rebuildPreview() {
    sc::Engine& e = engine();
    // Everything drawn below hangs under this one root, so destroying it clears the whole old
    // view. New preview objects must be put under it too, or they would pile up with each edit.
    if (sc::Object* old = preview_.get()) e.destroy(*old);
    const UserLevel& level = editor_.level();
    sc::Object& root = e.create("Preview");
    preview_ = &root;
    // The first sky is the fallback for a level whose sky name matches none in the list.
    e.sky = arenaSkyMaterials().front();
    for (const sc::SkyMaterial& sky : arenaSkyMaterials())
        if (sky.name == level.sky) e.sky = sky;
    // Cleared before the early return, so that an empty level leaves no old positions behind for
    // pieceCentre.
    starts_.clear();
    lengths_.clear();
    if (level.pieces.empty()) return;
    const std::vector<PieceDef> pieces = previewPieces(level.pieces);
    const TrackLayout layout = layoutTrack(pieces, level.layoutOptions());
    starts_ = layout.pieceStarts;
    // Kept in step with starts_, one entry per piece, because pieceCentre tests its index against
    // starts_ alone and then reads both.
    for (const PieceDef& p : pieces) lengths_.push_back(pieceLength(p));

    // Only what can be seen: the editor's view has no physics to feed.
    sc::Object& track = e.create("Track", &root);
    const int selected = editor_.selected();
    for (const TrackBlock& b : layout.blocks) {
        // Blocks without a visual are there for physics only and are skipped.
        if (!b.visual) continue;
        sc::Object& o = e.create(b.name, &track);
        o.setLocalPosition(b.position);
        o.setLocalRotation(b.rotation);
        o.visual = b.visual;
        // Without the second test, a block whose piece is -1 would light up whenever nothing is
        // selected.
        if (b.piece == selected && selected >= 0) {
            sc::Object& glow = e.create("Selected", &o);
            // The box is 0.6 larger on each axis, so it stands out 0.3 on every side and its faces
            // do not coincide with the block's. As a child of the block it shares its position and
            // rotation.
            glow.visual = sc::Visual{sc::Shape::Box, b.size + sc::Vec3{0.6f, 0.6f, 0.6f}, kSelectedColour};
        }
    }
    sc::Object& props = e.create("Props", &root);
    for (const PropPlacement& p : layout.props) buildTrackProp(e, props, p);
    sc::Object& spawn = e.create("Start", &root);
    // Raised by half the marker's height of 1.2, so that its underside rests at the spawn height.
    spawn.setLocalPosition(layout.spawnPosition + sc::Vec3{0, 0.6f, 0});
    spawn.visual = sc::Visual{sc::Shape::Box, {1.8f, 1.2f, 4.2f}, {0.2f, 0.8f, 0.3f, 0.6f}};

    // A red post beside each piece a check concerns.
    sc::Object& marks = e.create("Problems", &root);
    std::vector<bool> marked(level.pieces.size(), false);
    // The checks read the level itself, not the flattened preview pieces, so an unfinished jump
    // drawn as a slope is still judged as a jump.
    for (const LevelCheck& c : checkLevel(level)) {
        // Skips checks on the level as a whole, which have a negative piece, and pieces that
        // already have a post, so three problems on one piece give one post. The negative test
        // must come before the cast to size_t.
        if (c.piece < 0 || static_cast<size_t>(c.piece) >= marked.size() || marked[static_cast<size_t>(c.piece)]) continue;
        marked[static_cast<size_t>(c.piece)] = true;
        const auto& s = starts_[static_cast<size_t>(c.piece)];
        const sc::Vec3 right = roadRight(s.heading);
        sc::Object& post = e.create("Problem" + std::to_string(c.piece + 1), &marks);
        // Stands 2 beyond the road's right edge: for a width of 12 that is 6 + 2 = 8 from the
        // centre line. The lift of 3 is half the post's height.
        post.setLocalPosition(pieceCentre(c.piece) + right * (pieces[static_cast<size_t>(c.piece)].width / 2 + 2) +
                              sc::Vec3{0, 3, 0});
        post.visual = sc::Visual{sc::Shape::Cylinder, {0.6f, 6, 0.6f}, kProblemColour};
        sc::Object& head = e.create("Sign", &post);
        // Half the post's 6 plus half the sphere's 1.6 is 3.8, which sets the sphere on top of the
        // post.
        head.setLocalPosition({0, 3.8f, 0});
        head.visual = sc::Visual{sc::Shape::Sphere, {1.6f, 1.6f, 1.6f}, kProblemColour};
    }
    // The level can change while a drive runs, and refresh still rebuilds the view then. The new
    // root starts out active, so it is hidden here to keep it out of the drive.
    if (driving()) root.setActive(false);
}

namespace {

void setText(sc::Engine& e, const std::string& path, const std::string& value) {
    // A path that leads nowhere, or to an object without text, is passed over silently. After a
    // renamed control the sign is a caption that stops updating, not an error.
    if (sc::Object* o = e.find(path))
        if (auto* t = o->get<sc::Text>()) t->text = value;
}

void setShown(sc::Engine& e, const std::string& path, bool on) {
    // Rows hidden here are shown again through the same lookup, so this relies on find returning
    // inactive objects too.
    if (sc::Object* o = e.find(path)) o->setActive(on);
}

// The first few problems of the level, or that it can be driven and its author's times.
std::string checksText(const UserLevel& level, const std::vector<LevelCheck>& problems) {
    std::string lines;
    int shown = 0;
    for (const LevelCheck& c : problems) {
        // The fifth problem ends the list: six problems give four lines and "... and 2 more".
        if (++shown > 4) {
            lines += "... and " + std::to_string(problems.size() - 4) + " more";
            break;
        }
        // Pieces count from 0 in the code and from 1 on the screen, so piece 0 reads "piece 1".
        lines += (c.piece >= 0 ? "piece " + std::to_string(c.piece + 1) + ": " : std::string("level: ")) + c.message + "\n";
    }
    if (problems.empty()) {
        lines = "Checks: the level can be driven.";
        if (level.author)
            lines += "  Author " + driveTimeText(level.author->time) + "  gold " + driveTimeText(level.author->medals.gold) +
                     "  silver " + driveTimeText(level.author->medals.silver) + "  bronze " +
                     driveTimeText(level.author->medals.bronze);
    }
    return lines;
}

}  // namespace

void EditorSession::refreshScreen() {
    sc::Engine& e = engine();
    const UserLevel& level = editor_.level();
    // Worked out once per refresh and handed on, so the list's marks and the checks text agree.
    const std::vector<LevelCheck> problems = checkLevel(level);
    setText(e, "Canvas/Level/KindButton/Label", level.kind == LevelKind::Timed ? "TIMED" : "ARENA");
    setText(e, "Canvas/Level/Time", level.levelTime > 0 ? fieldText(level.levelTime) + " s" : "no time");
    // Falls back to the bare number when there is no workshop or the level names a car beyond its
    // roster; the tests run before the roster is read.
    const std::string carName = workshop && level.car < workshop->carCount()
                                    ? workshop->cars()->roster.cars[static_cast<size_t>(level.car)].name
                                    : "car " + std::to_string(level.car);
    setText(e, "Canvas/Level/Car", carName);
    setText(e, "Canvas/Level/Sky", level.sky);
    setText(e, "Canvas/TopBar/CameraButton/Label", cameraMode_ == CameraMode::Orbit ? "ORBIT CAMERA" : "FREE CAMERA");
    if (sc::Object* undoButton = e.find(paths::kUndoButton)) undoButton->get<sc::Button>()->interactable = editor_.canUndo();
    if (sc::Object* redoButton = e.find(paths::kRedoButton)) redoButton->get<sc::Button>()->interactable = editor_.canRedo();
    refreshPieceList(problems);
    refreshInspector();
    setText(e, paths::kChecks, checksText(level, problems));
}

// The list: the selected piece and its neighbours.
void EditorSession::refreshPieceList(const std::vector<LevelCheck>& problems) {
    sc::Engine& e = engine();
    const UserLevel& level = editor_.level();
    const int count = static_cast<int>(level.pieces.size());
    const int selected = editor_.selected();
    // Keeps the selected piece in the fourth row where it can, and the window inside the list. Of
    // 20 pieces, selecting index 10 shows 7 to 12, and selecting 19 shows 14 to 19. With six
    // pieces or fewer, or none selected, it starts at 0.
    const int first = std::clamp(selected - kListRows / 2, 0, std::max(0, count - kListRows));
    for (int r = 0; r < kListRows; ++r) {
        const std::string row = std::string(paths::kPieceList) + "/Row" + std::to_string(r);
        const int piece = first + r;
        setShown(e, row, piece < count);
        if (piece >= count) continue;
        bool problem = false;
        for (const LevelCheck& c : problems) problem = problem || c.piece == piece;
        // Both prefixes are two characters, so a mark takes the place of the blanks.
        setText(e, row + "/Label", (problem ? "! " : "  ") + std::to_string(piece + 1) + ". " +
                                       pieceSummary(level.pieces[static_cast<size_t>(piece)]));
        if (sc::Object* o = e.find(row)) {
            // The selection wins over the problem colour, so on a selected row only the "! " tells
            // of a problem.
            o->get<sc::Image>()->color = piece == selected ? colour::secondary : problem ? kRowProblemColour : kRowColour;
            auto* b = o->get<sc::Button>();
            // This runs every frame, so without the removal listeners would pile up and one press
            // would select several pieces. The listener's name counts from 0: the row labelled 8
            // holds "EditorSession.selectPiece(7)".
            b->removeAllListeners();
            b->addListener("EditorSession.selectPiece(" + std::to_string(piece) + ")", [this, piece] { selectPiece(piece); });
        }
    }
}

// The selected piece's numbers and props.
void EditorSession::refreshInspector() {
    sc::Engine& e = engine();
    const UserLevel& level = editor_.level();
    const int count = static_cast<int>(level.pieces.size());
    const int selected = editor_.selected();
    const std::string inspector = paths::kInspector;
    // Null when nothing is selected or the index is out of range; everything below then shows
    // empty rows and the "no" titles.
    const PieceDef* piece = selected >= 0 && selected < count ? &level.pieces[static_cast<size_t>(selected)] : nullptr;
    setText(e, inspector + "/Title",
            piece ? "PIECE " + std::to_string(selected + 1) + ": " + pieceTypeName(piece->shape) : "NO PIECE");
    const std::vector<EditField> fields = piece ? pieceFields(*piece) : std::vector<EditField>{};
    for (int r = 0; r < kFieldRows; ++r) {
        const std::string row = inspector + "/Fields/Row" + std::to_string(r);
        // Row r shows field r of pieceFields, the same index its buttons pass to stepField, so the
        // two must keep the same order.
        setShown(e, row, static_cast<size_t>(r) < fields.size());
        if (static_cast<size_t>(r) >= fields.size()) continue;
        const EditField& f = fields[static_cast<size_t>(r)];
        // An optional field that is not set has no number of its own to show and reads "auto".
        std::string value = f.optional && !f.set ? std::string("auto") : fieldText(f.value);
        // These two fields carry a choice as a number, so words replace it. They are found by name
        // and need changing along with the names in pieceFields.
        if (f.name == "jump") value = f.value != 0 ? "yes" : "no";
        if (f.name == "kind") value = f.value != 0 ? "finish2 (flight)" : "Finish (stop)";
        setText(e, row + "/Label", f.name + "  " + value);
    }
    const size_t propCount = piece ? piece->props.size() : 0;
    // Deleting a prop or selecting another piece can leave the index past the end: at index 2,
    // moving to a piece with one prop gives 0. No props is a case of its own, because std::clamp
    // is undefined when its upper bound, here -1, is below the lower.
    selectedProp_ = propCount == 0 ? 0 : std::clamp(selectedProp_, 0, static_cast<int>(propCount) - 1);
    const PropDef* prop = propCount ? &piece->props[static_cast<size_t>(selectedProp_)] : nullptr;
    setText(e, inspector + "/PropTitle",
            prop ? "PROP " + std::to_string(selectedProp_ + 1) + "/" + std::to_string(propCount) + ": " +
                       propTypeName(prop->shape)
                 : "no props");
    const std::vector<EditField> pfields = prop ? propFields(*prop) : std::vector<EditField>{};
    for (int r = 0; r < kPropFieldRows; ++r) {
        const std::string row = inspector + "/PropFields/Row" + std::to_string(r);
        setShown(e, row, static_cast<size_t>(r) < pfields.size());
        if (static_cast<size_t>(r) < pfields.size())
            setText(e, row + "/Label",
                    pfields[static_cast<size_t>(r)].name + "  " + fieldText(pfields[static_cast<size_t>(r)].value));
    }
}

// ---------------------------------------------------------------- the camera

void EditorSession::toggleCamera() {
    if (cameraMode_ == CameraMode::Orbit) {
        // The free camera starts where the orbit one stood.
        freePosition_ = cameraPose().position;
        // The orbit yaw points from the piece to the camera, and the free yaw is the way the
        // camera looks, so they are opposite: 35 becomes 215. The position above has to be taken
        // before the mode changes, as cameraPose answers for the current mode.
        freeYaw_ = orbitYaw_ + 180;
        freePitch_ = orbitPitch_;
        cameraMode_ = CameraMode::Free;
    } else {
        // The orbit angles and distance were left alone during free flight, so the view returns to
        // where it circled before, around whatever piece is selected now.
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
        // A point on a sphere around the piece. The starting yaw 35, pitch 35 and distance 90 put
        // the camera about 42 to the side, 52 up and 60 along z from the target.
        p.position = target + sc::Vec3{std::sin(y) * std::cos(x), std::sin(x), std::cos(y) * std::cos(x)} * orbitDistance_;
        // In this mode yaw and pitch give the camera's place around the piece, not its viewing
        // direction. In free mode they are the viewing direction, and distance stays 0.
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
        // Yaw and pitch are applied in the same way as for the movement in handleKeys, so W flies
        // to where the picture points.
        cam->setLocalRotation(sc::Quat::euler(freePitch_, freeYaw_, 0));
    }
}

void EditorSession::handleKeys() {
    const sc::Input& in = engine().input();
    // During a drive only Escape is heard, so keys pressed while driving cannot edit the level or
    // move the editor's view.
    if (driving()) {
        if (in.keyDown(sc::key::Escape)) stopDrive();
        return;
    }
    if (in.keyDown(sc::key::F5)) testDrive(in.keyHeld(sc::key::LeftShift), false);
    if (in.keyDown(sc::key::Tab)) toggleCamera();
    if (in.keyDown('z')) undo();
    if (in.keyDown('y')) redo();
    // From piece 0 this asks for -1, and the next line asks for one past the end from the last
    // piece; the range is left to selectPiece.
    if (in.keyDown('[')) selectPiece(editor_.selected() - 1);
    if (in.keyDown(']')) selectPiece(editor_.selected() + 1);
    // Unscaled time keeps the view moving at the same speed whatever the game's time scale is.
    const float dt = time().unscaledDeltaTime();
    auto axis = [&](int plus, int plus2, int minus, int minus2) {
        // Gives 1, -1 or 0, and opposite keys held together cancel out. Where a direction has just
        // one key, it is passed twice.
        return (in.keyHeld(plus) || in.keyHeld(plus2) ? 1.0f : 0.0f) - (in.keyHeld(minus) || in.keyHeld(minus2) ? 1.0f : 0.0f);
    };
    const float turn = axis(sc::key::RightArrow, 'd', sc::key::LeftArrow, 'a');
    const float tilt = axis(sc::key::UpArrow, 'w', sc::key::DownArrow, 's');
    const float lift = axis('e', 'e', 'q', 'q');
    if (cameraMode_ == CameraMode::Orbit) {
        orbitYaw_ += turn * 90 * dt;
        // The limits keep the camera above the piece's level and short of straight overhead, where
        // looking down leaves the heading undefined.
        orbitPitch_ = std::clamp(orbitPitch_ + tilt * 60 * dt, 5.0f, 85.0f);
        // Zoom scales with the distance, so it feels even near and far: holding E for a 0.02 s
        // frame takes 90 to 88.2, and 10 is the nearest it gets.
        orbitDistance_ = std::clamp(orbitDistance_ * (1 - lift * dt), 10.0f, 800.0f);
    } else {
        // Here the arrows only turn and WASD only moves, so the combined turn and tilt above do
        // not fit and each axis is read again.
        freeYaw_ += axis(sc::key::RightArrow, sc::key::RightArrow, sc::key::LeftArrow, sc::key::LeftArrow) * 90 * dt;
        // Subtracted because a positive pitch looks down: the up arrow lowers it and raises the
        // view.
        freePitch_ = std::clamp(freePitch_ - axis(sc::key::UpArrow, sc::key::UpArrow, sc::key::DownArrow,
                                                  sc::key::DownArrow) * 60 * dt, -85.0f, 85.0f);
        // Taken after the turn, so the movement already follows this frame's direction.
        const sc::Quat look = sc::Quat::euler(freePitch_, freeYaw_, 0);
        const float speed = 40 * dt;
        // W and S move along the line of sight, climbing or sinking with it, while E and Q move
        // straight up and down in the world. At 40 a second, a frame of 0.025 s moves 1 along each
        // axis held.
        freePosition_ = freePosition_ + look * sc::Vec3{0, 0, 1} * (axis('w', 'w', 's', 's') * speed) +
                        look * sc::Vec3{1, 0, 0} * (axis('d', 'd', 'a', 'a') * speed) + sc::Vec3{0, lift * speed, 0};
    }
}

void EditorSession::onFrame() {
    // Keys come first and refresh last, so an edit, a new selection or a finished check shows in
    // the same frame.
    handleKeys();
    // The check is polled only while one is under way, and clearing the flag makes its report
    // appear once.
    if (checking_ && check_.poll()) {
        checking_ = false;
        say("Autopilot check: " + check_.report());
    }
    refresh();
}

// Placed in the late step, so the orbit target comes from the positions that refresh has just
// rebuilt.
void EditorSession::onLateFrame() { placeCamera(); }

}  // namespace game
