/*
 * Registers automation commands that let a client drive the level editor, the player's level store
 * and the played level through JSON requests and replies. Handlers look up their target through
 * the host when they run, so commands can be registered before the editor scene exists; those that
 * need the editor throw an AutomationError while it is closed. Edits go through the session's
 * LevelEditor, whose problem text becomes the error. An edit that succeeds answers with the whole
 * editor state, so the client needs no second request to see its effect.
 */
#include "editor_commands.hpp"

#include <string>

#include "core/content_error.hpp"
#include "core/json_content.hpp"
#include "editor/editor_session.hpp"
#include "editor/level_workshop.hpp"
#include "editor/play_session.hpp"
#include "request_fields.hpp"
#include "scenes/level_data.hpp"

namespace app {

namespace {

using sc::AutomationError;
using sc::Json;
using namespace fields;

// Searches the engine's behaviours on each call. Handlers use the reference within one request and
// fetch it again for the next, because the session belongs to a scene that can be left in between.
game::EditorSession& session(game::GameHost& host) {
    auto* s = host.engine().findBehaviour<game::EditorSession>();
    if (!s) throw AutomationError("the level editor is not open (editor.open, or tap NEW or EDIT on MY LEVELS)");
    return *s;
}

// The workshop is a service of the engine, not a behaviour in a scene, so this works with the
// editor closed. The host must have registered it.
game::LevelWorkshop& workshop(game::GameHost& host) { return *host.engine().service<game::LevelWorkshop>(); }

// The editor reports a refused edit as text and an accepted one as an empty string. Wrapping each
// edit in this call keeps a handler from replying with a state as if the edit had been made.
void refused(const std::string& problem) {
    if (!problem.empty()) throw AutomationError(problem);
}

// The lower bound matters for the cast: -1 would wrap to the largest size_t. The upper bound is a
// general limit, not the level's piece count, so whether the index exists is left to the editor.
size_t index(const Json& request, const char* name) {
    return static_cast<size_t>(integerField(request, name, 0, 100000));
}

Json checksJson(const std::vector<game::LevelCheck>& checks) {
    // Starting from an explicit array makes a level without findings answer [] instead of null.
    Json list = Json::array();
    for (const game::LevelCheck& c : checks)
        list.push_back({{"kind", game::checkKindName(c.kind)}, {"piece", c.piece}, {"prop", c.prop}, {"field", c.field},
                        {"message", c.message}});
    return list;
}

// Shared by the editor's lastDrive and the play state's result, so both have the same shape; a key
// changed here changes both replies.
Json driveJson(const game::DriveResult& r) {
    return {{"finished", r.finished}, {"fromStart", r.fromStart}, {"autopilot", r.autopilot}, {"timeUp", r.timeUp},
            {"time", num(r.time)},    {"resets", r.resets},       {"ending", r.ending}};
}

// The common reply of the editing commands. The level is written as level-file text and parsed
// back, so it arrives as nested JSON in the file's own format and not as one long string.
// lastDrive and driveTime are left out when there is nothing to tell, so clients must test for the
// keys.
Json state(game::EditorSession& s) {
    const game::LevelEditor& ed = s.editor();
    Json j = {{"level", Json::parse(game::userLevelText(ed.level()))},
              {"selected", ed.selected()},
              {"undo", ed.undoDepth()},
              {"redo", ed.redoDepth()},
              {"dirty", ed.dirty()},
              {"checks", checksJson(s.checks())},
              {"status", s.status()},
              {"driving", s.driving()},
              {"camera", s.cameraMode() == game::EditorSession::CameraMode::Orbit ? "orbit" : "free"},
              {"file", s.file() ? s.file()->string() : std::string()}};
    if (s.lastDrive()) j["lastDrive"] = driveJson(*s.lastDrive());
    // Present only while the drive runs: a drive object that exists but has stopped adds no
    // driveTime.
    if (game::TestDrive* d = s.drive(); d && d->running()) j["driveTime"] = num(d->elapsed());
    return j;
}

// Reads the piece with the level reader, then rethrows its ContentError as an AutomationError with
// the same text, the error type the other helpers here use.
game::PieceDef pieceFrom(const Json& node) {
    try {
        return game::readLevelPiece(game::JsonReader("request", node, "piece"));
    } catch (const game::ContentError& e) {
        throw AutomationError(e.what());
    }
}

// With neither name nor file the path stays empty, which asks the workshop for a new level. The
// reply carries just the scene's name; the level itself is read with editor.state.
Json openEditor(game::GameHost& host, const Json& r) {
    game::LevelWorkshop& w = workshop(host);
    std::optional<std::filesystem::path> file;
    try {
        if (has(r, "name")) file = w.store().fileOf(stringField(r, "name"));
    } catch (const game::LevelStoreError& e) {
        throw AutomationError(e.what());
    }
    // Assigned after the name, so file wins when both are given. The name is still resolved first,
    // and one the store refuses fails the request even then.
    if (has(r, "file")) file = stringField(r, "file");
    w.edit(host.engine(), file);
    return Json{{"scene", game::workshop_scenes::kEditor}};
}

// The pieces an insert request names: a jump (ramp, gap and deck), a piece written as in a
// level file, or a type of the palette.
std::vector<game::PieceDef> piecesToInsert(const Json& r) {
    std::vector<game::PieceDef> pieces;
    // The first match wins: jump, then piece, then type. {jump:false} counts as no jump and falls
    // through to the other two.
    if (has(r, "jump") && boolField(r, "jump")) {
        pieces = game::makeJump();
    } else if (has(r, "piece")) {
        pieces.push_back(pieceFrom(field(r, "piece")));
    } else {
        const std::string type = stringField(r, "type");
        auto piece = game::makePiece(type);
        if (!piece) throw AutomationError("unknown piece type '" + type + "'");
        pieces.push_back(*piece);
    }
    return pieces;
}

Json insertPieces(game::EditorSession& s, const Json& r) {
    game::LevelEditor& ed = s.editor();
    // The default is the slot after the selection: with piece 2 selected the new one goes in at 3.
    // The 1 is added before the cast, so a selection of -1 would give 0, the front, and not a
    // wrapped index.
    const size_t at = has(r, "at") ? index(r, "at") : static_cast<size_t>(ed.selected() + 1);
    refused(ed.insertPieces(at, piecesToInsert(r)));
    return state(s);
}

// A field of the level itself: its name, kind, car and sky, or one of its numbers.
void setLevelField(game::LevelEditor& ed, const std::string& name, const Json& r) {
    if (name == "name") {
        refused(ed.setName(stringField(r, "value")));
    } else if (name == "kind") {
        const std::string kind = stringField(r, "value");
        // Checked here because the conditional below would turn any text other than "timed" into
        // Arena.
        if (kind != "arena" && kind != "timed") throw AutomationError("kind: expected arena or timed");
        refused(ed.setKind(kind == "timed" ? game::LevelKind::Timed : game::LevelKind::Arena));
    } else if (name == "car") {
        refused(ed.setCar(static_cast<int>(integerField(r, "value", 0, 1000))));
    } else if (name == "sky") {
        refused(ed.setSky(stringField(r, "value")));
    } else {
        // Any name not handled above is taken as a numeric field. The editor decides whether it
        // exists, so a new numeric level field needs no change here.
        refused(ed.setLevelField(name, numberField(r, "value")));
    }
}

// The keys present choose the target: piece and prop together mean a prop, piece alone means the
// piece, and a request without piece means the level.
Json setField(game::EditorSession& s, const Json& r) {
    game::LevelEditor& ed = s.editor();
    const std::string name = stringField(r, "field");
    const Json& value = field(r, "value");
    if (has(r, "piece") && has(r, "prop")) {
        refused(ed.setPropField(index(r, "piece"), index(r, "prop"), name, numberField(r, "value")));
    } else if (has(r, "piece")) {
        // Null is tested on the raw JSON because a double cannot say "cleared"; it is passed on as
        // nullopt. Only piece fields take this path, so null has no such meaning for props or the
        // level.
        refused(ed.setPieceField(index(r, "piece"), name,
                                 value.is_null() ? std::nullopt : std::optional<double>(numberField(r, "value"))));
    } else {
        setLevelField(ed, name, r);
    }
    return state(s);
}

Json addProp(game::EditorSession& s, const Json& r) {
    const std::string type = stringField(r, "type");
    auto prop = game::makeProp(type, static_cast<float>(numberField(r, "at")));
    if (!prop) throw AutomationError("unknown prop type '" + type + "'");
    // Without an offset the prop keeps the one makeProp gave it.
    if (has(r, "offset")) prop->offset = static_cast<float>(numberField(r, "offset"));
    refused(s.editor().addProp(index(r, "piece"), *prop));
    return state(s);
}

// Starts the check and, when it cannot start, reports the session's status text as the error.
// Without wait the reply only says that the check is running.
Json checkWithAutopilot(game::EditorSession& s, const Json& r) {
    if (!s.checkWithAutopilot()) throw AutomationError(s.status());
    Json j = Json::object();
    if (has(r, "wait") && boolField(r, "wait")) {
        // Blocks the handler until the background check is over, so the verdict and the report
        // must be read after it. A check that ends without a verdict is answered as not finished.
        s.autopilotCheck().wait();
        j["finished"] = s.autopilotCheck().finished().value_or(false);
        j["report"] = s.autopilotCheck().report();
    } else {
        j["running"] = true;
    }
    return j;
}

// Asks the PlaySession, not the editor. Only message and reloads are in every reply: name needs a
// loaded level, running and time need a drive, and result appears once that drive has one.
Json playState(game::GameHost& host) {
    auto* p = host.engine().findBehaviour<game::PlaySession>();
    if (!p) throw AutomationError("no level of MY LEVELS is being played");
    Json j = {{"message", p->message()}, {"reloads", p->reloads()}};
    if (p->level()) j["name"] = p->level()->name;
    if (game::TestDrive* d = p->drive()) {
        j["running"] = d->running();
        j["time"] = num(d->elapsed());
        if (d->result()) j["result"] = driveJson(*d->result());
    }
    return j;
}

// The edits of the open level's pieces and props, and their history.
void addPieceEditCommands(sc::AutomationCommands& commands, game::GameHost* h) {
    commands.add("editor.insert",
                 "inserts at {at} (default: after the selected piece) a {type} of the palette, a {piece} written as in a "
                 "level file, or {jump:true} (ramp, gap and deck)",
                 [h](const Json& r) { return insertPieces(session(*h), r); });
    commands.add("editor.delete", "deletes piece {piece}", [h](const Json& r) {
        game::EditorSession& s = session(*h);
        refused(s.editor().deletePiece(index(r, "piece")));
        return state(s);
    });
    commands.add("editor.move", "moves piece {from} to {to}", [h](const Json& r) {
        game::EditorSession& s = session(*h);
        refused(s.editor().movePiece(index(r, "from"), index(r, "to")));
        return state(s);
    });
    commands.add("editor.duplicate", "duplicates piece {piece}", [h](const Json& r) {
        game::EditorSession& s = session(*h);
        refused(s.editor().duplicatePiece(index(r, "piece")));
        return state(s);
    });
    commands.add("editor.select", "selects piece {piece}", [h](const Json& r) {
        game::EditorSession& s = session(*h);
        // Selection goes through the session instead of the LevelEditor, and no refusal comes back
        // to report. The cast to int loses nothing, since index() stops at 100000.
        s.selectPiece(static_cast<int>(index(r, "piece")));
        return state(s);
    });
    commands.add("editor.set",
                 "sets {field} to {value} (null clears speed or lane): of piece {piece}, of its prop {prop}, or of the "
                 "level (levelTime, spawnAt, spawnOffset, cruiseSpeed, cornerGrip; name, kind, car, sky)",
                 [h](const Json& r) { return setField(session(*h), r); });
    commands.add("editor.addProp", "puts a prop {type} on piece {piece} at {at} metres, {offset} metres right",
                 [h](const Json& r) { return addProp(session(*h), r); });
    commands.add("editor.deleteProp", "deletes prop {prop} of piece {piece}", [h](const Json& r) {
        game::EditorSession& s = session(*h);
        refused(s.editor().deleteProp(index(r, "piece"), index(r, "prop")));
        return state(s);
    });
    commands.add("editor.undo", "undoes the last edit", [h](const Json&) {
        game::EditorSession& s = session(*h);
        // An empty history is an error and not a silent success, so a client undoing in a loop
        // knows when to stop. Redo works the same way.
        if (!s.editor().undo()) throw AutomationError("nothing to undo");
        return state(s);
    });
    commands.add("editor.redo", "redoes the last undone edit", [h](const Json&) {
        game::EditorSession& s = session(*h);
        if (!s.editor().redo()) throw AutomationError("nothing to redo");
        return state(s);
    });
}

}  // namespace

void addEditorCommands(sc::AutomationCommands& commands, game::GameHost& host) {
    // The handlers are stored in `commands` and run after this function has returned, so they copy
    // this pointer.
    game::GameHost* h = &host;
    commands.add("levels.list", "the player's levels: {names, folder}", [h](const Json&) {
        game::LevelWorkshop& w = workshop(*h);
        return Json{{"names", w.store().names()}, {"folder", w.store().folder().string()}};
    });
    commands.add("editor.open", "opens the level editor: {name} of MY LEVELS, {file} any path, or neither for a new level",
                 [h](const Json& r) { return openEditor(*h, r); });
    commands.add("editor.state", "the level being edited, its selection, history, checks and last drive",
                 [h](const Json&) { return state(session(*h)); });
    addPieceEditCommands(commands, h);
    commands.add("editor.save", "saves the level: to its file, or under {name} in MY LEVELS", [h](const Json& r) {
        game::EditorSession& s = session(*h);
        // Without a name the session receives nullopt and saves to the level's own file. The
        // explicit optional gives both branches of the conditional one type.
        if (!s.save(has(r, "name") ? std::optional<std::string>(stringField(r, "name")) : std::nullopt))
            throw AutomationError(s.status());
        return state(s);
    });
    commands.add("editor.testDrive",
                 "drives the level now: from the start, or {fromSelected:true} from the selected piece; "
                 "{autopilot:true} hands the car to the autopilot",
                 [h](const Json& r) {
                     game::EditorSession& s = session(*h);
                     // A missing flag and an explicit false mean the same: off.
                     const bool fromSelected = has(r, "fromSelected") && boolField(r, "fromSelected");
                     const bool autopilot = has(r, "autopilot") && boolField(r, "autopilot");
                     if (!s.testDrive(fromSelected, autopilot)) throw AutomationError(s.status());
                     // Replies at once, without waiting for the drive to end. Clients follow it by
                     // polling editor.state for driveTime and then lastDrive.
                     return state(s);
                 });
    commands.add("editor.stopDrive", "ends the test drive and comes back to the editor as it was", [h](const Json&) {
        game::EditorSession& s = session(*h);
        s.stopDrive();
        return state(s);
    });
    commands.add("editor.check",
                 "checks the level with the autopilot in the background; {wait:true} waits for the answer",
                 [h](const Json& r) { return checkWithAutopilot(session(*h), r); });
    commands.add("play.state", "the played level of MY LEVELS: its drive and the last message",
                 [h](const Json&) { return playState(*h); });
}

}  // namespace app
