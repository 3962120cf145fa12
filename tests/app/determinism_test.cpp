// The same campaign seed plays the same game, bit for bit: the summary and the physics
// world's fingerprint of a short campaign through the real binary are pinned here. Speed
// work must leave them as they are. When a change to the game itself (level data, car
// behaviour) moves them, check that the old binary and the new one differ only by that
// change before writing down the new values.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.hpp"

namespace {

// Everything the binary prints but the wall time and memory lines, which depend on the machine.
std::string withoutMachineLines(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("wall time: ", 0) != 0 && line.rfind("peak memory: ", 0) != 0) kept += line + '\n';
    return kept;
}

// The level-run lines of the progress on standard error.
std::string progressLines(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("autoplay: ", 0) == 0) kept += line + '\n';
    return kept;
}

sc::test::ProcessResult playSixLevels(const std::vector<std::string>& more = {}) {
    // No display, fresh in-memory settings: nothing on the machine changes the run.
    const std::map<std::string, std::string> env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    std::vector<std::string> args = {"--headless", "--autoplay", "--levels", "6", "--seed", "1"};
    args.insert(args.end(), more.begin(), more.end());
    return sc::test::runProcess(STUNTCAR_EXE, args, {}, env);
}

// The six runs' summary up to the adverts line, the same with the network's cap or without.
const char* const kSixLevelsPlayed =
    "autoplay: 6 level runs, 6 of 65 levels won\n"
    "ended: played the 6 level runs it was asked for\n"
    "mode 1: 5 won, 0 lost\n"
    "mode 2: 0 won, 0 lost\n"
    "mode 3: 1 won, 0 lost\n"
    "mode 4: 0 won, 0 lost\n"
    "mode 5: 0 won, 0 lost\n"
    "timed levels: 0 won, 0 lost; 0 on time over; 0 of 20 won\n"
    "coins: 3700 earned, 3000 spent, 700 now (from 0)\n"
    "modes opened: 3\n"
    "cars bought: Streak (3000)\n"
    "car driven last: Streak\n"
    "daily rewards: 1 claimed (Got 100 Gold)\n";

// Six level runs: the daily reward of day 1 on the way in, five of mode 1 with the first
// car, the purchase of the second, and the first level of the mode that opens. (The claim
// adds four frames in the menu, and the hash mixes every physics step, empty ones too.)
TEST(Determinism, ACampaignSeedGivesTheSameSummaryAndPhysicsHash) {
    const sc::test::ProcessResult r = playSixLevels();
    ASSERT_EQ(r.code, 0) << r.err;
    // The network's frequency cap (data/ads.json) lets one interstitial through in these
    // three minutes of play, where it filled every request before.
    EXPECT_EQ(withoutMachineLines(r.out), std::string(kSixLevelsPlayed) +
                                              "adverts: 1 closed, 0 rewarded watched; second chance 0 taken of 0 offered\n"
                                              "simulated time: 189.0 s real, 169.4 s game, 11042 frames\n"
                                              "physics hash: 933f0972216241a7\n"
                                              "log: 0 warnings, 4 errors\n");
    EXPECT_EQ(progressLines(r.err),
              "autoplay: 1/6 played, mode 1 level 1 won in 18.3 s, coins 700\n"
              "autoplay: 2/6 played, mode 1 level 2 won in 29.5 s, coins 1300\n"
              "autoplay: 3/6 played, mode 1 level 3 won in 29.3 s, coins 1900\n"
              "autoplay: 4/6 played, mode 1 level 4 won in 33.8 s, coins 2500\n"
              "autoplay: 5/6 played, mode 1 level 5 won in 35.5 s, coins 3100\n"
              "autoplay: 6/6 played, mode 3 level 1 won in 21.3 s, coins 700\n");
}

// With the cap lifted the campaign is the one from before the network had a cap, to the
// bit: the cap is all that changed it.
TEST(Determinism, WithTheAdvertCapLiftedTheCampaignIsAsBeforeTheCap) {
    const sc::test::ProcessResult r = playSixLevels({"--ads-cap", "0"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(withoutMachineLines(r.out), std::string(kSixLevelsPlayed) +
                                              "adverts: 9 closed, 0 rewarded watched; second chance 0 taken of 0 offered\n"
                                              "simulated time: 227.7 s real, 170.9 s game, 10977 frames\n"
                                              "physics hash: e9d5b1bfa2ca9213\n"
                                              "log: 0 warnings, 1 errors\n");
}

}  // namespace
