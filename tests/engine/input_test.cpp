// Key state as behaviours read it, frame by frame: edges last exactly one frame, and a key
// pressed and released between two frames is held for that one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.hpp"

namespace {

struct Frame {
    std::vector<std::string> actions;  // "+W" presses W before the frame, "-W" releases it
    bool held, down, up;
};

struct InputCase {
    const char* name;
    std::vector<Frame> frames;
};

class KeyFrames : public ::testing::TestWithParam<InputCase> {};

TEST_P(KeyFrames, EdgesLastOneFrameAndHoldsStay) {
    sc::Input in;
    int n = 0;
    for (const Frame& f : GetParam().frames) {
        for (const std::string& a : f.actions) (a[0] == '+') ? in.press(sc::key::W) : in.release(sc::key::W);
        in.beginFrame();
        EXPECT_EQ(in.keyHeld(sc::key::W), f.held) << GetParam().name << " frame " << n;
        EXPECT_EQ(in.keyDown(sc::key::W), f.down) << GetParam().name << " frame " << n;
        EXPECT_EQ(in.keyUp(sc::key::W), f.up) << GetParam().name << " frame " << n;
        EXPECT_FALSE(in.keyHeld(sc::key::S)) << GetParam().name << " frame " << n;
        ++n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, KeyFrames,
    ::testing::Values(
        InputCase{"press_hold_release",
                  {{{"+W"}, true, true, false},
                   {{}, true, false, false},
                   {{}, true, false, false},
                   {{"-W"}, false, false, true},
                   {{}, false, false, false},
                   {{}, false, false, false}}},
        InputCase{"tap_between_two_frames",
                  {{{}, false, false, false},
                   {{"+W", "-W"}, true, true, true},
                   {{}, false, false, false},
                   {{}, false, false, false}}},
        InputCase{"release_and_press_again",
                  {{{"+W"}, true, true, false},
                   {{"-W", "+W"}, true, true, true},
                   {{}, true, false, false}}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
