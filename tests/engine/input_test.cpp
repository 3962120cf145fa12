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

// A replay starts from the keyboard as a recorded run found it. Whatever moment the state is
// taken at (a press not yet seen, an edge of this frame, a held key), an Input restored
// from it goes on exactly as the original.
TEST(InputSnapshot, ARestoredKeyboardGoesOnAsTheOriginal) {
    using sc::key::W, sc::key::N;
    const std::vector<std::vector<std::pair<int, bool>>> frames = {
        {{W, true}}, {}, {{N, true}}, {{N, false}}, {{W, false}, {W, true}}, {}, {{W, false}}, {}};
    for (size_t at = 0; at <= frames.size(); ++at) {
        for (bool beforeFrame : {false, true}) {
            sc::Input a;
            size_t f = 0;
            auto events = [&](sc::Input& in, size_t frame) {
                for (auto [code, down] : frames[frame]) down ? in.press(code) : in.release(code);
            };
            for (; f < at; ++f) {
                events(a, f);
                a.beginFrame();
            }
            if (beforeFrame && f < frames.size()) events(a, f);  // pressed, not yet seen
            sc::Input b;
            b.restore(a.snapshot());
            EXPECT_EQ(b.snapshot(), a.snapshot());
            for (size_t g = f; g < frames.size() + 2; ++g) {
                if (g < frames.size() && !(beforeFrame && g == f)) {
                    events(a, g);
                    events(b, g);
                }
                a.beginFrame();
                b.beginFrame();
                for (int code : {W, N}) {
                    SCOPED_TRACE("taken before frame " + std::to_string(at) + (beforeFrame ? " with its presses" : "") +
                                 ", frame " + std::to_string(g) + ", key " + std::to_string(code));
                    EXPECT_EQ(b.keyHeld(code), a.keyHeld(code));
                    EXPECT_EQ(b.keyDown(code), a.keyDown(code));
                    EXPECT_EQ(b.keyUp(code), a.keyUp(code));
                }
            }
        }
    }
}

}  // namespace
