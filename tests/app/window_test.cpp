// The game in a window under a virtual X display (Xvfb, Mesa's software renderer): played
// into mode 1 level 1 through the automation interface, with the GL frames of the menu,
// the car shop and the level read back to PNG and looked at pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "picture.hpp"
#include "prefs/temp_dir.hpp"
#include "run_process.hpp"

namespace {

namespace fs = std::filesystem;

using sc::test::Picture;
using sc::test::difference;

const char* const kXvfbRun = "/usr/bin/xvfb-run";

TEST(Window, TheWindowedGamePlaysIntoTheFirstLevelAndItsFramesShowTheCarAndTheRoad) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << kXvfbRun << " is not installed (package xvfb)";
    sc::test::TempDir dir;
    const fs::path shots = fs::path(STUNTCAR_BINARY_DIR) / "window-test";
    fs::create_directories(shots);
    const std::string menu = (shots / "menu.png").string(), shop = (shots / "car_shop.png").string(),
                      level = (shots / "level.png").string();
    for (const std::string& f : {menu, shop, level}) fs::remove(f);

    const std::string session = std::string() +
        R"({"cmd":"wait","path":"ConsentCanvas/ConsentDialog/AcceptButton","clickable":true,"seconds":5})" "\n"
        R"({"cmd":"tap","path":"ConsentCanvas/ConsentDialog/AcceptButton"})" "\n"
        R"({"cmd":"wait","scene":"MainMenu","seconds":15})" "\n"
        R"({"cmd":"wait","path":"Canvas/MainMenuPanel/PlayButton","clickable":true,"seconds":5})" "\n"
        R"({"cmd":"snapshot","path":")" + menu + R"("})" "\n"
        R"({"cmd":"tap","path":"Canvas/MainMenuPanel/PlayButton"})" "\n"
        R"({"cmd":"wait","path":"Canvas/CarSelectionPanel/NextButton","clickable":true,"seconds":10})" "\n"
        R"({"cmd":"ads.close"})" "\n"
        R"({"cmd":"snapshot","path":")" + shop + R"("})" "\n"
        R"({"cmd":"tap","path":"Canvas/CarSelectionPanel/NextButton"})" "\n"
        R"({"cmd":"wait","path":"Canvas/LevelSelectionPanel/LevelScroll/Viewport/Content/Level1","clickable":true,"seconds":10})" "\n"
        R"({"cmd":"tap","path":"Canvas/LevelSelectionPanel/LevelScroll/Viewport/Content/Level1"})" "\n"
        R"({"cmd":"wait","scene":"mode1","seconds":15})" "\n"
        R"({"cmd":"wait","path":"Cars/Car0_Rookie","active":true,"seconds":5})" "\n"
        R"({"cmd":"ads.close"})" "\n"
        R"({"cmd":"advance","seconds":6})" "\n"
        R"({"cmd":"snapshot","path":")" + level + R"("})" "\n"
        R"({"cmd":"quit"})" "\n";
    // The GL driver's own allocations outlive the process's exit; the game's code is
    // leak-checked by every other test.
    const sc::test::ProcessResult r = sc::test::runProcess(
        kXvfbRun,
        {"-a", "-s", "-screen 0 1280x720x24", STUNTCAR_EXE, "--automation", "--data-dir", (dir / "data").string(),
         "--seed", "3"},
        session, {{"ASAN_OPTIONS", "detect_leaks=0"}, {"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream replies(r.out);
    std::string line;
    int count = 0;
    while (std::getline(replies, line)) {
        const nlohmann::json reply = nlohmann::json::parse(line);
        ++count;
        // The interstitials of the menu may or may not have filled; an empty close is fine.
        if (reply.value("error", "") == "no full-screen advert is shown") continue;
        EXPECT_TRUE(reply.value("ok", false)) << line;
        if (reply.contains("met")) {
            EXPECT_TRUE(reply["met"].get<bool>()) << line;
        }
    }
    EXPECT_EQ(count, 18) << r.out;

    for (const std::string& file : {menu, shop}) {
        Picture p(file);
        ASSERT_TRUE(p.pixels) << file;
        ASSERT_EQ(p.width, 1280);
        ASSERT_EQ(p.height, 720);
        EXPECT_GT(p.distinctColours(), 20) << file << " is blank";
        // The red car stands in the middle of the stand, under the sky.
        EXPECT_GT(p.reddish(440, 280, 840, 470), 20000) << file;
        EXPECT_GT(difference(p.at(640, 40), p.at(640, 450)), 60) << file << ": sky above, car below";
    }

    Picture p(level);
    ASSERT_TRUE(p.pixels) << level;
    EXPECT_GT(p.distinctColours(), 20) << "the level is blank";
    // Behind the car: its red back in the middle of the picture, the road under it
    // running to the bottom edge, the sky above.
    EXPECT_GT(p.reddish(540, 300, 740, 480), 2000);
    const Picture::Rgb road = p.at(640, 680), sky = p.at(640, 40);
    EXPECT_GT(difference(road, sky), 60) << "road " << road.r << "," << road.g << "," << road.b;
    EXPECT_LT(difference(road, p.at(400, 690)), 40) << "the road spans the bottom of the picture";
}

}  // namespace

namespace {

// The frame the window draws, as `snapshot` reads it back, for a screen size and options.
std::pair<int, int> drawnFrame(const std::string& screen, const std::vector<std::string>& options) {
    sc::test::TempDir dir;
    std::vector<std::string> args = {"-a", "-s", "-screen 0 " + screen + "x24", STUNTCAR_EXE, "--automation",
                                     "--data-dir", (dir / "data").string()};
    args.insert(args.end(), options.begin(), options.end());
    const std::string shot = (dir / "frame.png").string();
    const sc::test::ProcessResult r = sc::test::runProcess(
        kXvfbRun, args, R"({"cmd":"frames","n":3})" "\n" R"({"cmd":"snapshot","path":")" + shot + R"("})" "\n",
        {{"ASAN_OPTIONS", "detect_leaks=0"}, {"SDL_AUDIODRIVER", "dummy"}, {"ALSOFT_DRIVERS", "null"}});
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream replies(r.out);
    std::string line;
    std::getline(replies, line);
    std::getline(replies, line);
    const nlohmann::json reply = nlohmann::json::parse(line);
    return {reply.value("width", 0), reply.value("height", 0)};
}

// With no window manager to place and size it, the window still fits the screen: a window
// asked for larger than the screen is shrunk onto it, and fullscreen is the display's size
// (not a frame of the display's size cropped into a smaller window).
TEST(Window, TheWindowFitsTheScreenAndFullscreenIsTheDisplaysSize) {
    if (!fs::exists(kXvfbRun)) GTEST_SKIP() << kXvfbRun << " is not installed (package xvfb)";
    struct Case {
        const char* screen;
        std::vector<std::string> options;
        std::pair<int, int> frame;
    } cases[] = {
        {"1280x720", {"--window", "1920x1080"}, {1280, 720}},
        {"1600x900", {"--fullscreen"}, {1600, 900}},
        {"1600x900", {"--window", "800x600"}, {800, 600}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawnFrame(c.screen, c.options), c.frame) << c.screen << " " << c.options[0];
}

}  // namespace
