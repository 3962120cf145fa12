#include <gtest/gtest.h>

#include <string>

#include "platform/log.hpp"

namespace {

// The log keeps its newest lines only, however long the session; marks keep counting every
// line written, so a reader that kept a mark never reads a line twice or misses a kept one.
TEST(LogRing, KeepsTheNewestLinesAndMarksStayValid) {
    sc::Log log;
    size_t sunk = 0;
    log.setSink([&](const sc::LogLine&) { ++sunk; });
    const size_t total = 3 * sc::Log::kCapacity + 7;
    for (size_t n = 0; n < total; ++n) log.info(std::to_string(n));
    EXPECT_EQ(sunk, total) << "every line still reaches the sink";
    EXPECT_EQ(log.mark(), total);
    EXPECT_EQ(log.oldestMark(), total - sc::Log::kCapacity);
    struct Case {
        size_t mark, first, count;
    } cases[] = {
        {total - 1, total - 1, 1},
        {total, 0, 0},
        {total + 5, 0, 0},
        {log.oldestMark(), log.oldestMark(), sc::Log::kCapacity},
        {log.oldestMark() - 1, log.oldestMark(), sc::Log::kCapacity},
        {0, log.oldestMark(), sc::Log::kCapacity},
    };
    for (const Case& c : cases) {
        const auto got = log.since(c.mark);
        ASSERT_EQ(got.size(), c.count) << c.mark;
        if (c.count) EXPECT_EQ(got.front().text, std::to_string(c.first)) << c.mark;
    }
    EXPECT_EQ(log.count("7", total - 10), 1u);
    EXPECT_FALSE(log.contains("0", total)) << "nothing from the next mark on";

    // A smaller ring gives up its oldest lines at once; a reader's mark goes on counting.
    const size_t before = log.mark();
    log.setCapacity(10);
    EXPECT_EQ(log.oldestMark(), before - 10);
    log.warning("next");
    EXPECT_EQ(log.since(before).size(), 1u);
    EXPECT_EQ(log.since(before).front().text, "next");
    EXPECT_EQ(log.since(0).size(), 10u);
}

}  // namespace
