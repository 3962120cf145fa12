// The checks find each kind of broken level and say which piece it is about.
#include "editor/level_checks.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "editor/level_edits.hpp"

namespace {

using game::CheckKind;

// A level that passes every check: start, jump, turn, checkpoints in order, finish.
game::UserLevel good() {
    // The cases below address pieces by index, so this order must hold: 0 the starter's straight,
    // 1 ramp, 2 gap, 3 deck, 4 turn, 5 straight, 6 finish. Inserting at end() - 1 keeps the finish
    // last.
    game::UserLevel l = game::starterLevel();
    auto jump = game::makeJump();
    l.pieces.insert(l.pieces.begin() + 1, jump.begin(), jump.end());
    l.pieces.insert(l.pieces.end() - 1, *game::makePiece("turn"));
    l.pieces.insert(l.pieces.end() - 1, *game::makePiece("straight"));
    l.pieces[0].props.push_back(*game::makeProp("checkPoint", 30));
    l.pieces[3].props.push_back(*game::makeProp("checkPoint", 20));
    l.pieces[5].props.push_back(*game::makeProp("hammer", 20));
    return l;
}

// One way to damage good() and the check that must come of it. The piece index counts in the
// damaged level: erasing the ramp at 1 moves the gap from 2 to 1, so GapWithoutRamp expects 1. A
// piece of -1 means the level as a whole, a prop of -1 a check about the piece itself.
struct Broken {
    const char* name;
    std::function<void(game::UserLevel&)> breakIt;
    CheckKind kind;
    int piece;
    int prop = -1;
};

class EachBrokenLevel : public testing::TestWithParam<Broken> {};

TEST_P(EachBrokenLevel, IsFoundAndShownAtItsPiece) {
    game::UserLevel level = good();
    // The undamaged level has to pass first, or a check found later could not be put down to
    // breakIt. The streamed message is evaluated only when the assertion fails, so front() is not
    // called on an empty list.
    ASSERT_TRUE(game::checkLevel(level).empty()) << game::checkLevel(level).front().message;
    GetParam().breakIt(level);
    const auto checks = game::checkLevel(level);
    // One matching check is enough, because a single change can upset several rules: a deck cut to
    // 10 also leaves its checkpoint, placed at 20, beyond its end.
    bool found = false;
    for (const game::LevelCheck& c : checks)
        if (c.kind == GetParam().kind && c.piece == GetParam().piece && c.prop == GetParam().prop) found = true;
    std::string all;
    for (const game::LevelCheck& c : checks)
        all += std::string(game::checkKindName(c.kind)) + " @" + std::to_string(c.piece) + "/" + std::to_string(c.prop) +
               ": " + c.message + "\n";
    EXPECT_TRUE(found) << all;
    std::string field;
    // An empty string from firstProblem means the level can be played; otherwise it also fills in
    // field.
    EXPECT_NE(game::firstProblem(level, field), "") << "a level a check finds broken is never played";
    EXPECT_FALSE(field.empty());
}

INSTANTIATE_TEST_SUITE_P(
    LevelChecks, EachBrokenLevel,
    testing::Values(
        Broken{"NoFinish", [](game::UserLevel& l) { l.pieces.pop_back(); }, CheckKind::NoFinish, 5},
        Broken{"FinishInTheMiddle", [](game::UserLevel& l) { l.pieces.insert(l.pieces.begin() + 4, *game::makePiece("finish")); },
               CheckKind::PiecesDoNotJoin, 4},
        Broken{"GapWithoutRamp", [](game::UserLevel& l) { l.pieces.erase(l.pieces.begin() + 1); }, CheckKind::PiecesDoNotJoin, 1},
        Broken{"JumpWithoutGap", [](game::UserLevel& l) { l.pieces.erase(l.pieces.begin() + 2); }, CheckKind::PiecesDoNotJoin, 1},
        Broken{"GapWithoutDeck", [](game::UserLevel& l) { l.pieces[3] = *game::makePiece("straight"); },
               CheckKind::PiecesDoNotJoin, 2},
        Broken{"GapTooWide",
               [](game::UserLevel& l) {
                   // Both ends of the jump change, and the check is expected at the gap, piece 2,
                   // not at the ramp. std::get throws if the piece at that index is of another
                   // type, so reordering good() breaks these cases.
                   std::get<game::RampDef>(l.pieces[1].shape).rise = 0.5f;
                   std::get<game::GapDef>(l.pieces[2].shape).length = 38;
               },
               CheckKind::PiecesDoNotJoin, 2},
        Broken{"DeckTooShortToLandOn", [](game::UserLevel& l) { std::get<game::DeckDef>(l.pieces[3].shape).length = 10; },
               CheckKind::PiecesDoNotJoin, 2},
        Broken{"NoStraightStart", [](game::UserLevel& l) { l.pieces[0].shape = game::TurnDef{}; }, CheckKind::PiecesDoNotJoin, 0},
        Broken{"PropPastItsPiece", [](game::UserLevel& l) { l.pieces[5].props[0].at = 400; }, CheckKind::PropOffTrack, 5, 0},
        Broken{"PropOffTheRoad", [](game::UserLevel& l) { l.pieces[5].props[0].offset = 9; }, CheckKind::PropOffTrack, 5, 0},
        Broken{"PropOnATurn", [](game::UserLevel& l) { l.pieces[4].props.push_back(*game::makeProp("star", 3)); },
               CheckKind::PropOffTrack, 4, 0},
        Broken{"CheckpointsSwapped",
               [](game::UserLevel& l) {
                   l.pieces[0].props.push_back(*game::makeProp("checkPoint", 50));
                   // Piece 0 now holds checkpoints at 30, 50 and 40. The third lies before the
                   // second, so prop 2 is the one reported.
                   l.pieces[0].props.push_back(*game::makeProp("checkPoint", 40));
               },
               CheckKind::CheckpointsOutOfOrder, 0, 2},
        Broken{"TimedWithoutTime", [](game::UserLevel& l) { l.kind = game::LevelKind::Timed; }, CheckKind::NoLevelTime, -1},
        Broken{"TimedWithAStar",
               [](game::UserLevel& l) {
                   l.kind = game::LevelKind::Timed;
                   // With a time set, the star is what remains wrong with a timed level. The
                   // hammer is prop 0 of this piece, so the star becomes prop 1.
                   l.levelTime = 60;
                   l.pieces[5].props.push_back(*game::makeProp("star", 3));
               },
               CheckKind::BadValue, 5, 1},
        Broken{"RadiusTooTight", [](game::UserLevel& l) { std::get<game::TurnDef>(l.pieces[4].shape).radius = 2; },
               CheckKind::BadValue, 4},
        Broken{"HazardTooFast", [](game::UserLevel& l) { std::get<game::HammerDef>(l.pieces[5].props[0].shape).speed = 500; },
               CheckKind::BadValue, 5, 0},
        Broken{"StartPastTheFirstPiece", [](game::UserLevel& l) { l.spawnAt = 59; }, CheckKind::BadValue, 0}),
    [](const testing::TestParamInfo<Broken>& c) { return c.param.name; });

// Ties the checks to the rules used for playing: a level without checks must also get no complaint
// from firstProblem or validatePieces.
TEST(LevelChecks, ALevelThatPassesThemIsOneTheGameCanLayOut) {
    std::string field;
    EXPECT_EQ(game::firstProblem(good(), field), "");
    EXPECT_EQ(game::validatePieces(good().pieces, field), "") << field;
}

}  // namespace
