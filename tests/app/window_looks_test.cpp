// How the track and its things look in the window (Xvfb, Mesa's software renderer): mode 1
// level 3 played into through the automation interface, the car put at fixed places and
// the GL frames read back: lines painted on the road, a star that glows gold over it, and
// a checkpoint gate the camera passes through without a screen-filling block.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "picture.hpp"
#include "prefs/temp_dir.hpp"
#include "run_process.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::difference;
using sc::test::Picture;

const char* const kXvfbRun = "/usr/bin/xvfb-run";

int brightness(Picture::Rgb c) { return c.r + c.g + c.b; }

// The star's lit gold: bright, warm and far from grey.
bool gold(Picture::Rgb c) { return c.r > 200 && c.g > 160 && c.b < 110; }

// The car at rest at `position` (yaw 0, down the road) with the chase camera settled behind it.
std::string standAt(const std::string& position, const std::string& picture) {
    return R"({"cmd":"teleport","position":)" + position + R"(,"rotation":[0,0,0]})" "\n"
           R"({"cmd":"advance","seconds":3})" "\n"
           R"({"cmd":"snapshot","path":")" + picture + R"("})" "\n";
}

TEST(WindowLooks, TheRoadHasLinesAStarGlowsGoldAGateNeverCoversTheViewAndTheLevelStaysBehindAFailure) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << kXvfbRun << " is not installed (package xvfb)";
    sc::test::TempDir dir;
    const fs::path shots = fs::path(STUNTCAR_BINARY_DIR) / "window-looks-test";
    fs::create_directories(shots);
    const std::string road = (shots / "road.png").string(), beforeGate = (shots / "before_gate.png").string(),
                      pastGate = (shots / "past_gate.png").string(), failed = (shots / "second_chance.png").string();
    for (const std::string& f : {road, beforeGate, pastGate, failed}) fs::remove(f);

    const std::string level = "Canvas/LevelSelectionPanel/LevelScroll/Viewport/Content/Level3";
    const std::string session = std::string() +
        R"({"cmd":"wait","path":"ConsentCanvas/ConsentDialog/AcceptButton","clickable":true,"seconds":5})" "\n"
        R"({"cmd":"tap","path":"ConsentCanvas/ConsentDialog/AcceptButton"})" "\n"
        R"({"cmd":"wait","scene":"MainMenu","seconds":15})" "\n"
        R"({"cmd":"prefs.set","key":"UnlockedLevel1","value":3})" "\n"
        R"({"cmd":"wait","path":"Canvas/MainMenuPanel/PlayButton","clickable":true,"seconds":5})" "\n"
        R"({"cmd":"tap","path":"Canvas/MainMenuPanel/PlayButton"})" "\n"
        R"({"cmd":"wait","path":"Canvas/CarSelectionPanel/NextButton","clickable":true,"seconds":10})" "\n"
        R"({"cmd":"ads.close"})" "\n"
        R"({"cmd":"tap","path":"Canvas/CarSelectionPanel/NextButton"})" "\n"
        R"({"cmd":"wait","path":")" + level + R"(","clickable":true,"seconds":10})" "\n"
        R"({"cmd":"tap","path":")" + level + R"("})" "\n"
        R"({"cmd":"wait","scene":"mode1","seconds":15})" "\n"
        R"({"cmd":"wait","path":"Cars/Car0_Rookie","active":true,"seconds":5})" "\n"
        R"({"cmd":"ads.close"})" "\n"
        R"({"cmd":"advance","seconds":6})" "\n" +
        // On the first straight, 20 m before its first star; then twice on the straight
        // of the checkpoint (at z 196): the camera well before its gate, then just past it.
        standAt("[0,1,20]", road) + standAt("[-3.5,4,190]", beforeGate) + standAt("[-3.5,4,201]", pastGate) +
        // Off the side of the road: the car falls into the net and the second chance is offered.
        R"({"cmd":"teleport","position":[30,4,100],"rotation":[0,0,0]})" "\n"
        R"({"cmd":"wait","path":"Canvas/RewardedPanel","active":true,"seconds":8})" "\n"
        R"({"cmd":"snapshot","path":")" + failed + R"("})" "\n"
        R"({"cmd":"quit"})" "\n";
    const sc::test::ProcessResult r = sc::test::runProcess(
        kXvfbRun,
        {"-a", "-s", "-screen 0 1280x720x24", STUNTCAR_EXE, "--automation", "--data-dir", (dir / "data").string(),
         "--seed", "3"},
        session, {{"ASAN_OPTIONS", "detect_leaks=0"}, {"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream replies(r.out);
    std::string line;
    while (std::getline(replies, line)) {
        const nlohmann::json reply = nlohmann::json::parse(line);
        if (reply.value("error", "") == "no full-screen advert is shown") continue;
        EXPECT_TRUE(reply.value("ok", false)) << line;
        if (reply.contains("met")) {
            EXPECT_TRUE(reply["met"].get<bool>()) << line;
        }
    }

    {
        Picture p(road);
        ASSERT_TRUE(p.pixels) << road;
        // The asphalt beside the car, below the horizon and clear of the buttons.
        std::vector<int> samples;
        for (int y = 600; y < 700; y += 4)
            for (int x = 360; x < 520; x += 4) samples.push_back(brightness(p.at(x, y)));
        std::nth_element(samples.begin(), samples.begin() + long(samples.size() / 2), samples.end());
        const int asphalt = samples[samples.size() / 2];
        EXPECT_LT(asphalt, 400) << "the road is dark";
        // Ahead of the car, narrow bright lines painted on it: a bright run with asphalt
        // just beside it (a stretch of sand or snow beside the road is not a line).
        auto onAsphalt = [&](int x, int y) {
            return x >= 0 && x < p.width && std::abs(brightness(p.at(x, y)) - asphalt) < 70;
        };
        int lines = 0;
        for (int y = 300; y < 420; y += 5) {
            int run = 0;
            for (int x = 200; x <= 1080; ++x) {
                if (x < 1080 && brightness(p.at(x, y)) > asphalt + 150) {
                    ++run;
                    continue;
                }
                if (run >= 2 && run <= 60 && (onAsphalt(x - run - 8, y) || onAsphalt(x + 8, y))) ++lines;
                run = 0;
            }
        }
        EXPECT_GE(lines, 8) << "too few painted lines on the road (asphalt " << asphalt << ")";

        // The star 20 m ahead: a patch of glowing gold, a colour the road never has.
        int stars = 0;
        for (int yy = 120; yy < 520; ++yy)
            for (int x = 0; x < p.width; ++x) stars += gold(p.at(x, yy)) ? 1 : 0;
        EXPECT_GE(stars, 20) << "no gold star in view";
        EXPECT_FALSE(gold(p.at(640, 700)));
        EXPECT_FALSE(gold(p.at(300, 700)));
    }

    {
        Picture before(beforeGate), past(pastGate);
        ASSERT_TRUE(before.pixels) << beforeGate;
        ASSERT_TRUE(past.pixels) << pastGate;
        // The sky over the road, clear of the buttons and the banner, is the same sky
        // whether the camera is before the gate or under it: nothing fills the view.
        int changed = 0, total = 0;
        for (int y = 60; y < 140; y += 2)
            for (int x = 100; x < 1060; x += 2) {
                if (x >= 470 && x < 810) continue;  // the test banner
                ++total;
                changed += difference(before.at(x, y), past.at(x, y)) > 30 ? 1 : 0;
            }
        EXPECT_LT(changed, total / 4) << changed << " of " << total << " sky pixels changed passing the gate";
    }

    {
        // Behind the second chance's dim, below its box: the level's road with its lines,
        // not the flat ground under the level the car fell to.
        Picture p(failed);
        ASSERT_TRUE(p.pixels) << failed;
        std::set<int> shades;
        for (int y = 580; y < 720; y += 4)
            for (int x = 360; x < 900; x += 4) {
                const Picture::Rgb c = p.at(x, y);
                shades.insert((c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8));
            }
        EXPECT_GT(shades.size(), 6u) << "one flat colour behind the second chance";
    }
}

}  // namespace
