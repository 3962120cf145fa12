// The arena level files and the track layout, without a scene.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <variant>
#include <vector>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/content_error.hpp"
#include "scenes/level_data.hpp"
#include "scenes/track_pieces.hpp"

namespace {

using game::LevelDef;
using game::PieceDef;
using nlohmann::json;

// Passed to the loader as the number of cars to choose from. An opponent's car index must lie
// below it: the error cases further down give car 6 and expect the message "from 0 to 5".
constexpr int kRosterSize = 6;

// Loads the real data file of a mode, from the directory given by the STUNTCAR_DATA_DIR macro. A
// ContentError from the loader is not caught here, so a broken file fails whichever test asked for
// it.
game::ModeLevels loadShipped(int mode) {
    return game::loadModeLevels(game::modeLevelsFile(STUNTCAR_DATA_DIR, mode), mode, kRosterSize);
}

// The tag must match exactly, case included, so "Finish" and "finish2" need a count of their own.
int countTagged(const game::TrackLayout& layout, const std::string& tag) {
    int n = 0;
    for (const auto& b : layout.blocks) n += b.tag == tag ? 1 : 0;
    return n;
}

// What a designer would call hard about a level, counted from its pieces.
struct Difficulty {
    // For instance 10 pieces, 2 hazards, 15 m of gaps and one 90 degree turn of 30 m radius score
    // 10 + 4 + 6 + 1.5 = 21.5.
    int pieces = 0;
    int hazards = 0;        // moving hazards and rock falls
    float gaps = 0;         // metres of gap, all jumps together
    float longestGap = 0;   // metres
    float bends = 0;        // degrees per metre of radius, all bends together
    // A rough single measure: every piece counts, a hazard twice, a metre of gap 0.4 and a
    // quarter turn of 30 m radius 1.5.
    float score() const { return static_cast<float>(pieces + 2 * hazards) + 0.4f * gaps + 0.5f * bends; }
};

// This is a closed list: a prop type not named here, such as a star or a box, adds nothing to the
// score. A new kind of hazard has to be added here before the difficulty tests notice it.
bool isHazard(const game::PropShape& s) {
    return std::holds_alternative<game::HammerDef>(s) || std::holds_alternative<game::PendulumDef>(s) ||
           std::holds_alternative<game::LiftFanDef>(s) || std::holds_alternative<game::SweepFanDef>(s) ||
           std::holds_alternative<game::RotorDef>(s) || std::holds_alternative<game::MovePathDef>(s);
}

// Walks the pieces once. A gap feeds both the total and the longest jump, a turn feeds the bends,
// and props are counted on whatever piece carries them.
Difficulty difficultyOf(const LevelDef& level) {
    Difficulty d;
    d.pieces = static_cast<int>(level.pieces.size());
    for (const PieceDef& p : level.pieces) {
        if (const auto* g = std::get_if<game::GapDef>(&p.shape)) {
            d.gaps += g->length;
            d.longestGap = std::max(d.longestGap, g->length);
        }
        // The absolute value lets left and right turns add up instead of cancelling. Dividing by
        // the radius makes tight bends dearer: 90 degrees at 30 m adds 3, at 15 m it adds 6. The
        // radius must not be zero.
        if (const auto* t = std::get_if<game::TurnDef>(&p.shape)) d.bends += std::fabs(t->angle) / t->radius;
        for (const game::PropDef& q : p.props)
            d.hazards += isHazard(q.shape) ? 1 : 0;
    }
    return d;
}

TEST(LevelData, EveryModeFileWritesOutEachOfItsLevels) {
    // Indexed by mode - 1, so the order is that of modes 1 to 5. A level added to or removed from
    // a data file needs its number changed here too.
    const int counts[] = {15, 10, 10, 15, 15};
    for (int mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        game::ModeLevels levels = loadShipped(mode);
        // An ASSERT leaves the whole test, so after a wrong count the later modes are not looked
        // at in that run.
        ASSERT_EQ(levels.levels.size(), size_t(counts[mode - 1]));
        std::set<std::string> names;
        for (size_t i = 0; i < levels.levels.size(); ++i) {
            const LevelDef& l = levels.levels[i];
            // Level numbers start at 1 and follow the order in the file without holes.
            EXPECT_EQ(l.number, int(i) + 1);
            EXPECT_FALSE(l.name.empty());
            // insert reports false for a name already in the set. The set is made anew for each
            // mode, so two modes may share a level name.
            EXPECT_TRUE(names.insert(l.name).second) << "two levels called " << l.name;
            // Checks both directions: a level of mode 2 must have an opponent, and a level of
            // another mode must not.
            EXPECT_EQ(l.opponent.has_value(), mode == 2) << "level " << l.number;
            std::string field;
            // An empty result means the pieces are accepted. The call fills field before the
            // failure message is put together, so the message can name the offending entry.
            EXPECT_EQ(game::validatePieces(l.pieces, field), "") << "level " << l.number << " " << field;
        }
    }
}

TEST(LevelData, EveryLayoutHasAJumpCameraPerJumpAndAFinish) {
    for (int mode = 1; mode <= 5; ++mode) {
        game::ModeLevels levels = loadShipped(mode);
        for (const LevelDef& l : levels.levels) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " level " + std::to_string(l.number));
            game::TrackLayout layout = game::layoutTrack(l.pieces, levels.layoutOptions(l));
            // The number of jump colliders is the yardstick for the checks below: cameras,
            // recorded gaps and ground volumes must all come to the same count.
            const int jumps = countTagged(layout, "jumpcollider");
            EXPECT_GE(jumps, 1);
            EXPECT_EQ(layout.jumpCameras.size(), size_t(jumps));
            EXPECT_EQ(countTagged(layout, "Finish") + countTagged(layout, "finish2"), 1);
            // One fail volume, the net under the whole level (fail_net_test drops cars into
            // it); every gap is recorded; every landing deck has its ground volume.
            EXPECT_EQ(countTagged(layout, "gameover"), 1);
            EXPECT_EQ(layout.gaps.size(), size_t(jumps));
            int groundVolumes = 0;
            // The tag alone is not enough. A block tagged "ground" that is not a trigger is left
            // out of the count.
            for (const auto& b : layout.blocks) groundVolumes += (b.tag == "ground" && b.trigger) ? 1 : 0;
            EXPECT_EQ(groundVolumes, jumps);
            // Must stop the test when the route is empty, because back() on an empty vector is
            // undefined.
            ASSERT_FALSE(layout.route.empty());
            EXPECT_EQ(layout.route.back().speed, 0) << "the route ends in a stop";
        }
    }
}

TEST(LevelData, DifficultyRisesWithinEachMode) {
    for (int mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        game::ModeLevels levels = loadShipped(mode);
        // Compares neighbours only, which is enough to order the whole mode. Equal scores pass;
        // only a drop fails.
        for (size_t i = 1; i < levels.levels.size(); ++i)
            EXPECT_GE(difficultyOf(levels.levels[i]).score(), difficultyOf(levels.levels[i - 1]).score())
                << "level " << i + 1 << " is easier than level " << i;
        // The score could rise through piece count alone, so the ends of the mode are also
        // compared ingredient by ingredient. If the first level has 8 pieces, the last needs at
        // least 16.
        const Difficulty first = difficultyOf(levels.levels.front()), last = difficultyOf(levels.levels.back());
        EXPECT_GE(last.pieces, 2 * first.pieces) << "more pieces";
        EXPECT_GT(last.longestGap, first.longestGap) << "longer jumps";
        EXPECT_GT(last.gaps, first.gaps);
        // Races have no hazards: their rival gets closer instead (arena_scene_test).
        if (mode != 2) {
            EXPECT_GT(last.hazards, first.hazards) << "more hazards";
        }
        EXPECT_GT(last.bends, first.bends) << "more and tighter bends";
    }
}

TEST(LevelData, EveryModeMixesThePieces) {
    // Indexed by mode - 1. The empty set for mode 2 means no hazard is required there; that none
    // is present is checked by VersusLevelsKeepEachCarInItsLane.
    const std::set<std::string> hazards[] = {{"hammer", "pendulum"},
                                             {},
                                             {"hammer", "pendulum", "liftFan", "sweepFan", "rotor", "movethepath"},
                                             {"hammer", "pendulum", "liftFan", "sweepFan", "rotor", "movethepath"},
                                             {"hammer", "pendulum", "liftFan", "sweepFan", "rotor", "movethepath"}};
    for (int mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        std::set<std::string> pieces, props, finishes;
        // Looping over a data member of the returned temporary is fine, since the loop's reference
        // keeps the whole object alive. That would no longer hold if levels became a function
        // returning a reference.
        for (const LevelDef& l : loadShipped(mode).levels)
            for (const PieceDef& p : l.pieces) {
                pieces.insert(game::pieceTypeName(p.shape));
                if (const auto* f = std::get_if<game::FinishDef>(&p.shape)) finishes.insert(game::finishTag(f->kind));
                for (const game::PropDef& q : p.props) props.insert(game::propTypeName(q.shape));
            }
        // Pieces and finishes are compared as whole sets over the mode, so an extra type fails as
        // well as an absent one. The props below are only tested for presence, and further kinds
        // may appear.
        EXPECT_EQ(pieces, (std::set<std::string>{"straight", "turn", "ramp", "gap", "deck", "finish"}));
        EXPECT_EQ(finishes, (std::set<std::string>{"Finish", "finish2"})) << "both kinds of finish";
        for (const char* p : {"star", "checkPoint", "box"}) EXPECT_TRUE(props.count(p)) << p;
        for (const std::string& h : hazards[mode - 1]) EXPECT_TRUE(props.count(h)) << h;
    }
}

TEST(LevelData, EveryJumpHasACameraOfItsOwnBesideTheGap) {
    for (int mode = 1; mode <= 5; ++mode) {
        game::ModeLevels levels = loadShipped(mode);
        for (const LevelDef& l : levels.levels) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " level " + std::to_string(l.number));
            for (const PieceDef& p : l.pieces)
                if (const auto* g = std::get_if<game::GapDef>(&p.shape)) {
                    EXPECT_TRUE(g->camera) << "placed by the level, not by default";
                }
            game::TrackLayout layout = game::layoutTrack(l.pieces, levels.layoutOptions(l));
            // The loop uses one index for both lists, camera k belonging to gap k, so it must not
            // start when their sizes differ.
            ASSERT_EQ(layout.jumpCameras.size(), layout.gaps.size());
            for (size_t k = 0; k < layout.jumpCameras.size(); ++k) {
                const sc::Vec3 cam = layout.jumpCameras[k];
                // Beside its own gap, above the lower of its edges.
                const game::GapSpan& gap = layout.gaps[k];
                // Halfway between the take-off edge and the landing edge. Only x and z are used
                // for the distance below, so a high camera is not penalised for its height.
                const sc::Vec3 mid = (gap.lip + gap.far) * 0.5f;
                EXPECT_LT(std::hypot(cam.x - mid.x, cam.z - mid.z), 45) << "jump " << k + 1;
                EXPECT_GT(cam.y, std::min(gap.lip.y, gap.far.y) + 0.9f) << "jump " << k + 1;
                // Compares with the earlier cameras only, so a pair is tested once. Two jumps may
                // not share a viewpoint: their cameras must be more than 5 m apart.
                for (size_t j = 0; j < k; ++j)
                    EXPECT_GT(distance(cam, layout.jumpCameras[j]), 5) << "jumps " << j + 1 << ", " << k + 1;
                // Never in the road or its scenery: outside every solid block, by a metre.
                for (const auto& b : layout.blocks) {
                    // Triggers and blocks without a visual cannot hide the view or swallow the
                    // camera, so they are passed over.
                    if (b.trigger || !b.visual) continue;
                    // Undoing the block's rotation puts the camera in the block's own axes, where
                    // the test is a plain comparison with half sizes. For a block 12 m wide, a
                    // local x under 7 m counts as within reach: 6 m plus the metre of clearance.
                    const sc::Vec3 local = b.rotation.inverse() * (cam - b.position);
                    const bool inside = std::fabs(local.x) < b.size.x / 2 + 1 && std::fabs(local.y) < b.size.y / 2 + 1 &&
                                        std::fabs(local.z) < b.size.z / 2 + 1;
                    EXPECT_FALSE(inside) << "jump " << k + 1 << " camera in " << b.name;
                }
            }
        }
    }
}

// The footprint of a block seen from above: centre, unit axes and half extents.
struct Footprint {
    // The axes lie flat, with y at zero. u goes with the half extent hu, taken from the block's x
    // size, and v with hv, taken from its z size.
    sc::Vec3 centre, u, v;
    float hu, hv;
};

// The margin widens the rectangle on all four sides. Half extents come from the block's own size
// and are not shortened for a slope, so a ramp's footprint is slightly longer than its true
// shadow. The block's x and z axes must not point straight up, or flattening would leave nothing
// to normalise.
Footprint footprintOf(const game::TrackBlock& b, float margin) {
    auto flat = [](sc::Vec3 a) { return sc::Vec3{a.x, 0, a.z}.normalized(); };
    return {b.position, flat(b.rotation * sc::Vec3{1, 0, 0}), flat(b.rotation * sc::Vec3{0, 0, 1}), b.size.x / 2 + margin,
            b.size.z / 2 + margin};
}

// Separating axis test: two rectangles are apart exactly when their projections onto one of their
// four edge directions do not meet. Height is ignored here and left to the caller.
bool overlap(const Footprint& a, const Footprint& b) {
    const sc::Vec3 d{b.centre.x - a.centre.x, 0, b.centre.z - a.centre.z};
    for (sc::Vec3 axis : {a.u, a.v, b.u, b.v}) {
        // Half the length of the rectangle's projection onto the axis. With half extents of 3
        // along the axis for both, centres 7 m apart are separate since 7 > 6, while 6 m apart is
        // touching and counts as overlap.
        const float ra = a.hu * std::fabs(dot(a.u, axis)) + a.hv * std::fabs(dot(a.v, axis));
        const float rb = b.hu * std::fabs(dot(b.u, axis)) + b.hv * std::fabs(dot(b.v, axis));
        if (std::fabs(dot(d, axis)) > ra + rb) return false;
    }
    return true;
}

TEST(LevelData, NoTrackRunsIntoItself) {
    for (int mode = 1; mode <= 5; ++mode) {
        game::ModeLevels levels = loadShipped(mode);
        for (const LevelDef& l : levels.levels) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " level " + std::to_string(l.number));
            game::TrackLayout layout = game::layoutTrack(l.pieces, levels.layoutOptions(l));
            // The road, its walls and the fail volumes under the gaps: what a car meets.
            std::vector<const game::TrackBlock*> solid;
            for (const auto& b : layout.blocks)
                if (b.piece >= 0 && ((b.collider && !b.trigger) || b.tag == "gameover")) solid.push_back(&b);
            // Starting j after i tests a pair once and never compares a block with itself.
            for (size_t i = 0; i < solid.size(); ++i)
                for (size_t j = i + 1; j < solid.size(); ++j) {
                    // Adjacent pieces are skipped by index, since their blocks touch. The height
                    // rule takes half of both thicknesses plus 8 m: two slabs 1 m thick are left
                    // out only when their centres are more than 9 m apart vertically.
                    const auto &a = *solid[i], &b = *solid[j];
                    // Neighbouring pieces meet by design.
                    if (std::abs(a.piece - b.piece) < 2) continue;
                    // Far enough apart in height for a car to pass between.
                    if (std::fabs(a.position.y - b.position.y) > (a.size.y + b.size.y) / 2 + 8) continue;
                    // Both footprints grow by 2 m, so roads side by side need more than 4 m
                    // between their edges.
                    EXPECT_FALSE(overlap(footprintOf(a, 2), footprintOf(b, 2))) << a.name << " runs into " << b.name;
                }
        }
    }
}

TEST(LevelData, VersusLevelsKeepEachCarInItsLane) {
    game::ModeLevels levels = loadShipped(2);
    for (const LevelDef& l : levels.levels) {
        SCOPED_TRACE("level " + std::to_string(l.number));
        // Guards the dereferences below; without an opponent the test stops here.
        ASSERT_TRUE(l.opponent);
        // A negative product means the two offsets lie on opposite sides of the centre line and
        // neither is zero. An opponent at -3 and a player at 2.5 pass, and are 5.5 m apart for the
        // next check.
        EXPECT_LT(l.opponent->lane * l.spawnOffset, 0) << "side by side, in lanes of their own";
        EXPECT_GE(std::fabs(l.opponent->lane - l.spawnOffset), 5) << "room between the lanes";
        EXPECT_GE(l.opponent->pace, 0.85f);
        // No lane changes, no one-lane hazards, no rocks falling into a lane.
        for (const PieceDef& p : l.pieces) {
            // Lanes are left unset on the pieces, and the props are held to a list of permitted
            // types. A new prop type therefore fails in this mode until it is added to that list.
            EXPECT_FALSE(p.lane);
            for (const game::PropDef& q : p.props)
                EXPECT_TRUE(std::holds_alternative<game::StarDef>(q.shape) || std::holds_alternative<game::BoxDef>(q.shape) ||
                            std::holds_alternative<game::CheckPointDef>(q.shape))
                    << game::propTypeName(q.shape);
        }
    }
}

TEST(TrackLayout, PiecesJoinEndToEnd) {
    // A straight, a right-hand quarter turn, a straight and the finish.
    std::vector<PieceDef> pieces(4);
    pieces[0].shape = game::StraightDef{30};
    pieces[1].shape = game::TurnDef{90, 30};
    pieces[2].shape = game::StraightDef{20};
    // The finish goes last because validatePieces accepts it nowhere else.
    pieces[3].shape = game::FinishDef{game::FinishKind::Brake, 60};
    std::string field;
    ASSERT_EQ(game::validatePieces(pieces, field), "");
    game::TrackLayout layout = game::layoutTrack(pieces);
    // The turn ends 30 m to the right and 30 m on, heading along +X; the line is 4 m in.
    EXPECT_NEAR(layout.finishLine.x, 30 + 20 + 4, 0.05f);
    EXPECT_NEAR(layout.finishLine.z, 60, 0.05f);
    EXPECT_NEAR(layout.finishLine.y, 0, 1e-4f);
    // The route bends through the turn at a cornering speed below the straights' speed.
    float slowest = 1e9f;
    // The stop at the end of the route has speed 0 and would win the minimum, so it is skipped.
    for (const auto& s : layout.route)
        if (s.speed > 0) slowest = std::min(slowest, s.speed);
    EXPECT_LT(slowest, 22);
    // The turn's speed is the square root of five times its radius: sqrt(150), about 12.25 m/s for
    // 30 m. A tighter turn has to be slower.
    EXPECT_NEAR(slowest, std::sqrt(5.0f * 30), 0.01f);
}

TEST(TrackLayout, ARampSurfaceRunsFromItsFootToItsLipWithoutAStep) {
    std::vector<PieceDef> pieces(5);
    pieces[0].shape = game::StraightDef{60};
    pieces[1].shape = game::RampDef{14, 3, true};
    // The camera is left empty, which the layout accepts for pieces built in code; a level file
    // must give one.
    pieces[2].shape = game::GapDef{9, 0, {}};
    pieces[3].shape = game::DeckDef{50};
    pieces[4].shape = game::FinishDef{};
    game::TrackLayout layout = game::layoutTrack(pieces);
    const game::TrackBlock* ramp = nullptr;
    for (const auto& b : layout.blocks)
        if (b.name == "Piece2_Ramp") ramp = &b;
    // Block names count pieces from 1, so the ramp at index 1 is "Piece2_Ramp". If that naming
    // changes, the search finds nothing and the test must stop before the pointer is used.
    ASSERT_NE(ramp, nullptr);
    // The middle of the top face's rear edge: up by half the height and back by half the length in
    // the block's axes, then turned into world space. The lip is the same at the front edge. Top
    // edges are used because the block's centre lies below the driving surface.
    sc::Vec3 foot = ramp->position + ramp->rotation * sc::Vec3{0, ramp->size.y / 2, -ramp->size.z / 2};
    sc::Vec3 lip = ramp->position + ramp->rotation * sc::Vec3{0, ramp->size.y / 2, ramp->size.z / 2};
    // The 60 m straight ends at z = 60, and the ramp runs 14 m further while rising 3 m, so the
    // lip is at z = 74 and y = 3.
    EXPECT_NEAR(distance(foot, {0, 0, 60}), 0, 1e-3f);
    EXPECT_NEAR(distance(lip, {0, 3, 74}), 0, 1e-3f);

    // The take-off speed the route asks for clears the gap and lands on the deck.
    game::JumpWindow w = game::jumpWindow(game::RampDef{14, 3, true}, game::GapDef{9, 0, {}}, 50);
    // The window has to have some width, or no speed could pass both comparisons below.
    ASSERT_LT(w.minSpeed, w.maxSpeed);
    // Without this flag the loop would pass silently when no route point lies at the lip, z = 74.
    bool checked = false;
    for (const auto& s : layout.route)
        if (std::fabs(s.position.z - 74) < 0.01f) {
            EXPECT_GT(s.speed, w.minSpeed);
            EXPECT_LT(s.speed, w.maxSpeed);
            checked = true;
        }
    EXPECT_TRUE(checked) << "no route point at the lip";
}

// ---------------------------------------------------------------- file errors

// A file of one mode with `levelCount` copies of a small level.
json validFile(int mode = 1) {
    json doc = json::parse(R"({
      "mode": 1, "levelCount": 15,
      "levels": [ { "name": "Test", "pieces": [
        { "type": "straight", "length": 60, "props": [ { "type": "star", "at": 30 } ] },
        { "type": "ramp", "length": 14, "rise": 3 },
        { "type": "gap", "length": 9, "camera": { "side": -16, "up": 5, "along": 2 } },
        { "type": "deck", "length": 50 },
        { "type": "finish", "kind": "Finish" } ] } ]
    })");
    // The values in the text suit mode 1. Mode and level count are overwritten here so that the
    // file agrees with the mode asked for.
    doc["mode"] = mode;
    doc["levelCount"] = game::arenaLevelCount(mode);
    // Has to come before the loop that fills the list, because the loop copies level 0 and the
    // copies must carry the opponent too. The copies also share the name "Test", which the loader
    // has to accept.
    if (mode == 2) doc["levels"][0]["opponent"] = json::parse(R"({ "car": 1, "pace": 0.9 })");
    while (doc["levels"].size() < size_t(game::arenaLevelCount(mode))) doc["levels"].push_back(doc["levels"][0]);
    return doc;
}

// Returns the path to hand to the loader. The stream is closed as the function returns, so the
// whole text is on disk before anyone reads it. A file left from an earlier run is overwritten.
std::filesystem::path writeFile(const json& doc, const std::string& dirName, int mode) {
    // A directory per case: the cases run in parallel processes.
    auto dir = std::filesystem::path(::testing::TempDir()) / ("levels-" + dirName);
    std::filesystem::create_directories(dir);
    auto file = dir / ("mode" + std::to_string(mode) + ".json");
    std::ofstream out(file);
    out << doc.dump(2);
    return file;
}

TEST(LevelFiles, OneWithEveryLevelWrittenOutLoads) {
    // One mode without an opponent and one with. They share a directory, and the mode in the file
    // name keeps them apart.
    for (int mode : {1, 2}) {
        auto file = writeFile(validFile(mode), "valid", mode);
        game::ModeLevels levels = game::loadModeLevels(file, mode, kRosterSize);
        ASSERT_EQ(levels.levels.size(), size_t(game::arenaLevelCount(mode)));
        // Level index 4 is one of the copies, so this also shows that later levels are read in
        // full. Piece index 2 is the gap; std::get would throw on any other shape.
        const auto& gap = std::get<game::GapDef>(levels.levels[4].pieces[2].shape);
        ASSERT_TRUE(gap.camera);
        EXPECT_EQ(gap.camera->side, -16);
        EXPECT_EQ(gap.camera->up, 5);
        EXPECT_EQ(gap.camera->along, 2);
        // The camera stands where the level says: 16 m left of the gap's middle, 5 m above its lip.
        game::TrackLayout layout = game::layoutTrack(levels.levels[4].pieces);
        ASSERT_EQ(layout.jumpCameras.size(), 1u);
        // The lip is at height 3 and z = 74, and the gap is 9 m long. That puts the camera at x =
        // -16, y = 3 + 5 = 8 and z = 74 + 4.5 + 2 = 80.5.
        EXPECT_NEAR(distance(layout.jumpCameras[0], sc::Vec3{-16, 3 + 5, 74 + 4.5f + 2}), 0, 1e-3f);
    }
}

struct BadFile {
    // Also becomes the test's name once spaces and punctuation are dropped, so two cases must
    // still differ after that.
    const char* what;
    // Edits a document that is valid until then, so the loader's complaint can be put down to this
    // one change.
    std::function<void(json&)> change;
    const char* field;    // as the message names it
    const char* expects;  // part of what the message says was expected
    // Last in the struct so that cases for mode 1 can leave it out of their braces.
    int mode = 1;
};

class LevelFileErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(LevelFileErrors, NameTheFileTheFieldAndTheExpectation) {
    const BadFile& c = GetParam();
    json doc = validFile(c.mode);
    c.change(doc);
    // The running test is called "NameTheFileTheFieldAndTheExpectation/" plus the case name.
    // Cutting the prefix leaves a plain directory name without a slash, different for each case.
    // Renaming the test means changing the string here as well.
    const auto file = writeFile(doc, std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).substr(
                                         std::string("NameTheFileTheFieldAndTheExpectation/").size()),
                                c.mode);
    try {
        // The result is dropped, as only the exception matters. An exception of another type is
        // not caught below and fails the case.
        game::loadModeLevels(file, c.mode, kRosterSize);
        FAIL() << "accepted: " << c.what;
    } catch (const game::ContentError& e) {
        const std::string m = e.what();
        // These three are substring searches, so the wording around the parts may change. The file
        // is looked for by name, without its directory.
        EXPECT_NE(m.find(file.filename().string()), std::string::npos) << m;
        EXPECT_NE(m.find(c.field), std::string::npos) << m;
        EXPECT_NE(m.find(c.expects), std::string::npos) << m;
    }
}

// Paths in messages count from zero: piece 1 is the ramp, 2 the gap, 3 the deck and 4 the finish.
// Dropping the camera in level 3 shows that the real level index is reported. Values sit near the
// limits where that helps: a prop at 61 on a 60 m straight, car 6 in a roster of six. A spawn at
// 55 is still on the first piece and is refused all the same, being too near its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFileErrors,
    ::testing::Values(
        BadFile{"a level count other than the mode's", [](json& d) { d["levelCount"] = 12; }, "levelCount",
                "from 15 to 15"},
        BadFile{"the wrong mode", [](json& d) { d["mode"] = 3; }, "mode", "from 1 to 1"},
        BadFile{"more levels than the mode has", [](json& d) { d["levels"].push_back(d["levels"][0]); }, "levels",
                "expected 15 levels (the mode's level count), got 16"},
        BadFile{"fewer levels than the mode has", [](json& d) { d["levels"].erase(14); }, "levels",
                "expected 15 levels (the mode's level count), got 14"},
        BadFile{"levels left to a generator", [](json& d) { d["generator"] = json{{"seed", 1}}; }, "generator",
                "unknown field"},
        BadFile{"a gap without its camera", [](json& d) { d["levels"][3]["pieces"][2].erase("camera"); },
                "levels[3].pieces[2].camera", "is missing"},
        BadFile{"a jump camera on the road", [](json& d) { d["levels"][0]["pieces"][2]["camera"]["side"] = 5; },
                "levels[0].pieces[2].camera.side", "off the road"},
        BadFile{"a jump camera without its side", [](json& d) { d["levels"][0]["pieces"][2]["camera"].erase("side"); },
                "levels[0].pieces[2].camera.side", "is missing"},
        BadFile{"a misspelt field", [](json& d) { d["levels"][0]["pieces"][0]["lenght"] = 60; },
                "levels[0].pieces[0].lenght", "unknown field"},
        BadFile{"an unknown piece", [](json& d) { d["levels"][0]["pieces"][1]["type"] = "loop"; },
                "levels[0].pieces[1].type", "expected one of: straight, turn"},
        BadFile{"a start that is not a straight", [](json& d) { d["levels"][0]["pieces"][0] = json{{"type", "turn"}, {"angle", 30}}; },
                "levels[0].pieces[0]", "first piece must be a straight"},
        BadFile{"a gap without a deck after it",
                [](json& d) { d["levels"][0]["pieces"][3] = json{{"type", "straight"}, {"length", 50}}; },
                "levels[0].pieces[2]", "followed by a deck"},
        BadFile{"a jump ramp without a gap",
                [](json& d) { d["levels"][0]["pieces"].erase(2); }, "levels[0].pieces[1]",
                "must be followed by a gap"},
        BadFile{"a gap nobody can jump",
                [](json& d) {
                    // A ramp rising 0.5 m over 14 m throws the car almost level, and the gap grows
                    // from 9 m to 40 m. The pieces are in a valid order, so it is the speed needed
                    // that gets refused, and the gap is blamed, not the ramp.
                    d["levels"][0]["pieces"][1]["rise"] = 0.5;
                    d["levels"][0]["pieces"][2]["length"] = 40;
                },
                "levels[0].pieces[2]", "more than 40 m/s"},
        BadFile{"a finish before the end",
                [](json& d) { d["levels"][0]["pieces"].insert(d["levels"][0]["pieces"].begin() + 1, json{{"type", "finish"}}); },
                "levels[0].pieces[1]", "the finish must be the last piece"},
        BadFile{"an unknown finish kind", [](json& d) { d["levels"][0]["pieces"][4]["kind"] = "finish3"; },
                "levels[0].pieces[4].kind", "\"finish2\""},
        BadFile{"a prop on a ramp",
                [](json& d) { d["levels"][0]["pieces"][1]["props"] = json::parse(R"([{"type":"star","at":3}])"); },
                "levels[0].pieces[1].props", "only on straights"},
        BadFile{"a prop beside the road",
                [](json& d) { d["levels"][0]["pieces"][0]["props"][0]["offset"] = 9; },
                "levels[0].pieces[0].props[0].offset", "within the road"},
        BadFile{"a prop past the piece's end",
                [](json& d) { d["levels"][0]["pieces"][0]["props"][0]["at"] = 61; },
                "levels[0].pieces[0].props[0].at", "the piece's length"},
        BadFile{"a spawn point off the first piece", [](json& d) { d["levels"][0]["spawnAt"] = 55; },
                "levels[0].spawnAt", "short of the first piece's end"},
        BadFile{"an opponent outside the versus mode",
                [](json& d) { d["levels"][0]["opponent"] = json::parse(R"({"pace": 1})"); }, "levels[0].opponent",
                "only the versus levels"},
        BadFile{"a versus level without an opponent", [](json& d) { d["levels"][0].erase("opponent"); },
                "levels[0].opponent", "every level of mode 2", 2},
        BadFile{"an opponent car the roster lacks", [](json& d) { d["levels"][0]["opponent"]["car"] = 6; },
                "levels[0].opponent.car", "from 0 to 5", 2},
        BadFile{"a jump camera underground", [](json& d) { d["levels"][0]["pieces"][2]["camera"]["up"] = -2; },
                "levels[0].pieces[2].camera.up", "from 1 to 40"}),
    [](const ::testing::TestParamInfo<BadFile>& p) {
        // "a misspelt field" -> "AMisspeltField"
        std::string name;
        // Starts true so that the first letter is a capital. googletest takes only letters, digits
        // and underscores in these names.
        bool upper = true;
        for (const char* c = p.param.what; *c; ++c) {
            // The cast matters: isalnum is undefined for a negative char. A dropped character also
            // begins a new word, so "the mode's" becomes "TheModeS".
            if (!std::isalnum(static_cast<unsigned char>(*c))) {
                upper = true;
                continue;
            }
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        }
        return name;
    });

TEST(LevelFiles, OneThatIsNotJsonOrMissingIsNamed) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "levels-not-json";
    std::filesystem::create_directories(dir);
    auto file = dir / "mode4.json";
    {
        // The inner scope closes the stream, and so flushes the broken text, before the loader
        // opens the file.
        std::ofstream out(file);
        out << "{ \"mode\": 4, ";
    }
    try {
        game::loadModeLevels(file, 4, kRosterSize);
        FAIL();
    } catch (const game::ContentError& e) {
        // Here the message is checked from the file name straight into the complaint, with no
        // field between them, since text that does not parse has no fields to name.
        EXPECT_NE(std::string(e.what()).find("mode4.json: is not valid JSON"), std::string::npos) << e.what();
    }
    // A file that does not exist raises the same exception type as bad content, so callers need
    // one handler. Only the type is checked here, not the text.
    EXPECT_THROW(game::loadModeLevels(std::filesystem::path(::testing::TempDir()) / "missing.json", 4, kRosterSize),
                 game::ContentError);
}

}  // namespace
