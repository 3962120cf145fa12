#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/user_level.hpp"

// The editing model of the level editor: a level, the selected piece, and every edit made
// to them with its undo and redo. Each edit either changes the level and can be undone,
// or is refused with a reason and changes nothing. The screen, the automation commands and
// the tests all edit through it.
namespace game {

// The piece and prop types a palette offers, as the level files spell them.
const std::vector<std::string>& palettePieceTypes();
const std::vector<std::string>& palettePropTypes();
// A piece or prop of that type with its usual numbers; empty for an unknown type.
std::optional<PieceDef> makePiece(std::string_view type);
std::optional<PropDef> makeProp(std::string_view type, float at);
// A jump in one go: a jump ramp, its gap and a deck to land on.
std::vector<PieceDef> makeJump();

// A number of a piece or a prop that the editor's fields show and change.
struct EditField {
    std::string name;  // as in the level file ("length", "camera.side", "speed")
    double value = 0;
    double step = 1;   // what one press of a field's - or + changes it by
    bool optional = false;  // a piece's speed and lane: unset means the route's own choice
    bool set = true;        // for optional fields, whether it has a value
};
std::vector<EditField> pieceFields(const PieceDef& piece);
// A field's number as the editor shows it: "14", "0.5", "-2.25".
std::string fieldText(double value);
std::vector<EditField> propFields(const PropDef& prop);

class LevelEditor {
public:
    explicit LevelEditor(UserLevel level = starterLevel(), int carCount = 1);

    const UserLevel& level() const { return state_.level; }
    // The selected piece, -1 for none.
    int selected() const { return state_.selected; }
    // Selecting is not an edit: it is never undone on its own.
    void select(int piece);

    // ---- edits: empty when done, else why it was refused (and nothing changed)
    std::string insertPieces(size_t at, std::vector<PieceDef> pieces);
    std::string insertPiece(size_t at, PieceDef piece) { return insertPieces(at, {std::move(piece)}); }
    std::string deletePiece(size_t at);
    std::string movePiece(size_t from, size_t to);
    std::string duplicatePiece(size_t at);
    // A number of a piece; `value` empty clears an optional one (speed, lane).
    std::string setPieceField(size_t piece, std::string_view field, std::optional<double> value);
    std::string addProp(size_t piece, PropDef prop);
    std::string deleteProp(size_t piece, size_t prop);
    std::string setPropField(size_t piece, size_t prop, std::string_view field, double value);
    std::string setName(std::string name);
    std::string setKind(LevelKind kind);
    std::string setCar(int car);
    std::string setSky(std::string sky);
    // levelTime, spawnAt, spawnOffset, cruiseSpeed, cornerGrip.
    std::string setLevelField(std::string_view field, double value);
    std::string setAuthor(std::optional<AuthorRun> author);
    // The whole level at once (a file loaded again), as one edit.
    std::string replaceLevel(UserLevel level);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    size_t undoDepth() const { return undo_.size(); }
    size_t redoDepth() const { return redo_.size(); }
    bool undo();
    bool redo();
    // Goes up by one with every change of the level (an edit, an undo, a redo).
    uint64_t revision() const { return revision_; }
    // Whether the level differs from the one last marked saved.
    bool dirty() const { return state_.level != saved_; }
    void markSaved() { saved_ = state_.level; }

private:
    struct State {
        UserLevel level;
        int selected = -1;
    };
    template <class Change>
    std::string edit(Change change);
    void clampSelection(State& s) const;

    int carCount_;
    State state_;
    UserLevel saved_;
    std::vector<State> undo_, redo_;
    uint64_t revision_ = 0;
};

}  // namespace game
