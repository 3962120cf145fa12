// The editing model: every edit undone gives the level back as it was, redone gives the
// edited one, and a refused edit changes nothing.
#include "editor/level_edits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using game::LevelEditor;

// A level with a bit of everything: a jump, a turn, props on flat road, a finish.
game::UserLevel sample() {
    // Edit cases rely on these indices: 0 straight, 1 ramp, 2 gap, 3 deck, 4 turn, 5 finish. Piece
    // 0 carries the star as prop 0 and the checkpoint as prop 1.
    game::UserLevel l = game::starterLevel();
    const auto jump = game::makeJump();
    l.pieces.insert(l.pieces.begin() + 1, jump.begin(), jump.end());
    game::PieceDef turn = *game::makePiece("turn");
    l.pieces.insert(l.pieces.end() - 1, turn);
    l.pieces[0].props.push_back(*game::makeProp("star", 30));
    l.pieces[0].props.push_back(*game::makeProp("checkPoint", 40));
    return l;
}

// A single edit to put through undo and redo. The function returns the editor's answer: an empty
// string when the edit is taken, the reason when it is refused.
struct EditCase {
    const char* name;
    std::function<std::string(LevelEditor&)> edit;
    // Changes the sample level first, for edits that need something it lacks.
    std::function<void(game::UserLevel&)> prepare = nullptr;
};

class EachEdit : public testing::TestWithParam<EditCase> {};

TEST_P(EachEdit, UndoGivesTheLevelBeforeAndRedoTheLevelAfter) {
    game::UserLevel start = sample();
    // Runs on the plain level before the editor exists, so it adds no undo step. LaneCleared needs
    // it because clearing a lane that was never set would change nothing, and PropParameter
    // because its rotor has to be there as prop 2.
    if (GetParam().prepare) GetParam().prepare(start);
    LevelEditor editor(start, 6);
    // Selecting is not an edit: the undo depth is still expected to be 1 after this call and one
    // edit. It is done before the snapshot so that undo has a chosen selection to bring back.
    editor.select(2);
    // These are copies, since the editor's own level changes with the edit, the undo and the redo
    // that follow.
    const game::UserLevel before = editor.level();
    const int selectedBefore = editor.selected();
    ASSERT_EQ(GetParam().edit(editor), "") << "the edit is refused";
    const game::UserLevel after = editor.level();
    EXPECT_NE(after, before) << "the edit changed nothing";
    // One call is one step however much it changes: InsertJump puts in three pieces and must still
    // be undone by a single undo.
    EXPECT_EQ(editor.undoDepth(), 1u);

    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.level(), before);
    EXPECT_EQ(editor.selected(), selectedBefore) << "the selection comes back with the level";
    // The only step has been taken back, so the history is empty again; the redo below must then
    // use up the only undone step in the same way.
    EXPECT_FALSE(editor.canUndo());
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(editor.level(), after);
    EXPECT_FALSE(editor.canRedo());
}

using game::LevelKind;
// The last argument turns each case's name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    LevelEditor, EachEdit,
    testing::Values(
        EditCase{"InsertStraight", [](LevelEditor& e) { return e.insertPiece(1, *game::makePiece("straight")); }},
        EditCase{"InsertAtTheEnd", [](LevelEditor& e) { return e.insertPiece(e.level().pieces.size(), *game::makePiece("deck")); }},
        EditCase{"InsertJump", [](LevelEditor& e) { return e.insertPieces(1, game::makeJump()); }},
        EditCase{"DeleteFirst", [](LevelEditor& e) { return e.deletePiece(0); }},
        EditCase{"DeleteLast", [](LevelEditor& e) { return e.deletePiece(e.level().pieces.size() - 1); }},
        EditCase{"MoveForward", [](LevelEditor& e) { return e.movePiece(1, 4); }},
        EditCase{"MoveBack", [](LevelEditor& e) { return e.movePiece(4, 0); }},
        EditCase{"Duplicate", [](LevelEditor& e) { return e.duplicatePiece(0); }},
        EditCase{"Length", [](LevelEditor& e) { return e.setPieceField(0, "length", 75.5); }},
        EditCase{"Rise", [](LevelEditor& e) { return e.setPieceField(1, "rise", 4); }},
        EditCase{"JumpOff", [](LevelEditor& e) { return e.setPieceField(1, "jump", 0); }},
        EditCase{"GapCamera", [](LevelEditor& e) { return e.setPieceField(2, "camera.side", -20); }},
        EditCase{"Angle", [](LevelEditor& e) { return e.setPieceField(4, "angle", -70); }},
        EditCase{"Radius", [](LevelEditor& e) { return e.setPieceField(4, "radius", 55); }},
        EditCase{"Width", [](LevelEditor& e) { return e.setPieceField(3, "width", 16); }},
        EditCase{"FinishKind", [](LevelEditor& e) { return e.setPieceField(5, "kind", 1); }},
        EditCase{"Speed", [](LevelEditor& e) { return e.setPieceField(0, "speed", 18); }},
        EditCase{"Lane", [](LevelEditor& e) { return e.setPieceField(0, "lane", 2); }},
        EditCase{"LaneCleared", [](LevelEditor& e) { return e.setPieceField(0, "lane", std::nullopt); },
                 [](game::UserLevel& l) { l.pieces[0].lane = 2; }},
        EditCase{"AddProp", [](LevelEditor& e) { return e.addProp(3, *game::makeProp("hammer", 20)); }},
        EditCase{"DeleteProp", [](LevelEditor& e) { return e.deleteProp(0, 0); }},
        EditCase{"PropAt", [](LevelEditor& e) { return e.setPropField(0, 1, "at", 45); }},
        EditCase{"PropOffset", [](LevelEditor& e) { return e.setPropField(0, 0, "offset", -3); }},
        EditCase{"PropParameter", [](LevelEditor& e) { return e.setPropField(0, 2, "radius", 5.5); },
                 [](game::UserLevel& l) { l.pieces[0].props.push_back(*game::makeProp("rotor", 20)); }},
        EditCase{"Name", [](LevelEditor& e) { return e.setName("Loop the Loop"); }},
        EditCase{"Kind", [](LevelEditor& e) { return e.setKind(LevelKind::Timed); }},
        EditCase{"Car", [](LevelEditor& e) { return e.setCar(3); }},
        EditCase{"Sky", [](LevelEditor& e) { return e.setSky("Night"); }},
        EditCase{"LevelTime", [](LevelEditor& e) { return e.setLevelField("levelTime", 45); }},
        EditCase{"SpawnAt", [](LevelEditor& e) { return e.setLevelField("spawnAt", 12); }},
        EditCase{"Author", [](LevelEditor& e) {
                     // Time and medals are given together, with the medals worked out from the
                     // same 20, and go in through one setAuthor call, so the author run is undone
                     // as one step like the other edits.
                     game::AuthorRun a;
                     a.time = 20;
                     a.medals = game::standInMedalTimes(20);
                     return e.setAuthor(a);
                 }},
        EditCase{"ReplaceLevel", [](LevelEditor& e) { return e.replaceLevel(game::starterLevel()); }}),
    [](const testing::TestParamInfo<EditCase>& c) { return c.param.name; });

TEST(LevelEditor, ARefusedEditSaysWhyAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<std::string(LevelEditor&)> edit;
        // A fragment of the expected reason, not the whole message, so the wording around it can
        // change without breaking the case.
        const char* says;
    };
    // The fragments tell the rules apart: NaN and infinity are refused as not finite, 1e9 as
    // outside the range, and 0 as not above 0. Clearing with nullopt is refused for a length,
    // although LaneCleared shows that a lane accepts it.
    const Case cases[] = {
        {"insert past the end", [](LevelEditor& e) { return e.insertPiece(99, *game::makePiece("deck")); }, "cannot insert"},
        {"delete a missing piece", [](LevelEditor& e) { return e.deletePiece(99); }, "no piece 99"},
        {"move to nowhere", [](LevelEditor& e) { return e.movePiece(0, 99); }, "no piece 99"},
        {"an unknown field", [](LevelEditor& e) { return e.setPieceField(0, "colour", 3); }, "unknown field 'colour'"},
        {"a field of another type", [](LevelEditor& e) { return e.setPieceField(0, "angle", 3); }, "unknown field 'angle'"},
        {"not a number", [](LevelEditor& e) { return e.setPieceField(0, "length", std::nan("")); }, "finite"},
        {"infinity", [](LevelEditor& e) { return e.setPieceField(0, "length", INFINITY); }, "finite"},
        {"a huge number", [](LevelEditor& e) { return e.setPieceField(0, "length", 1e9); }, "between"},
        {"a length of nothing", [](LevelEditor& e) { return e.setPieceField(0, "length", 0); }, "above 0"},
        {"clearing a length", [](LevelEditor& e) { return e.setPieceField(0, "length", std::nullopt); }, "only speed"},
        {"a missing prop", [](LevelEditor& e) { return e.setPropField(0, 9, "at", 3); }, "no prop 9"},
        {"half a rock", [](LevelEditor& e) { return e.setPropField(0, 0, "rocks", 2.5); }, "whole number"},
        {"an empty name", [](LevelEditor& e) { return e.setName(""); }, "name"},
        {"a name with a control character", [](LevelEditor& e) { return e.setName("a\nb"); }, "control"},
        {"a car not in the roster", [](LevelEditor& e) { return e.setCar(6); }, "car"},
        {"an unknown sky", [](LevelEditor& e) { return e.setSky("Mars"); }, "sky"},
        {"a level time too long", [](LevelEditor& e) { return e.setLevelField("levelTime", 601); }, "levelTime"},
        {"an unknown level field", [](LevelEditor& e) { return e.setLevelField("gravity", 3); }, "unknown field"},
    };
    for (const Case& c : cases) {
        // Each case gets its own level and editor, so an edit taken by mistake cannot affect the
        // cases after it.
        game::UserLevel start = sample();
        // Replaces the star with a prop that has a rocks field, so that 2.5 is refused for not
        // being whole and not as an unknown field. The piece still has two props, which leaves
        // prop 9 missing.
        start.pieces[0].props[0] = *game::makeProp("movethepath", 20);
        LevelEditor editor(start, 6);
        const game::UserLevel before = editor.level();
        const size_t depth = editor.undoDepth();
        const std::string said = c.edit(editor);
        // An edit that was wrongly accepted returns an empty string, in which no fragment can be
        // found, so it fails here too.
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(editor.level(), before) << c.name;
        EXPECT_EQ(editor.undoDepth(), depth) << c.name << ": a refused edit leaves no step to undo";
    }
}

TEST(LevelEditor, UndoHasNoLimitAndANewEditDropsWhatWasUndone) {
    LevelEditor editor(game::starterLevel(), 6);
    // seen[i] is the level after i edits, with the untouched starter at 0, which makes 301 entries
    // after the loop.
    std::vector<game::UserLevel> seen = {editor.level()};
    for (int i = 0; i < 300; ++i) {
        // The starter's straight is 60 long, so the lengths run from 61 to 360. Each differs from
        // the one before, which matters because an edit that changes nothing would leave no step
        // and the count of undos would no longer fit.
        ASSERT_EQ(editor.setPieceField(0, "length", 60 + i + 1), "");
        seen.push_back(editor.level());
    }
    // The editor stands at seen[300], so the first undo must give seen[299] and the last one
    // seen[0]. The undo after the loop has nothing left and returns false.
    for (int i = 299; i >= 0; --i) {
        ASSERT_TRUE(editor.undo());
        ASSERT_EQ(editor.level(), seen[size_t(i)]) << "step " << i;
    }
    EXPECT_FALSE(editor.undo());
    // Redoing one of the 300 undone steps leaves 299 that could still be redone, so there is
    // something for the insert to drop.
    ASSERT_TRUE(editor.redo());
    ASSERT_EQ(editor.insertPiece(1, *game::makePiece("deck")), "");
    EXPECT_FALSE(editor.canRedo()) << "a new edit replaces the steps that were undone";
}

TEST(LevelEditor, AnEditThatChangesNothingLeavesNoStep) {
    LevelEditor editor(game::starterLevel(), 6);
    // The piece is already 60 long. Setting the same value is accepted, with an empty answer, but
    // counts neither as a step nor as an unsaved change.
    ASSERT_EQ(editor.setPieceField(0, "length", 60), "");
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.dirty());
    ASSERT_EQ(editor.setPieceField(0, "length", 61), "");
    EXPECT_TRUE(editor.dirty());
    // Saving clears the dirty mark without taking the edit back; the length stays 61.
    editor.markSaved();
    EXPECT_FALSE(editor.dirty());
}

TEST(Palette, OffersEveryPieceAndPropTypeOfTheLevelFiles) {
    for (const std::string& type : game::palettePieceTypes()) {
        auto piece = game::makePiece(type);
        ASSERT_TRUE(piece) << type;
        EXPECT_EQ(game::pieceTypeName(piece->shape), type);
    }
    // Each type in the variant needs its palette entry: a new alternative in PieceShape without
    // one makes the sizes differ here. The loop above checks that a name gives a piece which
    // reports that same name.
    EXPECT_EQ(game::palettePieceTypes().size(), std::variant_size_v<game::PieceShape>);
    for (const std::string& type : game::palettePropTypes()) {
        auto prop = game::makeProp(type, 3);
        ASSERT_TRUE(prop) << type;
        EXPECT_EQ(game::propTypeName(prop->shape), type);
    }
    EXPECT_EQ(game::palettePropTypes().size(), std::variant_size_v<game::PropShape>);
    // An unknown name gives an empty result, so code that dereferences the result directly must
    // pass a name known to exist.
    EXPECT_FALSE(game::makePiece("loop"));
    EXPECT_FALSE(game::makeProp("cow", 1));
}

}  // namespace
