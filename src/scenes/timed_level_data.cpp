/*
 * Turns the timed levels' JSON file into a TimedLevels value, or stops at the first thing in it
 * that a scene could not use. Numbers shared by the levels are read first, then each level with
 * its pieces, and every level passes checkLevel before it joins the list. Ranges that stand alone
 * are checked as a number is read, while those that depend on the first piece wait for checkLevel.
 * layoutOptions later joins one level's start with the shared speed and grip for the track layout.
 */
#include "scenes/timed_level_data.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/json_content.hpp"
#include "scenes/level_data.hpp"

namespace game {
namespace {

// Boxes, stars and rock falls are the arena car's own contacts; a timed level has none.
bool arenaOnly(const PropShape& shape) {
    return std::holds_alternative<BoxDef>(shape) || std::holds_alternative<StarDef>(shape) ||
           std::holds_alternative<MovePathDef>(shape);
}

// The caller must have refused an empty piece list, since front() is used below without a test.
// validatePieces runs first so that its own field name and message are reported before the checks
// special to timed levels.
void checkLevel(const JsonReader& where, const TimedLevelDef& level) {
    std::string field;
    std::string problem = validatePieces(level.pieces, field);
    if (!problem.empty()) where.fail(field, problem);
    for (size_t i = 0; i < level.pieces.size(); ++i)
        for (size_t j = 0; j < level.pieces[i].props.size(); ++j)
            if (arenaOnly(level.pieces[i].props[j].shape))
                where.fail("pieces[" + std::to_string(i) + "].props[" + std::to_string(j) + "].type",
                           std::string("a timed level has no ") + propTypeName(level.pieces[i].props[j].shape) +
                               " (arena levels only); expected checkPoint, hammer, pendulum, liftFan, sweepFan, "
                               "rotor or fanWheel");
    // std::get throws std::bad_variant_access for any other shape, so the first piece has to be a
    // straight by this point.
    const auto& first = std::get<StraightDef>(level.pieces.front().shape);
    // With a first piece of 60 m the start may lie from 2 to 50 m; under 12 m no value passes. The
    // test is written as a negated range so that NaN is refused too.
    if (!(level.spawnAt >= 2 && level.spawnAt <= first.length - 10))
        where.fail("spawnAt", "expected metres from 2 to " + std::to_string(static_cast<int>(first.length - 10)) +
                                  " (10 m short of the first piece's end)");
    // A road 10 m wide gives half = 4, so offsets from -4 to 4 pass.
    float half = level.pieces.front().width / 2 - 1;
    if (!(std::fabs(level.spawnOffset) <= half)) where.fail("spawnOffset", "expected metres within the road, 1 m from its edges");
}

float f(double d) { return static_cast<float>(d); }

}  // namespace

LayoutOptions TimedLevels::layoutOptions(const TimedLevelDef& level) const {
    LayoutOptions o;
    o.spawnAt = level.spawnAt;
    o.spawnOffset = level.spawnOffset;
    o.cruiseSpeed = cruiseSpeed;
    o.cornerGrip = cornerGrip;
    return o;
}

std::filesystem::path timedLevelsFile(const std::filesystem::path& contentDir) {
    return contentDir / "levels" / "timed.json";
}

TimedLevels loadTimedLevels(const std::filesystem::path& file) {
    nlohmann::json doc = JsonReader::parseFile(file);
    JsonReader root(file, doc, "");
    root.onlyKnown({"levelCount", "cruiseSpeed", "cornerGrip", "levelCompleteTime", "levelFailedTime", "levels"});
    TimedLevels out;
    // Lowest and highest are the same number, so only the exact count passes; the value itself is
    // not needed.
    root.integer("levelCount", kTimedLevelCount, kTimedLevelCount);
    // A shared number left out of the file keeps the default from TimedLevels.
    if (root.has("cruiseSpeed")) out.cruiseSpeed = f(root.number("cruiseSpeed", 8, 45));
    if (root.has("cornerGrip")) out.cornerGrip = f(root.number("cornerGrip", 1, 12));
    if (root.has("levelCompleteTime")) out.levelCompleteTime = f(root.number("levelCompleteTime", 0, 30));
    if (root.has("levelFailedTime")) out.levelFailedTime = f(root.number("levelFailedTime", 0, 30));

    JsonReader levels = root.at("levels");
    if (!levels.node().is_array() || levels.size() != static_cast<size_t>(kTimedLevelCount))
        root.fail("levels", "expected " + std::to_string(kTimedLevelCount) + " levels, got " +
                                (levels.node().is_array() ? std::to_string(levels.size()) : std::string("no list")));
    for (size_t i = 0; i < levels.size(); ++i) {
        JsonReader l = levels.at(i);
        l.onlyKnown({"name", "levelTime", "life", "spawnAt", "spawnOffset", "pieces"});
        TimedLevelDef level;
        // The number comes from the place in the list, so reordering the file renumbers the
        // levels.
        level.number = static_cast<int>(i) + 1;
        level.name = l.string("name");
        level.levelTime = f(l.number("levelTime", 10, 600));
        level.life = l.integer("life", 0, 9);
        // The second argument is the value used when the field is missing.
        level.spawnAt = f(l.number("spawnAt", level.spawnAt));
        level.spawnOffset = f(l.number("spawnOffset", level.spawnOffset));
        JsonReader pieces = l.at("pieces");
        if (!pieces.node().is_array() || pieces.size() == 0) l.fail("pieces", "expected a list of pieces");
        for (size_t j = 0; j < pieces.size(); ++j) level.pieces.push_back(readLevelPiece(pieces.at(j)));
        checkLevel(l, level);
        out.levels.push_back(std::move(level));
    }
    return out;
}

}  // namespace game
