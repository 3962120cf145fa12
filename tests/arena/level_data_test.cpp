// The arena level files, their generator and the track layout, without a scene.
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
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

constexpr int kRosterSize = 6;

game::ModeLevels loadShipped(int mode) {
    return game::loadModeLevels(game::modeLevelsFile(STUNTCAR_DATA_DIR, mode), mode, kRosterSize);
}

int countTagged(const game::TrackLayout& layout, const std::string& tag) {
    int n = 0;
    for (const auto& b : layout.blocks) n += b.tag == tag ? 1 : 0;
    return n;
}

float longestGap(const LevelDef& level) {
    float longest = 0;
    for (const PieceDef& p : level.pieces)
        if (const auto* g = std::get_if<game::GapDef>(&p.shape)) longest = std::max(longest, g->length);
    return longest;
}

TEST(LevelData, EveryModeFileHasItsLevelCountHandMadeFirst) {
    const int counts[] = {15, 10, 10, 15, 15};
    for (int mode = 1; mode <= 5; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        game::ModeLevels levels = loadShipped(mode);
        ASSERT_EQ(levels.levels.size(), size_t(counts[mode - 1]));
        for (size_t i = 0; i < levels.levels.size(); ++i) {
            const LevelDef& l = levels.levels[i];
            EXPECT_EQ(l.number, int(i) + 1);
            // At least three playable hand-made levels per mode, then the generator.
            EXPECT_EQ(l.generated, i >= 3) << "level " << l.number;
            EXPECT_EQ(l.opponent.has_value(), mode == 2) << "level " << l.number;
            std::string field;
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
            const int jumps = countTagged(layout, "jumpcollider");
            EXPECT_GE(jumps, 1);
            EXPECT_EQ(layout.jumpCameras.size(), size_t(jumps));
            EXPECT_EQ(countTagged(layout, "Finish") + countTagged(layout, "finish2"), 1);
            // Every gap has its fail volume, plus the net under the whole level; every
            // landing deck its ground volume.
            EXPECT_EQ(countTagged(layout, "gameover"), jumps + 1);
            int groundVolumes = 0;
            for (const auto& b : layout.blocks) groundVolumes += (b.tag == "ground" && b.trigger) ? 1 : 0;
            EXPECT_EQ(groundVolumes, jumps);
            ASSERT_FALSE(layout.route.empty());
            EXPECT_EQ(layout.route.back().speed, 0) << "the route ends in a stop";
        }
    }
}

TEST(LevelData, TheGeneratorIsDeterministicAndGetsHarder) {
    game::ModeLevels levels = loadShipped(1);
    const game::GeneratorDef& gen = levels.generator;
    for (int n : {4, 9, 15}) {
        LevelDef a = game::generateLevel(1, n, gen, kRosterSize);
        LevelDef b = game::generateLevel(1, n, gen, kRosterSize);
        game::TrackLayout la = game::layoutTrack(a.pieces), lb = game::layoutTrack(b.pieces);
        ASSERT_EQ(la.blocks.size(), lb.blocks.size()) << "level " << n;
        EXPECT_EQ(la.finishLine, lb.finishLine) << "level " << n;
    }
    game::GeneratorDef other = gen;
    other.seed += 1;
    EXPECT_NE(game::layoutTrack(game::generateLevel(1, 9, other, kRosterSize).pieces).finishLine,
              game::layoutTrack(game::generateLevel(1, 9, gen, kRosterSize).pieces).finishLine);

    const LevelDef& first = levels.levels[3];
    const LevelDef& last = levels.levels[14];
    EXPECT_GT(last.pieces.size(), first.pieces.size());
    EXPECT_GT(longestGap(last), longestGap(first));
}

TEST(LevelData, TheVersusGeneratorNeverChangesLanes) {
    game::ModeLevels levels = loadShipped(2);
    for (const LevelDef& l : levels.levels) {
        ASSERT_TRUE(l.opponent);
        EXPECT_GE(l.opponent->pace, 0.85f);
        for (const PieceDef& p : l.pieces) EXPECT_FALSE(p.lane) << "level " << l.number;
    }
}

TEST(TrackLayout, PiecesJoinEndToEnd) {
    // A straight, a right-hand quarter turn, a straight and the finish.
    std::vector<PieceDef> pieces(4);
    pieces[0].shape = game::StraightDef{30};
    pieces[1].shape = game::TurnDef{90, 30};
    pieces[2].shape = game::StraightDef{20};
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
    for (const auto& s : layout.route)
        if (s.speed > 0) slowest = std::min(slowest, s.speed);
    EXPECT_LT(slowest, 22);
    EXPECT_NEAR(slowest, std::sqrt(5.0f * 30), 0.01f);
}

TEST(TrackLayout, ARampSurfaceRunsFromItsFootToItsLipWithoutAStep) {
    std::vector<PieceDef> pieces(5);
    pieces[0].shape = game::StraightDef{60};
    pieces[1].shape = game::RampDef{14, 3, true};
    pieces[2].shape = game::GapDef{9, 0};
    pieces[3].shape = game::DeckDef{50};
    pieces[4].shape = game::FinishDef{};
    game::TrackLayout layout = game::layoutTrack(pieces);
    const game::TrackBlock* ramp = nullptr;
    for (const auto& b : layout.blocks)
        if (b.name == "Piece2_Ramp") ramp = &b;
    ASSERT_NE(ramp, nullptr);
    sc::Vec3 foot = ramp->position + ramp->rotation * sc::Vec3{0, ramp->size.y / 2, -ramp->size.z / 2};
    sc::Vec3 lip = ramp->position + ramp->rotation * sc::Vec3{0, ramp->size.y / 2, ramp->size.z / 2};
    EXPECT_NEAR(distance(foot, {0, 0, 60}), 0, 1e-3f);
    EXPECT_NEAR(distance(lip, {0, 3, 74}), 0, 1e-3f);

    // The take-off speed the route asks for clears the gap and lands on the deck.
    game::JumpWindow w = game::jumpWindow(game::RampDef{14, 3, true}, game::GapDef{9, 0}, 50);
    ASSERT_LT(w.minSpeed, w.maxSpeed);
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

json validFile() {
    return json::parse(R"({
      "mode": 1, "levelCount": 15,
      "levels": [ { "name": "Test", "pieces": [
        { "type": "straight", "length": 60, "props": [ { "type": "star", "at": 30 } ] },
        { "type": "ramp", "length": 14, "rise": 3 },
        { "type": "gap", "length": 9 },
        { "type": "deck", "length": 50 },
        { "type": "finish", "kind": "Finish" } ] } ],
      "generator": { "seed": 1 }
    })");
}

struct BadFile {
    const char* what;
    std::function<void(json&)> change;
    const char* field;    // as the message names it
    const char* expects;  // part of what the message says was expected
    int mode = 1;
};

class LevelFileErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(LevelFileErrors, NameTheFileTheFieldAndTheExpectation) {
    const BadFile& c = GetParam();
    json doc = validFile();
    doc["mode"] = c.mode;
    doc["levelCount"] = game::arenaLevelCount(c.mode);
    if (c.mode == 2) doc["levels"][0]["opponent"] = json::parse(R"({ "car": 1, "pace": 0.9 })");
    c.change(doc);
    // A directory per case: the cases run in parallel processes.
    auto dir = std::filesystem::path(::testing::TempDir()) /
               ("levels-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).substr(
                                 std::string("NameTheFileTheFieldAndTheExpectation/").size()));
    std::filesystem::create_directories(dir);
    auto file = dir / ("mode" + std::to_string(c.mode) + ".json");
    {
        std::ofstream out(file);
        out << doc.dump(2);
    }
    try {
        game::loadModeLevels(file, c.mode, kRosterSize);
        FAIL() << "accepted: " << c.what;
    } catch (const game::ContentError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(file.filename().string()), std::string::npos) << m;
        EXPECT_NE(m.find(c.field), std::string::npos) << m;
        EXPECT_NE(m.find(c.expects), std::string::npos) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFileErrors,
    ::testing::Values(
        BadFile{"a level count other than the mode's", [](json& d) { d["levelCount"] = 12; }, "levelCount",
                "from 15 to 15"},
        BadFile{"the wrong mode", [](json& d) { d["mode"] = 3; }, "mode", "from 1 to 1"},
        BadFile{"more levels than the mode has",
                [](json& d) {
                    for (int i = 0; i < 15; ++i) d["levels"].push_back(d["levels"][0]);
                },
                "levels", "at most 15"},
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
        BadFile{"an unknown hazard for the generator",
                [](json& d) { d["generator"]["hazards"] = json::array({"laser"}); }, "generator.hazards[0]",
                "expected one of: hammer"}),
    [](const ::testing::TestParamInfo<BadFile>& p) {
        // "a misspelt field" -> "AMisspeltField"
        std::string name;
        bool upper = true;
        for (const char* c = p.param.what; *c; ++c) {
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
        std::ofstream out(file);
        out << "{ \"mode\": 4, ";
    }
    try {
        game::loadModeLevels(file, 4, kRosterSize);
        FAIL();
    } catch (const game::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("mode4.json: is not valid JSON"), std::string::npos) << e.what();
    }
    EXPECT_THROW(game::loadModeLevels(std::filesystem::path(::testing::TempDir()) / "missing.json", 4, kRosterSize),
                 game::ContentError);
}

}  // namespace
