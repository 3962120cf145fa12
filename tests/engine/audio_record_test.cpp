/*
 * Fills an audio record past its capacity and checks that marks, which are running counts of clips
 * played, still find the right clips after old ones were dropped.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/audio.hpp"

namespace {

// The clip's name is its running number, so a clip that comes back tells where it stood.
sc::PlayedClip clip(size_t n) { return sc::PlayedClip{std::to_string(n), "Source", 0, false}; }

// Past its capacity the record drops its oldest half; marks keep counting every clip.
TEST(AudioRecord, MarksStayValidAcrossADrop) {
    sc::Audio audio;
    const size_t total = sc::Audio::kCapacity + 1;
    for (size_t n = 0; n < total; ++n) audio.recordPlay(clip(n));
    EXPECT_EQ(audio.mark(), total);
    EXPECT_EQ(audio.oldestMark(), total - sc::Audio::kCapacity / 2);
    EXPECT_EQ(audio.played().size(), sc::Audio::kCapacity / 2);
    struct Case {
        // first is compared only when count is not zero.
        size_t mark, first, count;
    } cases[] = {
        {total - 1, total - 1, 1},
        {total, 0, 0},
        {total + 5, 0, 0},
        {audio.oldestMark(), audio.oldestMark(), sc::Audio::kCapacity / 2},
        {audio.oldestMark() - 1, audio.oldestMark(), sc::Audio::kCapacity / 2},
        {0, audio.oldestMark(), sc::Audio::kCapacity / 2},
    };
    for (const Case& c : cases) {
        const auto got = audio.since(c.mark);
        ASSERT_EQ(got.size(), c.count) << c.mark;
        if (c.count) {
            EXPECT_EQ(got.front().clip, std::to_string(c.first)) << c.mark;
        }
    }
    // A second drop goes on counting from the first.
    for (size_t n = total; n < total + sc::Audio::kCapacity / 2; ++n) audio.recordPlay(clip(n));
    EXPECT_EQ(audio.mark(), total + sc::Audio::kCapacity / 2);
    EXPECT_EQ(audio.since(audio.mark() - 2).front().clip, std::to_string(audio.mark() - 2));
    EXPECT_EQ(audio.since(audio.oldestMark()).front().clip, std::to_string(audio.oldestMark()));
}

}  // namespace
