#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/culture.hpp"

namespace sc {
namespace {

using namespace std::chrono;

SystemTime epochSeconds(int64_t s) { return SystemTime{seconds{s}}; }

TEST(FakeClock, MovesOnlyWhenTold) {
    FakeClock clock;
    EXPECT_EQ(clock.utcNow(), SystemTime{});
    EXPECT_EQ(clock.localNow(), SystemTime{});

    clock.set(epochSeconds(1718463845));
    EXPECT_EQ(clock.utcNow(), epochSeconds(1718463845));
    clock.advance(milliseconds{1500});
    EXPECT_EQ(clock.utcNow(), epochSeconds(1718463846) + milliseconds{500});
    clock.advance(-minutes{3});
    EXPECT_EQ(clock.utcNow(), epochSeconds(1718463846 - 180) + milliseconds{500});
    clock.set(epochSeconds(0));  // a device clock may be set back
    EXPECT_EQ(clock.utcNow(), epochSeconds(0));
}

TEST(FakeClock, LocalNowIsUtcShiftedByTheOffsetAndFollowsIt) {
    FakeClock clock(epochSeconds(1718463845), hours{9});
    EXPECT_EQ(clock.localOffset(), hours{9});
    EXPECT_EQ(clock.localNow(), epochSeconds(1718463845) + hours{9});
    // 15:04:05 UTC is already the next day in Tokyo.
    EXPECT_EQ(Culture::byName("ja-JP").formatDateTime(clock.localNow()), "2024/06/16 0:04:05");
    EXPECT_EQ(Culture::byName("ja-JP").formatDateTime(clock.utcNow()), "2024/06/15 15:04:05");

    clock.advance(hours{1});
    EXPECT_EQ(clock.localNow() - clock.utcNow(), hours{9});

    clock.setLocalOffset(-(hours{3} + minutes{30}));
    EXPECT_EQ(clock.localNow(), epochSeconds(1718463845) + hours{1} - hours{3} - minutes{30});
    EXPECT_EQ(clock.utcNow(), epochSeconds(1718463845) + hours{1});
}

// Sets TZ for one test and puts the old value back.
class SystemClockZone : public testing::Test {
protected:
    void SetUp() override {
        const char* value = std::getenv("TZ");
        had_ = value != nullptr;
        if (had_) old_ = value;
    }
    void TearDown() override {
        if (had_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // The two readings are taken microseconds apart; rounding to minutes leaves the offset.
    static minutes offsetOf(const SystemClock& clock) {
        const SystemTime utc = clock.utcNow();
        const SystemTime local = clock.localNow();
        return round<minutes>(local - utc);
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST_F(SystemClockZone, LocalOffsetFollowsTheTimeZone) {
    const SystemClock clock;
    setenv("TZ", "UTC0", 1);
    EXPECT_EQ(offsetOf(clock), minutes{0});
    // POSIX TZ counts west as positive: "JST-9" is nine hours east of UTC.
    setenv("TZ", "JST-9", 1);
    EXPECT_EQ(offsetOf(clock), hours{9});
    setenv("TZ", "<-0330>3:30", 1);
    EXPECT_EQ(offsetOf(clock), -(hours{3} + minutes{30}));
}

}  // namespace
}  // namespace sc
