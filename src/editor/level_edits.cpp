/*
 * Applies edits to a level with undo and redo, and presents the numbers of pieces and props as
 * named fields. Changes to the level go through edit, which runs them on a copy of the state,
 * drops the copy if the change returns a message, and otherwise files the old state for undo; an
 * empty string means success. Field access rests on slots, getter and setter pairs bound to a
 * definition, used both to list fields and to write one by name. Edits guard indexes, counts and
 * simple ranges, while checkLevel judges whether the result can be played, so a half-built level
 * is allowed here.
 */
#include "editor/level_edits.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace game {
namespace {

// Beyond any level's numbers; keeps the layout's arithmetic finite.
constexpr double kMaxFieldMagnitude = 10000;

// Returns an empty string for a usable number; -10000 and 10000 themselves pass. NaN has to be
// caught by the first test, since the comparison in the second is false for it.
std::string badNumber(double v) {
    if (!std::isfinite(v)) return "expected a finite number";
    if (std::fabs(v) > kMaxFieldMagnitude) return "expected a number between -10000 and 10000";
    return {};
}

// A number of a definition, read and written as a double.
struct Slot {
    // Both closures refer to the number where it stands. A slot is valid only while its definition
    // stays alive and in place, so don't keep slots across an insert or erase in the list that
    // holds it.
    std::function<double()> get;
    std::function<void(double)> set;
    double step = 1;
    bool positive = false;  // lengths, radii and sizes: above 0
    // Set for integers, booleans and the finish kind: setSlot then refuses 2.5 instead of rounding
    // it.
    bool whole = false;
};

// The closures capture the caller's variable through the reference, so v must be a member of a
// living definition, not a temporary. A value written to a float and read back can differ slightly
// from the double passed in.
template <class T>
Slot floatSlot(T& v, double step, bool positive = false) {
    return {[&v] { return static_cast<double>(v); }, [&v](double d) { v = static_cast<T>(d); }, step, positive, false};
}
// Rounding here only turns a double that is already whole into an int. setSlot has refused
// fractions and anything beyond 10000 before this runs, so the result fits.
Slot intSlot(int& v, double step = 1) {
    return {[&v] { return static_cast<double>(v); }, [&v](double d) { v = static_cast<int>(std::lround(d)); }, step,
            false, true};
}
// Reads as 1 or 0, but any nonzero number sets true: writing 3 reads back as 1.
Slot boolSlot(bool& v) {
    return {[&v] { return v ? 1.0 : 0.0; }, [&v](double d) { v = d != 0; }, 1, false, true};
}

// Builds the slots in the order the fields are listed, with width last for all shapes. The branch
// is picked at compile time from the shape's type, so a field added to a shape stays out of reach
// of the editor until it gets a line here. The piece is not const because the slots write into it.
std::vector<std::pair<std::string, Slot>> shapeSlots(PieceDef& piece) {
    std::vector<std::pair<std::string, Slot>> out;
    std::visit(
        [&](auto& d) {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, StraightDef> || std::is_same_v<T, DeckDef>) {
                out.push_back({"length", floatSlot(d.length, 5, true)});
            } else if constexpr (std::is_same_v<T, TurnDef>) {
                out.push_back({"angle", floatSlot(d.angle, 5)});
                out.push_back({"radius", floatSlot(d.radius, 5, true)});
            } else if constexpr (std::is_same_v<T, RampDef>) {
                out.push_back({"length", floatSlot(d.length, 1, true)});
                out.push_back({"rise", floatSlot(d.rise, 0.5)});
                out.push_back({"jump", boolSlot(d.jump)});
            } else if constexpr (std::is_same_v<T, GapDef>) {
                // Listing a gap without a camera gives it a default one, as the camera slots need
                // an object to refer to. Callers that must not alter the piece pass a copy, as
                // pieceFields does.
                if (!d.camera) d.camera = JumpShot{};
                out.push_back({"length", floatSlot(d.length, 0.5, true)});
                out.push_back({"drop", floatSlot(d.drop, 0.5)});
                out.push_back({"camera.side", floatSlot(d.camera->side, 1)});
                out.push_back({"camera.up", floatSlot(d.camera->up, 1)});
                out.push_back({"camera.along", floatSlot(d.camera->along, 1)});
            } else if constexpr (std::is_same_v<T, FinishDef>) {
                out.push_back({"length", floatSlot(d.length, 5, true)});
                // An enum shown as a number: 1 is Flight and 0 is Brake, and any other whole
                // number also selects Flight.
                out.push_back({"kind", Slot{[&d] { return d.kind == FinishKind::Flight ? 1.0 : 0.0; },
                                            [&d](double v) { d.kind = v != 0 ? FinishKind::Flight : FinishKind::Brake; },
                                            1, false, true}});
            }
        },
        piece.shape);
    out.push_back({"width", floatSlot(piece.width, 1, true)});
    return out;
}

// Position comes first, then the numbers of the shape. Shapes with no branch below, such as stars
// and checkpoints, offer only at and offset. The slots point into prop, as those of shapeSlots do
// into the piece.
std::vector<std::pair<std::string, Slot>> propSlots(PropDef& prop) {
    std::vector<std::pair<std::string, Slot>> out;
    out.push_back({"at", floatSlot(prop.at, 1)});
    out.push_back({"offset", floatSlot(prop.offset, 0.5)});
    std::visit(
        [&](auto& d) {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, BoxDef>) {
                out.push_back({"size", floatSlot(d.size, 0.1, true)});
            } else if constexpr (std::is_same_v<T, MovePathDef>) {
                out.push_back({"ahead", floatSlot(d.ahead, 5, true)});
                out.push_back({"height", floatSlot(d.height, 1, true)});
                out.push_back({"rocks", intSlot(d.rocks)});
                out.push_back({"laneOffset", floatSlot(d.laneOffset, 0.5)});
            } else if constexpr (std::is_same_v<T, HammerDef>) {
                out.push_back({"speed", floatSlot(d.speed, 2, true)});
                out.push_back({"reach", floatSlot(d.reach, 0.5, true)});
                out.push_back({"startYaw", floatSlot(d.startYaw, 5)});
            } else if constexpr (std::is_same_v<T, PendulumDef>) {
                out.push_back({"speed", floatSlot(d.speed, 2, true)});
                out.push_back({"maxLimit", intSlot(d.maxLimit, 5)});
                out.push_back({"length", floatSlot(d.length, 0.5, true)});
            } else if constexpr (std::is_same_v<T, LiftFanDef> || std::is_same_v<T, SweepFanDef>) {
                out.push_back({"speed", floatSlot(d.speed, 0.2, true)});
                out.push_back({"maxLength", intSlot(d.maxLength)});
            } else if constexpr (std::is_same_v<T, RotorDef>) {
                out.push_back({"speed", floatSlot(d.speed, 0.5, true)});
                out.push_back({"radius", floatSlot(d.radius, 0.5, true)});
            } else if constexpr (std::is_same_v<T, FanWheelDef>) {
                out.push_back({"radius", floatSlot(d.radius, 0.5, true)});
            }
        },
        prop.shape);
    return out;
}

// Finds the slot by exact name and writes it only after the tests pass, so a refused value leaves
// the definition as it was. `known` is used only in the message for an unknown name.
std::string setSlot(std::vector<std::pair<std::string, Slot>>& slots, std::string_view field, double value,
                    const std::string& known) {
    for (auto& [name, slot] : slots) {
        if (name != field) continue;
        // Must come before the tests below and before set: infinity would pass as above 0 and as
        // whole, and the integer setter relies on the size limit.
        if (std::string bad = badNumber(value); !bad.empty()) return std::string(field) + ": " + bad;
        if (slot.positive && !(value > 0)) return std::string(field) + ": expected a number above 0";
        if (slot.whole && value != std::round(value)) return std::string(field) + ": expected a whole number";
        slot.set(value);
        return {};
    }
    return "unknown field '" + std::string(field) + "'; expected one of: " + known;
}

// `more` is appended as it stands, for fields that have no slot, and so has to bring its own
// leading comma.
std::string names(const std::vector<std::pair<std::string, Slot>>& slots, const char* more = "") {
    std::string list;
    for (const auto& [name, slot] : slots) list += (list.empty() ? "" : ", ") + name;
    return list + more;
}

std::string pieceIndexProblem(size_t index, size_t count) {
    return "no piece " + std::to_string(index) + " (the level has " + std::to_string(count) + ")";
}

}  // namespace

// These names are the ones makePiece compares with; a name added here also needs a branch there,
// or it yields nullopt. The list is built on the first call and the reference stays valid
// afterwards.
const std::vector<std::string>& palettePieceTypes() {
    static const std::vector<std::string> types = {"straight", "turn", "ramp", "gap", "deck", "finish"};
    return types;
}

// Must match the names in makeProp letter for letter, including case.
const std::vector<std::string>& palettePropTypes() {
    static const std::vector<std::string> types = {"box",      "star",    "checkPoint", "movethepath", "hammer",
                                                   "pendulum", "liftFan", "sweepFan",   "rotor",       "fanWheel"};
    return types;
}

// The ramp made here is a jump ramp, so checkJoins will ask for a gap after it and a straight or
// deck before it. An unknown type gives nullopt.
std::optional<PieceDef> makePiece(std::string_view type) {
    PieceDef p;
    if (type == "straight")
        p.shape = StraightDef{40};
    else if (type == "turn")
        p.shape = TurnDef{45, 40};
    else if (type == "ramp")
        p.shape = RampDef{14, 3, true};
    else if (type == "gap")
        p.shape = GapDef{8, 0, JumpShot{16, 6, 2}};
    else if (type == "deck")
        p.shape = DeckDef{50};
    else if (type == "finish")
        p.shape = FinishDef{};
    else
        return std::nullopt;
    return p;
}

// `at` is stored unchecked; addProp tests it for a usable number and checkProp for lying on the
// piece. Three types start off the centre at 6 or -6 m, which checkProp accepts only on a road at
// least 12 m wide.
std::optional<PropDef> makeProp(std::string_view type, float at) {
    PropDef p;
    p.at = at;
    if (type == "box") p.shape = BoxDef{};
    else if (type == "star") p.shape = StarDef{};
    else if (type == "checkPoint") p.shape = CheckPointDef{};
    else if (type == "movethepath") p.shape = MovePathDef{};
    else if (type == "hammer") p.shape = HammerDef{}, p.offset = 6;
    else if (type == "pendulum") p.shape = PendulumDef{};
    else if (type == "liftFan") p.shape = LiftFanDef{};
    else if (type == "sweepFan") p.shape = SweepFanDef{};
    else if (type == "rotor") p.shape = RotorDef{}, p.offset = -6;
    else if (type == "fanWheel") p.shape = FanWheelDef{}, p.offset = -6;
    else return std::nullopt;
    return p;
}

// Ramp, gap and deck in the order checkGap requires. The optionals can be dereferenced untested
// because makePiece knows these three names; renaming a type there would break this.
std::vector<PieceDef> makeJump() { return {*makePiece("ramp"), *makePiece("gap"), *makePiece("deck")}; }

// Reads through slots on a copy, since building them can add a camera to a gap. The copy must live
// until the loop ends, because the slots refer to it.
std::vector<EditField> pieceFields(const PieceDef& piece) {
    PieceDef copy = piece;
    std::vector<EditField> out;
    for (auto& [name, slot] : shapeSlots(copy)) out.push_back({name, slot.get(), slot.step});
    // speed and lane are optional and so have no slot. An unset one is listed as 0, and has_value
    // tells it apart from a real 0.
    out.push_back({"speed", piece.speed.value_or(0), 1, true, piece.speed.has_value()});
    out.push_back({"lane", piece.lane.value_or(0), 0.5, true, piece.lane.has_value()});
    return out;
}

// Six significant digits without trailing zeros: 0.5 gives "0.5", while 1234567 gives
// "1.23457e+06".
std::string fieldText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::vector<EditField> propFields(const PropDef& prop) {
    PropDef copy = prop;
    std::vector<EditField> out;
    for (auto& [name, slot] : propSlots(copy)) out.push_back({name, slot.get(), slot.step});
    return out;
}

// The roster counts as at least one car, so that setCar has a valid index to offer. saved_ is
// copied from state_ because `level` has been moved from by then.
LevelEditor::LevelEditor(UserLevel level, int carCount) : carCount_(std::max(1, carCount)) {
    state_.level = std::move(level);
    state_.selected = state_.level.pieces.empty() ? -1 : 0;
    saved_ = state_.level;
}

// Keeps the selection at -1 (none) or a real index: with 3 pieces, 7 becomes 2 and -5 becomes -1.
// In an empty level it is -1.
void LevelEditor::clampSelection(State& s) const {
    const int count = static_cast<int>(s.level.pieces.size());
    s.selected = count == 0 ? -1 : std::clamp(s.selected, -1, count - 1);
}

// Moves the selection without an undo step or a new revision. It is part of State all the same, so
// undo brings back the selection held just before the undone edit.
void LevelEditor::select(int piece) {
    state_.selected = piece;
    clampSelection(state_);
}

// The one way in for changes to the level. `change` gets a copy of the state and returns a message
// or an empty string; on a message the copy is dropped, so a change may fail halfway without harm.
template <class Change>
std::string LevelEditor::edit(Change change) {
    State next = state_;
    if (std::string problem = change(next); !problem.empty()) return problem;
    clampSelection(next);
    // An edit that changes nothing leaves no step to undo.
    if (next.level == state_.level) {
        // The selection is still taken over, and the redo steps survive because the level is the
        // same.
        state_.selected = next.selected;
        return {};
    }
    // The old state must be filed before state_ is overwritten. Redo steps are dropped because
    // they continue from a level that has now been left.
    undo_.push_back(std::move(state_));
    state_ = std::move(next);
    redo_.clear();
    ++revision_;
    return {};
}

// Swaps one whole state: the current one goes to redo_ before the last one filed replaces it.
// Returns false and changes nothing when there is no step.
bool LevelEditor::undo() {
    if (undo_.empty()) return false;
    redo_.push_back(std::move(state_));
    state_ = std::move(undo_.back());
    undo_.pop_back();
    // Counts up on undo and redo as well, so a revision number is not reused when an earlier level
    // comes back.
    ++revision_;
    return true;
}

// The mirror of undo. It must not go through edit, which would clear the remaining redo steps.
bool LevelEditor::redo() {
    if (redo_.empty()) return false;
    undo_.push_back(std::move(state_));
    state_ = std::move(redo_.back());
    redo_.pop_back();
    ++revision_;
    return true;
}

std::string LevelEditor::insertPieces(size_t at, std::vector<PieceDef> pieces) {
    return edit([&](State& s) -> std::string {
        auto& list = s.level.pieces;
        // at == list.size() is allowed and appends.
        if (at > list.size()) return "cannot insert at " + std::to_string(at) + " (the level has " +
                                     std::to_string(list.size()) + " pieces)";
        // Also protects the selection below, where size() - 1 would wrap for an empty insert.
        if (pieces.empty()) return "nothing to insert";
        // All or nothing: if the whole batch does not fit, no piece of it is inserted.
        if (list.size() + pieces.size() > kMaxLevelPieces)
            return "a level has at most " + std::to_string(kMaxLevelPieces) + " pieces";
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), pieces.begin(), pieces.end());
        // Selects the last inserted piece: three pieces inserted at 2 select 4.
        s.selected = static_cast<int>(at + pieces.size() - 1);
        return {};
    });
}

std::string LevelEditor::deletePiece(size_t at) {
    return edit([&](State& s) -> std::string {
        auto& list = s.level.pieces;
        if (at >= list.size()) return pieceIndexProblem(at, list.size());
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        // Selects the piece that moved into the gap, or the new last one if the end was deleted.
        // Deleting 3 of 4 pieces' indexes 0 to 3 selects 2, deleting 1 keeps 1, and deleting the
        // sole piece gives -1.
        s.selected = static_cast<int>(at) - (at == list.size() ? 1 : 0);
        return {};
    });
}

// `to` is the index the piece has afterwards, counted with the piece already taken out: moving 0
// to 2 in A B C D gives B C A D. Equal indexes leave the level as it is, and edit then files no
// undo step.
std::string LevelEditor::movePiece(size_t from, size_t to) {
    return edit([&](State& s) -> std::string {
        auto& list = s.level.pieces;
        if (from >= list.size()) return pieceIndexProblem(from, list.size());
        if (to >= list.size()) return pieceIndexProblem(to, list.size());
        PieceDef moved = std::move(list[from]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
        s.selected = static_cast<int>(to);
        return {};
    });
}

// Tests the index itself because pieces[at] is read before the insert gets to run. The copy lands
// right behind its original.
std::string LevelEditor::duplicatePiece(size_t at) {
    if (at >= level().pieces.size()) return pieceIndexProblem(at, level().pieces.size());
    return insertPiece(at + 1, level().pieces[at]);
}

// No value means unset, which only speed and lane support; for them it clears the piece's own
// setting.
std::string LevelEditor::setPieceField(size_t piece, std::string_view field, std::optional<double> value) {
    return edit([&](State& s) -> std::string {
        auto& list = s.level.pieces;
        if (piece >= list.size()) return pieceIndexProblem(piece, list.size());
        PieceDef& p = list[piece];
        if (field == "speed" || field == "lane") {
            std::optional<float>& target = field == "speed" ? p.speed : p.lane;
            if (!value) {
                target.reset();
                return {};
            }
            if (std::string bad = badNumber(*value); !bad.empty()) return std::string(field) + ": " + bad;
            // Only speed must be above 0; lane may be zero or negative.
            if (field == "speed" && !(*value > 0)) return "speed: expected a number above 0";
            target = static_cast<float>(*value);
            return {};
        }
        // The slots point into the piece inside the copied state, so setSlot writes there. If it
        // refuses, edit drops the copy, along with any camera that building the slots added to a
        // gap.
        auto slots = shapeSlots(p);
        if (!value) return std::string(field) + ": only speed and lane can be left unset";
        return setSlot(slots, field, *value, names(slots, ", speed, lane"));
    });
}

// Appends at the end of the piece's list whatever the position is, so a checkpoint added nearer
// the start than an earlier one is reported by checkLevel. The numbers of the shape itself are not
// tested here.
std::string LevelEditor::addProp(size_t piece, PropDef prop) {
    return edit([&](State& s) -> std::string {
        auto& list = s.level.pieces;
        if (piece >= list.size()) return pieceIndexProblem(piece, list.size());
        if (list[piece].props.size() >= kMaxPropsPerPiece)
            return "a piece holds at most " + std::to_string(kMaxPropsPerPiece) + " props";
        if (std::string bad = badNumber(prop.at); !bad.empty()) return "at: " + bad;
        if (std::string bad = badNumber(prop.offset); !bad.empty()) return "offset: " + bad;
        list[piece].props.push_back(std::move(prop));
        s.selected = static_cast<int>(piece);
        return {};
    });
}

// Later props move down by one, so a prop index held by a caller may mean another prop afterwards.
// The selected piece stays the same.
std::string LevelEditor::deleteProp(size_t piece, size_t prop) {
    return edit([&](State& s) -> std::string {
        auto& list = s.level.pieces;
        if (piece >= list.size()) return pieceIndexProblem(piece, list.size());
        auto& props = list[piece].props;
        if (prop >= props.size()) return "piece " + std::to_string(piece) + " has no prop " + std::to_string(prop);
        props.erase(props.begin() + static_cast<std::ptrdiff_t>(prop));
        return {};
    });
}

// Unlike piece fields, prop fields cannot be unset, so a value is required. It may still put the
// prop off the road, which checkProp then reports.
std::string LevelEditor::setPropField(size_t piece, size_t prop, std::string_view field, double value) {
    return edit([&](State& s) -> std::string {
        auto& list = s.level.pieces;
        if (piece >= list.size()) return pieceIndexProblem(piece, list.size());
        auto& props = list[piece].props;
        if (prop >= props.size()) return "piece " + std::to_string(piece) + " has no prop " + std::to_string(prop);
        auto slots = propSlots(props[prop]);
        return setSlot(slots, field, value, names(slots));
    });
}

std::string LevelEditor::setName(std::string name) {
    return edit([&](State& s) -> std::string {
        if (std::string problem = levelNameProblem(name); !problem.empty()) return "name: " + problem;
        s.level.name = std::move(name);
        return {};
    });
}

std::string LevelEditor::setKind(LevelKind kind) {
    return edit([&](State& s) -> std::string {
        s.level.kind = kind;
        return {};
    });
}

// Valid cars are 0 to carCount_ - 1; with a roster of 4, car 3 passes and 4 is refused.
std::string LevelEditor::setCar(int car) {
    return edit([&](State& s) -> std::string {
        if (car < 0 || car >= carCount_)
            return "car: expected a car of the roster, 0 to " + std::to_string(carCount_ - 1);
        s.level.car = car;
        return {};
    });
}

// The name must equal one from levelSkyNames exactly; the list of choices is built only for the
// message.
std::string LevelEditor::setSky(std::string sky) {
    return edit([&](State& s) -> std::string {
        const auto& skies = levelSkyNames();
        if (std::find(skies.begin(), skies.end(), sky) == skies.end()) {
            std::string list;
            for (const std::string& k : skies) list += (list.empty() ? "" : ", ") + k;
            return "sky: expected one of: " + list;
        }
        s.level.sky = std::move(sky);
        return {};
    });
}

std::string LevelEditor::setLevelField(std::string_view field, double value) {
    return edit([&](State& s) -> std::string {
        // Needed before the range tests below: NaN makes both halves of a test like value < 8 ||
        // value > 45 false and would slip through.
        if (std::string bad = badNumber(value); !bad.empty()) return std::string(field) + ": " + bad;
        UserLevel& l = s.level;
        if (field == "levelTime") {
            // Wider than what a timed level needs: 0 or 5 is accepted here, but checkWhole reports
            // a timed level below 10.
            if (value < 0 || value > 600) return "levelTime: expected seconds from 0 (none) to 600";
            l.levelTime = static_cast<float>(value);
        } else if (field == "spawnAt") {
            // No range here, because the valid one depends on the first straight and changes with
            // it; checkJoins tests it.
            l.spawnAt = static_cast<float>(value);
        } else if (field == "spawnOffset") {
            l.spawnOffset = static_cast<float>(value);
        } else if (field == "cruiseSpeed") {
            if (value < 8 || value > 45) return "cruiseSpeed: expected m/s from 8 to 45";
            l.cruiseSpeed = static_cast<float>(value);
        } else if (field == "cornerGrip") {
            if (value < 1 || value > 12) return "cornerGrip: expected m/s² from 1 to 12";
            l.cornerGrip = static_cast<float>(value);
        } else {
            return "unknown field '" + std::string(field) +
                   "'; expected one of: levelTime, spawnAt, spawnOffset, cruiseSpeed, cornerGrip";
        }
        return {};
    });
}

// nullopt removes the author's run. Either way it is an ordinary edit that undo can take back.
std::string LevelEditor::setAuthor(std::optional<AuthorRun> author) {
    return edit([&](State& s) -> std::string {
        s.level.author = std::move(author);
        return {};
    });
}

// Swaps the whole level as a single undo step. The old selection index is kept and edit clamps it
// to the new list; saved_ is not touched.
std::string LevelEditor::replaceLevel(UserLevel level) {
    return edit([&](State& s) -> std::string {
        s.level = std::move(level);
        return {};
    });
}

}  // namespace game
