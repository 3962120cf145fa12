/*
 * Runs the level editor's session: opening, editing, saving, reloading on outside changes, test
 * drives and the autopilot check. Edits go through editor_, whose methods mostly return a problem
 * text, empty on success, and say() shows that or a success message on the status line. savedText_
 * holds the level as last saved or reloaded, which lets fileChanged() tell the session's own save
 * from someone else's edit. A test drive hides the preview and the canvas, and stopDrive() brings
 * them back. Without a workshop one car is assumed, no file is watched, and saving and checking
 * return false.
 */
#include "editor/editor_session.hpp"

#include <algorithm>

#include "editor/level_workshop.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {
namespace {

namespace paths = editor_paths;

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
    // The old watch goes first, so the session watches one file at most; a watchId_ of 0 means
    // none.
    if (watchId_) workshop->files().unwatch(watchId_);
    watchId_ = 0;
    if (!file_) return;
    // The callback holds a Ref instead of a bare this, because it may be called after the session
    // is destroyed; get() is then null and the change is ignored.
    sc::Ref<EditorSession> self = this;
    watchId_ = workshop->files().watch(*file_, [self](const std::filesystem::path& f) {
        if (EditorSession* s = self.get()) s->fileChanged(f);
    });
}

void EditorSession::fileChanged(const std::filesystem::path& file) {
    std::string text;
    {
        std::error_code ec;
        // The path may be gone by the time the change is reported, after a delete or a rename; the
        // session then keeps the level it has.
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
    // Both sides come from userLevelText(), so levels are compared, not the bytes on disk.
    if (userLevelText(level) == savedText_) return;  // our own save
    const bool wasDriving = driving();
    // Read before stopDrive() ends the drive. Only a result that did not begin at the start makes
    // the new drive begin at the selected piece.
    const bool fromSelected = wasDriving && drive_.get() && drive_.get()->result() && !drive_.get()->result()->fromStart;
    if (wasDriving) stopDrive();
    editor_.replaceLevel(level);
    editor_.markSaved();
    savedText_ = userLevelText(level);
    say("Reloaded " + file.filename().string() + " (changed on disk)");
    engine().toast().showLong("Reloaded " + file.filename().string(), time().unscaledTime());
    // The drive begins again on the reloaded level, without the autopilot whatever the one before
    // used.
    if (wasDriving) testDrive(fromSelected, false);
}

void EditorSession::onStart() { refresh(); }

// Stopping the check ends its child process and removes the temporary level file.
void EditorSession::onDestroyed() {
    if (workshop && watchId_) workshop->files().unwatch(watchId_);
    check_.stop();
}

void EditorSession::say(std::string text) {
    // Kept even when the scene has no status text to write to; driveEnded() shows it as a toast.
    status_ = std::move(text);
    if (sc::Object* o = engine().find(paths::kStatus))
        if (auto* t = o->get<sc::Text>()) t->text = status_;
}

// ---------------------------------------------------------------- edits

void EditorSession::insertPiece(const std::string& type) {
    std::optional<PieceDef> piece = makePiece(type);
    if (!piece) return say("No piece type '" + type + "'");
    // New pieces go right after the selected one: with index 2 selected, at is 3 and the message
    // says piece 4. A selected() of -1 gives 0, the front of the level.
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
    // On a piece 20 long without props the first goes to 10, the next to 15, then 20; later ones
    // stay at 20, the piece's end.
    if (!piece.props.empty()) at = std::min(pieceLength(piece), piece.props.back().at + 5);
    std::optional<PropDef> prop = makeProp(type, at);
    if (!prop) return say("No prop type '" + type + "'");
    const std::string problem = editor_.addProp(static_cast<size_t>(selected), *prop);
    // The level is looked up again instead of using piece, a reference taken before the edit. The
    // last prop in the list becomes the selected one.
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
    // A move past either end does nothing and shows no message. The test is on signed ints, since
    // a negative target cast to size_t would become a huge index.
    if (from < 0 || to < 0 || to >= static_cast<int>(editor_.level().pieces.size())) return;
    const std::string problem = editor_.movePiece(static_cast<size_t>(from), static_cast<size_t>(to));
    say(problem.empty() ? "Moved the piece to " + std::to_string(to + 1) : problem);
}

void EditorSession::selectPiece(int piece) {
    const int count = static_cast<int>(editor_.level().pieces.size());
    // An empty level has to leave here: the upper bound of the clamp below would be -1, under its
    // lower bound. With 5 pieces, 9 selects index 4 and -3 selects index 0.
    if (count == 0) return;
    editor_.select(std::clamp(piece, 0, count - 1));
    // The prop index belonged to the piece selected before.
    selectedProp_ = 0;
}

void EditorSession::stepField(size_t field, int direction) {
    const int selected = editor_.selected();
    if (selected < 0) return;
    const auto fields = pieceFields(editor_.level().pieces[static_cast<size_t>(selected)]);
    // The number of fields depends on the piece, so a row of the panel may have no field behind
    // it.
    if (field >= fields.size()) return;
    const EditField& f = fields[field];
    // An optional field that is not set counts from 0, so one step up from unset gives f.step.
    double value = (f.optional && !f.set ? 0 : f.value) + f.step * direction;
    // An unset speed begins at 20, whichever direction was pressed.
    if (f.name == "speed" && f.optional && !f.set) value = 20;
    // These two are switches: 0 becomes 1, anything else becomes 0, and the direction is ignored.
    if ((f.name == "jump" || f.name == "kind")) value = f.value != 0 ? 0 : 1;
    std::optional<double> next = value;
    // Stepping a set speed down to 0 or below clears it. With a step of 5, a speed of 5 goes to
    // "auto", and the next press in either direction gives 20.
    if (f.optional && f.set && f.name == "speed" && value <= 0) next.reset();
    const std::string problem = editor_.setPieceField(static_cast<size_t>(selected), f.name, next);
    say(problem.empty() ? f.name + " " + (next ? fieldText(*next) : std::string("auto")) : problem);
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
    say(problem.empty() ? f.name + " " + fieldText(value) : problem);
}

void EditorSession::selectProp(int by) { selectedProp_ += by; }

void EditorSession::deleteSelectedProp() {
    const int selected = editor_.selected();
    if (selected < 0) return;
    const std::string problem = editor_.deleteProp(static_cast<size_t>(selected), static_cast<size_t>(selectedProp_));
    say(problem.empty() ? "Deleted the prop" : problem);
}

void EditorSession::cycleKind() {
    // Names the kind being switched to: an arena level becomes timed, and any other becomes an
    // arena level.
    const bool timed = editor_.level().kind == LevelKind::Arena;
    editor_.setKind(timed ? LevelKind::Timed : LevelKind::Arena);
    // A timed level needs its time: a first one to start from.
    if (timed && editor_.level().levelTime <= 0) editor_.setLevelField("levelTime", 60);
    say(timed ? "A timed level" : "An arena level");
}

void EditorSession::stepLevelTime(int direction) {
    // Five seconds a press, kept within 0 to 600: one press up from 598 gives 600.
    const double value = std::clamp(double(editor_.level().levelTime) + 5.0 * direction, 0.0, 600.0);
    const std::string problem = editor_.setLevelField("levelTime", value);
    say(problem.empty() ? "Level time " + fieldText(value) + " s" : problem);
}

void EditorSession::cycleCar(int by) {
    const int cars = workshop ? workshop->carCount() : 1;
    // In C++ the remainder of a negative number is negative, hence the added cars and the second
    // %. With 3 cars, stepping back from car 0 gives (-1 + 3) % 3 = 2.
    editor_.setCar(((editor_.level().car + by) % cars + cars) % cars);
}

void EditorSession::cycleSky(int by) {
    const auto& skies = levelSkyNames();
    const auto it = std::find(skies.begin(), skies.end(), editor_.level().sky);
    // A sky missing from the list counts as the first, so a step forward goes to the second.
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
        // A given name wins, then the file already open. A level with neither gets a fresh name
        // made from its own, or from "My Level" when its own is not usable as a file name.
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
        // Taken after setName() above, so that it matches what was written when the watcher
        // reports this save. If saveFile() throws, neither this nor markSaved() runs, and the
        // edits still count as unsaved.
        savedText_ = userLevelText(editor_.level());
        editor_.markSaved();
        // A first save, or one under another name, moves the session to that file, and the watch
        // has to follow.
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
        // The warning is tied to a revision: after a further edit the numbers differ, and BACK
        // warns again.
        warnedAt_ = editor_.revision();
        say("The level has changes not saved: SAVE keeps them, BACK again leaves without them");
        return;
    }
    if (workshop) workshop->back(engine());
}

// ---------------------------------------------------------------- driving

bool EditorSession::driving() const {
    const TestDrive* d = drive_.get();
    // A drive that is no longer running still counts while its car is there, so callers still go
    // through stopDrive() to clear it away.
    return d && (d->running() || d->car());
}

bool EditorSession::testDrive(bool fromSelected, bool autopilot) {
    TestDrive* d = drive_.get();
    if (!d) return false;
    if (driving()) stopDrive();
    std::string field;
    // Checked before anything is hidden, so a refused level leaves the editor on screen.
    if (std::string problem = firstProblem(editor_.level(), field); !problem.empty()) {
        say("Cannot drive yet: " + problem);
        return false;
    }
    if (sc::Object* p = preview_.get()) p->setActive(false);
    if (sc::Object* c = canvas_.get()) c->setActive(false);
    // With no piece selected, a drive from the selected piece begins at piece 0.
    const int from = fromSelected ? std::max(0, editor_.selected()) : 0;
    if (!d->begin(editor_.level(), from, autopilot)) {
        // The preview and the canvas are already hidden here; stopDrive() shows them again.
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
    // Only a finished drive over the whole level sets the author time and the medals derived from
    // it. One begun at a later piece just reports its ending.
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
    // On Linux this link names the running executable, so unless the workshop sets a checker the
    // game checks the level with itself.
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
    // Has to be set before open(), which takes the car count and the file watch from it.
    session.workshop = &workshop;
    session.built();
    session.open(workshop.editFile);
}

}  // namespace game
