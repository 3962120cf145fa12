/*
 * Feeds hand-made frame times, in seconds, to app::FrameStats and checks the percentiles, the
 * share of time spent in slow frames and the printed summary line. Each test fills its own object,
 * so no state passes between them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "frame_stats.hpp"

namespace {

TEST(FrameStats, PercentilesAreNearestRankOverTheFrameTimes) {
    app::FrameStats stats;
    EXPECT_EQ(stats.median(), 0) << "no frames, no figures";
    EXPECT_EQ(stats.max(), 0);
    for (int i = 100; i >= 1; --i) stats.add(i / 1000.0);  // 1 ms .. 100 ms, out of order
    struct Case {
        double share, seconds;
    };
    // With 100 frames the rank is the share times 100, rounded up: 0.011 gives 1.1, so the 2nd
    // shortest, 2 ms. Share 0 still takes the first.
    for (const Case& c : {Case{0.5, 0.050}, Case{0.99, 0.099}, Case{1.0, 0.100}, Case{0.0, 0.001}, Case{0.011, 0.002}})
        EXPECT_DOUBLE_EQ(stats.percentile(c.share), c.seconds) << c.share;
    EXPECT_DOUBLE_EQ(stats.max(), 0.100);

    std::ostringstream out;
    stats.print(out);
    // The times add up to 5050 ms; frames of 17 ms and more make 4914 of it, 97.3 %, those of 34
    // ms and more 4489, 88.9 %.
    EXPECT_EQ(out.str(),
              "frames: 100, frame time median 50.0 ms (20.0 fps), p99 99.0 ms, max 100.0 ms; "
              "time in frames over 1/60 s 97.3 % (steady), over 1/30 s 88.9 % (typical)\n");
}

// The share of time, not of frames: three slow frames of 100 take most of the run.
TEST(FrameStats, TimeInSlowFramesIsAShareOfTheRunsTime) {
    app::FrameStats stats;
    EXPECT_EQ(stats.timeShareOver(1 / 60.0), 0) << "no frames";
    for (int i = 0; i < 97; ++i) stats.add(0.010);
    stats.add(0.020);  // over 1/60 s only
    stats.add(0.050);
    stats.add(0.100);
    const double total = 97 * 0.010 + 0.020 + 0.050 + 0.100;
    EXPECT_DOUBLE_EQ(stats.timeShareOver(1 / 60.0), 0.170 / total);
    EXPECT_DOUBLE_EQ(stats.timeShareOver(1 / 30.0), 0.150 / total);
    EXPECT_DOUBLE_EQ(stats.timeShareOver(1.0), 0);
    EXPECT_EQ(stats.median(), 0.010) << "the median alone shows none of it";
}

TEST(FrameStats, OneLongFrameShowsInTheMaxButNotTheMedian) {
    app::FrameStats stats;
    for (int i = 0; i < 599; ++i) stats.add(1 / 60.0);
    stats.add(0.25);
    EXPECT_DOUBLE_EQ(stats.median(), 1 / 60.0);
    // Rank 594 of 600, still short of the long frame at 600.
    EXPECT_DOUBLE_EQ(stats.p99(), 1 / 60.0);
    EXPECT_DOUBLE_EQ(stats.max(), 0.25);
}

}  // namespace
