#pragma once
#include <string>
#include <vector>

#include "editor/user_level.hpp"

// What stands between a level being edited and a level that can be played, each problem
// tied to the piece (and prop) it concerns so the editor can show it there.
namespace game {

enum class CheckKind {
    NoFinish,               // the level has no finish piece
    PiecesDoNotJoin,        // a piece cannot follow the one before it (a gap with no ramp, ...)
    PropOffTrack,           // a prop off its piece's road, or on a piece props cannot stand on
    CheckpointsOutOfOrder,  // a checkpoint listed before one it comes after along the road
    NoLevelTime,            // a timed level without its time
    BadValue,               // a number out of its range (a length, a radius, ...)
};

struct LevelCheck {
    CheckKind kind;
    int piece = -1;  // -1: the level as a whole
    int prop = -1;   // -1: the piece as a whole
    std::string field;    // as in the level file ("pieces[2].props[0].at", "levelTime")
    std::string message;  // for a person
};

// "noFinish", "piecesDoNotJoin", ... as the automation interface reports them.
const char* checkKindName(CheckKind kind);

// Every problem found, in the order of the pieces (level-wide ones first). Empty: the
// level can be laid out and driven.
std::vector<LevelCheck> checkLevel(const UserLevel& level);

// The first problem in the words of a file error (field and message), or empty.
std::string firstProblem(const UserLevel& level, std::string& field);

}  // namespace game
