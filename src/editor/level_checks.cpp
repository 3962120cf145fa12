/*
 * Walks a level once from its first piece to its last and collects what stops it being played, as
 * records that point at a piece, a prop and a field. checkLevel builds a LevelChecker and runs it:
 * level-wide rules come first, then for a piece its own numbers, its neighbours and its props. The
 * walk carries two running values, the distance covered and the furthest checkpoint, so pieces
 * must be visited in order. firstProblem reduces the list to its first entry and turns to
 * validatePieces when the list is empty.
 */
#include "editor/level_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <variant>

namespace game {
namespace {

// Null when the piece has another shape, so the result serves both as a test and as access. It
// points into p and must not outlive it.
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

// %g drops trailing zeros, so 40 prints as "40" and 2.5 as "2.5". It keeps six significant digits,
// which fits the buffer for any float.
std::string num(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// The checks of one level, gathered in the order a person reads the level: the level as a
// whole, then piece by piece how it joins the next and what stands on it.
class LevelChecker {
public:
    // Keeps references, not copies: the level must stay alive and unchanged until run returns.
    explicit LevelChecker(const UserLevel& level) : level_(level), pieces_(level.pieces) {}

    // Callable only on an expiring checker, because it moves out_ away and leaves along_ and
    // lastCheckpoint_ at their end values; a second run would start from those.
    std::vector<LevelCheck> run() && {
        checkWhole();
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const PieceDef& p = pieces_[i];
            std::string sub;
            // A bad number does not end the walk: the joins and props of the same piece are still
            // checked, so one piece can yield several entries.
            if (std::string problem = validatePiece(p, sub, false); !problem.empty())
                add(CheckKind::BadValue, static_cast<int>(i), -1, pieceField(i) + "." + sub, sub + ": " + problem);
            checkJoins(i);
            const float length = pieceLength(p);
            for (size_t j = 0; j < p.props.size(); ++j) checkProp(i, j, length);
            // Added after the props, because checkProp needs the distance to the start of this
            // piece. A NaN or infinite length is left out, or it would spoil the position of later
            // checkpoints.
            if (std::isfinite(length)) along_ += length;
        }
        return std::move(out_);
    }

private:
    void add(CheckKind kind, int piece, int prop, std::string field, std::string message) {
        out_.push_back({kind, piece, prop, std::move(field), std::move(message)});
    }

    void checkWhole() {
        // Written as a negated range so that NaN, which fails both comparisons, is reported too.
        // The other negated ranges in this class work the same way.
        if (level_.kind == LevelKind::Timed && !(level_.levelTime >= 10 && level_.levelTime <= 600))
            add(CheckKind::NoLevelTime, -1, -1, "levelTime", "a timed level needs its time: 10 to 600 seconds");
        bool finish = false;
        for (const PieceDef& p : pieces_) finish = finish || as<FinishDef>(p);
        // Tied to the last piece, or to the level as a whole (-1) when there are no pieces. Only
        // presence is tested here; checkJoins reports a finish that has something after it.
        if (!finish)
            add(CheckKind::NoFinish, pieces_.empty() ? -1 : static_cast<int>(pieces_.size()) - 1, -1, "pieces",
                "the level has no finish: end it with a finish piece");
    }

    // How piece i joins the pieces around it.
    void checkJoins(size_t i) {
        const PieceDef& p = pieces_[i];
        const int pi = static_cast<int>(i);
        const bool last = i + 1 == pieces_.size();
        if (i == 0) {
            const auto* s = as<StraightDef>(p);
            // The 20 m minimum leaves room for the spawn range tested next: a 20 m straight allows
            // 2 to 10 m, a 40 m one 2 to 30 m.
            if (!s || s->length < 20)
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i),
                    "the level starts with a straight of at least 20 m");
            else if (!(level_.spawnAt >= 2 && level_.spawnAt <= s->length - 10))
                add(CheckKind::BadValue, pi, -1, "spawnAt",
                    "the car starts 2 to " + num(s->length - 10) + " m along the first straight");
        }
        if (as<FinishDef>(p) && !last)
            add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "nothing may follow the finish");
        if (const auto* ramp = as<RampDef>(p); ramp && ramp->jump) {
            // i == 0 must be tested first, as pieces_[i - 1] would otherwise read outside the
            // list; `last` guards pieces_[i + 1] below in the same way.
            if (i == 0 || (!as<StraightDef>(pieces_[i - 1]) && !as<DeckDef>(pieces_[i - 1])))
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "a jump ramp needs a straight or a deck before it");
            if (last || !as<GapDef>(pieces_[i + 1]))
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "a jump ramp must be followed by a gap");
        }
        if (const auto* gap = as<GapDef>(p)) checkGap(i, *gap);
    }

    // A gap: a jump ramp before it, a deck after it, and a jump a car can make.
    void checkGap(size_t i, const GapDef& gap) {
        const int pi = static_cast<int>(i);
        const bool last = i + 1 == pieces_.size();
        // Null covers both a missing neighbour and one of the wrong shape, so the tests below need
        // no bounds checks.
        const auto* ramp = i > 0 ? as<RampDef>(pieces_[i - 1]) : nullptr;
        const auto* deck = !last ? as<DeckDef>(pieces_[i + 1]) : nullptr;
        if (!ramp || !ramp->jump)
            add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "a gap must come right after a jump ramp");
        if (!deck)
            add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i), "a gap must be followed by a deck to land on");
        if (ramp && ramp->jump && deck) {
            const JumpWindow w = jumpWindow(*ramp, gap, deck->length);
            // Negated so that a NaN speed is reported as well. The window must also span 3 m/s:
            // with a minimum of 20, a maximum of 22.5 is reported and 23 passes.
            if (!(w.minSpeed <= 40))
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i),
                    "the jump needs more than 40 m/s: shorten the gap or steepen the ramp");
            else if (w.maxSpeed < w.minSpeed + 3)
                add(CheckKind::PiecesDoNotJoin, pi, -1, pieceField(i),
                    "the deck after the gap is too short for a safe landing");
        }
    }

    // Prop j of piece i (`length` metres long): on the road, of the level's kind, its own
    // numbers in range, and checkpoints in the order the car meets them.
    void checkProp(size_t i, size_t j, float length) {
        const PieceDef& p = pieces_[i];
        const PropDef& prop = p.props[j];
        const int pi = static_cast<int>(i);
        const int pj = static_cast<int>(j);
        const std::string field = pieceField(i) + ".props[" + std::to_string(j) + "]";
        const std::string what = propTypeName(prop.shape);
        // From here the tests stop at the first failure, so a prop gives at most one entry, and a
        // prop that failed takes no part in the checkpoint order.
        if (!flat(p)) {
            add(CheckKind::PropOffTrack, pi, pj, field,
                what + " on a " + pieceTypeName(p.shape) + ": props stand on straights, decks and the finish");
            return;
        }
        if (!(prop.at >= 0 && prop.at <= length)) {
            add(CheckKind::PropOffTrack, pi, pj, field + ".at",
                what + " at " + num(prop.at) + " m: off the piece, which is " + num(length) + " m long");
            return;
        }
        if (!(std::fabs(prop.offset) <= p.width / 2)) {
            add(CheckKind::PropOffTrack, pi, pj, field + ".offset",
                what + " " + num(prop.offset) + " m off the centre: off the road, which is " + num(p.width) +
                    " m wide");
            return;
        }
        if (level_.kind == LevelKind::Timed && arenaOnly(prop.shape)) {
            add(CheckKind::BadValue, pi, pj, field + ".type", "a timed level has no " + what + " (arena levels only)");
            return;
        }
        std::string psub;
        // Validates a copy of the piece that holds just this prop. An index in psub is then the
        // one in the copy, not j, so the text up to ']' is cut off and `field`, with the real
        // index, goes in front.
        PieceDef alone = p;
        alone.props = {prop};
        if (std::string problem = validatePiece(alone, psub, true); !problem.empty()) {
            const std::string inner = psub.substr(psub.find(']') + 1);  // "props[0].speed" -> ".speed"
            add(CheckKind::BadValue, pi, pj, field + inner, what + inner + ": " + problem);
            return;
        }
        if (std::holds_alternative<CheckPointDef>(prop.shape)) {
            // Measured from the start of the level so that order holds across pieces: 5 m into a
            // piece that begins at 40 m gives 45.
            const float at = along_ + prop.at;
            // An equal position counts as out of order. The maximum is kept after a failure: with
            // checkpoints listed at 30, 10 and 20, both 10 and 20 are reported against 30.
            if (at <= lastCheckpoint_)
                add(CheckKind::CheckpointsOutOfOrder, pi, pj, field + ".at",
                    "this checkpoint comes before the one listed ahead of it: list checkpoints in the order the car "
                    "meets them");
            lastCheckpoint_ = std::max(lastCheckpoint_, at);
        }
    }

    const UserLevel& level_;
    const std::vector<PieceDef>& pieces_;
    std::vector<LevelCheck> out_;
    float along_ = 0;  // metres from the start to the piece's start
    // Below any valid position, so a first checkpoint at 0 m passes.
    float lastCheckpoint_ = -1;
};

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
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new kind has no case.
    return "?";
}

std::vector<LevelCheck> checkLevel(const UserLevel& level) { return LevelChecker(level).run(); }

std::string firstProblem(const UserLevel& level, std::string& field) {
    const auto checks = checkLevel(level);
    // Field and message come from the same entry, and validatePieces is not called in this case.
    if (!checks.empty()) {
        field = checks.front().field;
        return checks.front().message;
    }
    // Whatever the checks above do not name, the game's own rules of a track still must hold.
    std::string problem = validatePieces(level.pieces, field);
    return problem;
}

}  // namespace game
