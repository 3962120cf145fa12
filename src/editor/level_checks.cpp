#include "editor/level_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

namespace game {
namespace {

template <class T>
const T* as(const PieceDef& p) {
    return std::get_if<T>(&p.shape);
}

bool flat(const PieceDef& p) { return as<StraightDef>(p) || as<DeckDef>(p) || as<FinishDef>(p); }

bool arenaOnly(const PropShape& shape) {
    return std::holds_alternative<BoxDef>(shape) || std::holds_alternative<StarDef>(shape) ||
           std::holds_alternative<MovePathDef>(shape);
}

std::string pieceField(size_t i) { return "pieces[" + std::to_string(i) + "]"; }

std::string num(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

}  // namespace

const char* checkKindName(CheckKind kind) {
    switch (kind) {
        case CheckKind::NoFinish: return "noFinish";
        case CheckKind::PiecesDoNotJoin: return "piecesDoNotJoin";
        case CheckKind::PropOffTrack: return "propOffTrack";
        case CheckKind::CheckpointsOutOfOrder: return "checkpointsOutOfOrder";
        case CheckKind::NoLevelTime: return "noLevelTime";
        case CheckKind::BadValue: return "badValue";
    }
    return "?";
}

std::vector<LevelCheck> checkLevel(const UserLevel& level) {
    std::vector<LevelCheck> out;
    const auto& pieces = level.pieces;
    auto add = [&](CheckKind kind, int piece, int prop, std::string field, std::string message) {
        out.push_back({kind, piece, prop, std::move(field), std::move(message)});
    };

    if (level.kind == LevelKind::Timed && !(level.levelTime >= 10 && level.levelTime <= 600))
        add(CheckKind::NoLevelTime, -1, -1, "levelTime", "a timed level needs its time: 10 to 600 seconds");
    bool finish = false;
    for (const PieceDef& p : pieces) finish = finish || as<FinishDef>(p);
    if (!finish)
        add(CheckKind::NoFinish, pieces.empty() ? -1 : static_cast<int>(pieces.size()) - 1, -1, "pieces",
            "the level has no finish: end it with a finish piece");

    float along = 0;  // metres from the start to the piece's start
    float lastCheckpoint = -1;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const PieceDef& p = pieces[i];
        const int pi = static_cast<int>(i);
        const bool last = i + 1 == pieces.size();
        std::string sub;
        if (std::string problem = validatePiece(p, sub, false); !problem.empty())
            add(CheckKind::BadValue, pi, -1, pieceField(i) + "." + sub, sub + ": " + problem);

        // How the pieces join.
        if (i == 0) {
            const auto* s = as<StraightDef>(p);
            if (!s || s->length < 20)
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i),
                    "the level starts with a straight of at least 20 m");
            else if (!(level.spawnAt >= 2 && level.spawnAt <= s->length - 10))
                add(CheckKind::BadValue, pi, -1, "spawnAt",
                    "the car starts 2 to " + num(s->length - 10) + " m along the first straight");
        }
        if (as<FinishDef>(p) && !last)
            add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "nothing may follow the finish");
        if (const auto* ramp = as<RampDef>(p); ramp && ramp->jump) {
            if (i == 0 || (!as<StraightDef>(pieces[i - 1]) && !as<DeckDef>(pieces[i - 1])))
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "a jump ramp needs a straight or a deck before it");
            if (last || !as<GapDef>(pieces[i + 1]))
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "a jump ramp must be followed by a gap");
        }
        if (const auto* gap = as<GapDef>(p)) {
            const auto* ramp = i > 0 ? as<RampDef>(pieces[i - 1]) : nullptr;
            const auto* deck = !last ? as<DeckDef>(pieces[i + 1]) : nullptr;
            if (!ramp || !ramp->jump)
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "a gap must come right after a jump ramp");
            if (!deck)
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "a gap must be followed by a deck to land on");
            if (ramp && ramp->jump && deck) {
                const JumpWindow w = jumpWindow(*ramp, *gap, deck->length);
                if (!(w.minSpeed <= 40))
                    add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i),
                        "the jump needs more than 40 m/s: shorten the gap or steepen the ramp");
                else if (w.maxSpeed < w.minSpeed + 3)
                    add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i),
                        "the deck after the gap is too short for a safe landing");
            }
        }

        // Props on the road.
        const float length = pieceLength(p);
        for (size_t j = 0; j < p.props.size(); ++j) {
            const PropDef& prop = p.props[j];
            const int pj = static_cast<int>(j);
            const std::string field = pieceField(i) + ".props[" + std::to_string(j) + "]";
            const std::string what = propTypeName(prop.shape);
            if (!flat(p)) {
                add(CheckKind::PropOffTrack, pi, pj, field,
                    what + " on a " + pieceTypeName(p.shape) + ": props stand on straights, decks and the finish");
                continue;
            }
            if (!(prop.at >= 0 && prop.at <= length)) {
                add(CheckKind::PropOffTrack, pi, pj, field + ".at",
                    what + " at " + num(prop.at) + " m: off the piece, which is " + num(length) + " m long");
                continue;
            }
            if (!(std::fabs(prop.offset) <= p.width / 2)) {
                add(CheckKind::PropOffTrack, pi, pj, field + ".offset",
                    what + " " + num(prop.offset) + " m off the centre: off the road, which is " + num(p.width) +
                        " m wide");
                continue;
            }
            if (level.kind == LevelKind::Timed && arenaOnly(prop.shape)) {
                add(CheckKind::BadValue, pi, pj, field + ".type", "a timed level has no " + what + " (arena levels only)");
                continue;
            }
            std::string psub;
            PieceDef alone = p;
            alone.props = {prop};
            if (std::string problem = validatePiece(alone, psub, true); !problem.empty()) {
                const std::string inner = psub.substr(psub.find(']') + 1);  // "props[0].speed" -> ".speed"
                add(CheckKind::BadValue, pi, pj, field + inner, what + inner + ": " + problem);
                continue;
            }
            if (std::holds_alternative<CheckPointDef>(prop.shape)) {
                const float at = along + prop.at;
                if (at <= lastCheckpoint)
                    add(CheckKind::CheckpointsOutOfOrder, pi, pj, field + ".at",
                        "this checkpoint comes before the one listed ahead of it: list checkpoints in the order the car "
                        "meets them");
                lastCheckpoint = std::max(lastCheckpoint, at);
            }
        }
        if (std::isfinite(length)) along += length;
    }
    return out;
}

std::string firstProblem(const UserLevel& level, std::string& field) {
    const auto checks = checkLevel(level);
    if (!checks.empty()) {
        field = checks.front().field;
        return checks.front().message;
    }
    // Whatever the checks above do not name, the game's own rules of a track still must hold.
    std::string problem = validatePieces(level.pieces, field);
    return problem;
}

}  // namespace game
