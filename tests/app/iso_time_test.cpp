// The ISO 8601 moments of --clock and clock.set.
#include "iso_time.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono;

TEST(IsoTime, ReadsUtcMomentsWithFractionsAndZones) {
    const sc::SystemTime base{seconds{1718463845}};  // 2024-06-15T15:04:05Z
    struct Case {
        const char* text;
        sc::SystemTime expected;
    };
    // An offset is taken away to reach UTC: 17:04:05 less two hours, and 09:34:05 plus five and a
    // half, are both 15:04:05. With no zone the text is read as UTC.
    const Case cases[] = {
        {"2024-06-15T15:04:05Z", base},
        {"2024-06-15T15:04:05", base},
        {"2024-06-15T15:04:05.25Z", base + milliseconds{250}},
        {"2024-06-15T17:04:05+02:00", base},
        {"2024-06-15T09:34:05-0530", base},
        {"1970-01-01T00:00:00Z", sc::SystemTime{}},
        {"2024-02-29T00:00:00Z", sc::SystemTime{seconds{1709164800}}},
        {"1969-12-31T23:59:59Z", sc::SystemTime{seconds{-1}}},
    };
    for (const Case& c : cases) {
        const auto parsed = app::parseIsoTime(c.text);
        // Stops the test here, because the next line dereferences the result.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(IsoTime, RefusesWhatIsNotAMoment) {
    // The years 1600 and 2300 are well formed but out of range, while the next test reads 1678 and
    // 2261. February 29 is refused only for a year that is not a leap year.
    for (const char* text : {"", "2024-06-15", "2024-06-15 15:04:05Z", "2024-6-15T15:04:05Z", "2024-13-01T00:00:00Z",
                             "2023-02-29T00:00:00Z", "2024-06-31T00:00:00Z", "2024-06-15T24:00:00Z",
                             "2024-06-15T15:60:05Z", "2024-06-15T15:04:60Z", "2024-06-15T15:04:05.Z",
                             "2024-06-15T15:04:05+25:00", "2024-06-15T15:04:05ZZ", "1600-01-01T00:00:00Z",
                             "2300-01-01T00:00:00Z", "tomorrow"})
        EXPECT_FALSE(app::parseIsoTime(text)) << text;
}

TEST(IsoTime, FormatsWhatItReads) {
    // A fraction is written with three digits and left out when it is zero.
    for (const char* text : {"2024-06-15T15:04:05Z", "2024-06-15T15:04:05.250Z", "1969-12-31T23:59:59Z",
                             "1678-01-01T00:00:00Z", "2261-12-31T23:59:59.999Z"})
        EXPECT_EQ(app::formatIsoTime(*app::parseIsoTime(text)), text);
    // Passing false drops the closing Z.
    EXPECT_EQ(app::formatIsoTime(*app::parseIsoTime("2024-06-15T15:04:05Z"), false), "2024-06-15T15:04:05");
}

}  // namespace
