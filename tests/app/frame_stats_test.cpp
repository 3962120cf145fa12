/*
 * Feeds known frame times to the statistics and checks the percentiles and the printed summary.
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
    // For 100 frames a share of 0.011 is rank 1.1, rounded up to 2, hence 2 ms; share 0 gives the
    // shortest frame.
    for (const Case& c : {Case{0.5, 0.050}, Case{0.99, 0.099}, Case{1.0, 0.100}, Case{0.0, 0.001}, Case{0.011, 0.002}})
        EXPECT_DOUBLE_EQ(stats.percentile(c.share), c.seconds) << c.share;
    EXPECT_DOUBLE_EQ(stats.max(), 0.100);

    std::ostringstream out;
    stats.print(out);
    EXPECT_EQ(out.str(), "frames: 100, frame time median 50.0 ms (20.0 fps), p99 99.0 ms, max 100.0 ms\n");
}

TEST(FrameStats, OneLongFrameShowsInTheMaxButNotTheMedian) {
    app::FrameStats stats;
    for (int i = 0; i < 599; ++i) stats.add(1 / 60.0);
    // Sorted, this is frame 600, beyond rank 594 that p99 reads.
    stats.add(0.25);
    EXPECT_DOUBLE_EQ(stats.median(), 1 / 60.0);
    EXPECT_DOUBLE_EQ(stats.p99(), 1 / 60.0);
    EXPECT_DOUBLE_EQ(stats.max(), 0.25);
}

}  // namespace
