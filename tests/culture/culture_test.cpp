/*
 * Checks how a Culture writes moments as text and reads them back, groups the digits of integers,
 * and is picked by name or from the environment. The tables hold expected texts written out by
 * hand, and SCOPED_TRACE names the row at fault. A seeded random sweep adds the general rule that
 * parsing undoes formatting to the whole second. The environment tests share a fixture that clears
 * two locale variables before a test and restores them after it, since these belong to the whole
 * process.
 */
#include "platform/culture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sc {
namespace {

using namespace std::chrono;

// SystemTime counts nanoseconds in 64 bits, so s must lie between -9223372036 and 9223372036;
// beyond that the conversion from seconds overflows.
SystemTime epochSeconds(int64_t s) { return SystemTime{seconds{s}}; }

// Builds a UTC moment from calendar fields with the standard library's calendar, so it does not
// lean on Culture. The time fields are simply added to midnight and not checked: an hour of 24
// would give the next day.
SystemTime civil(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return SystemTime{sys_days{year{y} / month{mo} / day{d}}} + hours{h} + minutes{mi} + seconds{s};
}

// The round-trip sweep runs over these names, so a culture missing here is not swept.
const char* const kAllCultures[] = {"", "en-US", "en-GB", "de-DE", "fr-FR", "ja-JP"};

// Epoch values come from `date -u`, not from the calendar code under test.
TEST(CultureDateTime, FormatsTheGeneralPatternOfEachCulture) {
    // The text serves in both directions, as the expected output and as the input to parse, so it
    // must be exactly what the culture writes and the epoch must be a whole second.
    struct Case {
        const char* culture;
        int64_t epoch;
        const char* text;
    };
    const Case cases[] = {
        // 2024-06-15 15:04:05
        {"en-US", 1718463845, "6/15/2024 3:04:05 PM"},
        {"en-GB", 1718463845, "15/06/2024 15:04:05"},
        {"de-DE", 1718463845, "15.06.2024 15:04:05"},
        {"fr-FR", 1718463845, "15/06/2024 15:04:05"},
        {"ja-JP", 1718463845, "2024/06/15 15:04:05"},
        {"", 1718463845, "06/15/2024 15:04:05"},
        // midnight and noon, and the hours around the 12-hour switches
        {"en-US", 1704067200, "1/1/2024 12:00:00 AM"},
        {"en-US", 1704070799, "1/1/2024 12:59:59 AM"},
        {"en-US", 1704110399, "1/1/2024 11:59:59 AM"},
        {"en-US", 1704110400, "1/1/2024 12:00:00 PM"},
        {"en-US", 1704113999, "1/1/2024 12:59:59 PM"},
        {"en-US", 1704114000, "1/1/2024 1:00:00 PM"},
        {"en-US", 1704153599, "1/1/2024 11:59:59 PM"},
        {"ja-JP", 1704067200, "2024/01/01 0:00:00"},
        {"ja-JP", 1704110400, "2024/01/01 12:00:00"},
        {"de-DE", 1704067200, "01.01.2024 00:00:00"},
        {"en-GB", 1704110400, "01/01/2024 12:00:00"},
        {"", 1704067200, "01/01/2024 00:00:00"},
        // single-digit fields: padded only where the pattern doubles the letter
        {"en-US", 1252487349, "9/9/2009 9:09:09 AM"},
        {"ja-JP", 1252487349, "2009/09/09 9:09:09"},
        {"de-DE", 1252487349, "09.09.2009 09:09:09"},
        {"", 1252487349, "09/09/2009 09:09:09"},
        {"en-US", 1709191800, "2/29/2024 7:30:00 AM"},
        // before 2000 and before 1970
        {"", 946684799, "12/31/1999 23:59:59"},
        {"en-US", 0, "1/1/1970 12:00:00 AM"},
        {"en-US", -1, "12/31/1969 11:59:59 PM"},
        {"de-DE", -1, "31.12.1969 23:59:59"},
        {"fr-FR", -2203891200, "01/03/1900 00:00:00"},  // 1900 is no leap year
        {"en-GB", -9223372036, "21/09/1677 00:12:44"},  // earliest whole second we can hold
        // after 2038
        {"en-US", 2147483648, "1/19/2038 3:14:08 AM"},
        {"de-DE", 2147483648, "19.01.2038 03:14:08"},
        {"ja-JP", 4107542400, "2100/03/01 0:00:00"},
        {"ja-JP", 9223372036, "2262/04/11 23:47:16"},  // latest whole second we can hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("culture '") + c.culture + "', epoch " + std::to_string(c.epoch));
        const Culture culture = Culture::byName(c.culture);
        EXPECT_EQ(culture.formatDateTime(epochSeconds(c.epoch)), c.text);
        EXPECT_EQ(culture.parseDateTime(c.text), epochSeconds(c.epoch));
    }
}

// Text holds whole seconds, so a moment is written as the second it lies in, also before 1970,
// where rounding down moves away from zero.
TEST(CultureDateTime, FractionsOfASecondAreCutTowardThePast) {
    const Culture enUs = Culture::byName("en-US");
    // One nanosecond short of 3:04:06 must still read 3:04:05.
    EXPECT_EQ(enUs.formatDateTime(epochSeconds(1718463845) + nanoseconds{999'999'999}), "6/15/2024 3:04:05 PM");
    // Cutting toward zero would give 1/1/1970 12:00:00 AM, a second that has not begun.
    EXPECT_EQ(enUs.formatDateTime(SystemTime{milliseconds{-500}}), "12/31/1969 11:59:59 PM");
    // The very first representable instant lies inside a second we cannot hold.
    const std::string first = enUs.formatDateTime(SystemTime::min());
    // The minimum is about -9223372036.85 s, which rounds down to -9223372037, one second before
    // the earliest whole second that fits. The text can be written, but reading it back must fail
    // instead of overflowing.
    EXPECT_EQ(first, "9/21/1677 12:12:43 AM");
    EXPECT_EQ(enUs.parseDateTime(first), std::nullopt);
    // The maximum rounds down to 9223372036, which fits, so this end of the range has no such gap.
    EXPECT_EQ(enUs.formatDateTime(SystemTime::max()), "4/11/2262 11:47:16 PM");
}

TEST(CultureDateTime, ParseInvertsFormatForManyMoments) {
    // The fixed seed makes a failure repeatable with the same standard library; how the
    // distributions map the generator's output may differ between libraries.
    std::mt19937_64 random(20240615);
    std::uniform_int_distribution<int64_t> anyInstant(SystemTime::min().time_since_epoch().count(),
                                                      SystemTime::max().time_since_epoch().count());
    // The full range spans about 584 years, so only about one draw in eight would land in these
    // 70. The second distribution makes up for that.
    std::uniform_int_distribution<int64_t> nearNow(civil(1990, 1, 1, 0, 0, 0).time_since_epoch().count(),
                                                   civil(2060, 1, 1, 0, 0, 0).time_since_epoch().count());
    std::vector<SystemTime> moments;
    for (int i = 0; i < 1500; ++i) moments.push_back(SystemTime{nanoseconds{anyInstant(random)}});
    for (int i = 0; i < 1500; ++i) moments.push_back(SystemTime{nanoseconds{nearNow(random)}});
    // Every day of a leap year and of a century year that is not one, at varied hours.
    for (int y : {2024, 2100}) {
        for (sys_days d = sys_days{year{y} / 1 / 1}; d < sys_days{year{y + 1} / 1 / 1}; d += days{1}) {
            // The day number since 1970 drives the time of day, so it shifts from one day to the
            // next. 1 January 2024 is day 19723, which gives 19:43:01. Both years lie after 1970,
            // so the remainders are not negative.
            const int n = static_cast<int>(d.time_since_epoch().count());
            moments.push_back(SystemTime{d} + hours{n % 24} + minutes{n % 60} + seconds{(n * 7) % 60});
        }
    }

    for (const char* name : kAllCultures) {
        SCOPED_TRACE(std::string("culture '") + name + "'");
        const Culture culture = Culture::byName(name);
        int failures = 0;
        for (SystemTime moment : moments) {
            // The text drops the fraction, so what comes back can only equal the moment rounded
            // down.
            const auto whole = floor<seconds>(moment);
            // A second before the first whole one that fits would overflow when turned back into a
            // SystemTime below.
            if (whole < ceil<seconds>(SystemTime::min())) continue;  // see FractionsOfASecond...
            const std::string text = culture.formatDateTime(moment);
            const std::optional<SystemTime> back = culture.parseDateTime(text);
            // An empty optional compares unequal to any moment, so a failed parse counts as well.
            // The count goes up only on a mismatch, and printing stops after five so that a broken
            // pattern does not flood the log.
            if (back != SystemTime{whole} && ++failures <= 5) {
                ADD_FAILURE() << "'" << text << "' did not read back as the moment it was written from";
            }
        }
        // Reports the full count, including the failures that were not printed.
        EXPECT_EQ(failures, 0);
    }
}

TEST(CultureDateTime, ParseToleratesSurroundingWhitespaceLeadingZerosAndDesignatorCase) {
    const SystemTime expected = epochSeconds(1718463845);
    struct Case {
        const char* culture;
        const char* text;
    };
    // All rows mean the same moment. Reading is looser than writing here: en-US writes \"6\" and
    // \"3\" but also takes \"06\" and \"03\". Whitespace is forgiven at the ends only; the next
    // test rejects a doubled space in the middle.
    const Case cases[] = {
        {"en-US", "  6/15/2024 3:04:05 PM"},
        {"en-US", "6/15/2024 3:04:05 PM \t\r\n"},
        {"en-US", "06/15/2024 03:04:05 PM"},
        {"en-US", "6/15/2024 3:04:05 pm"},
        {"en-US", "6/15/2024 3:04:05 Pm"},
        {"ja-JP", "2024/06/15 15:04:05\n"},
        {"de-DE", " 15.06.2024 15:04:05 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " '" + c.text + "'");
        EXPECT_EQ(Culture::byName(c.culture).parseDateTime(c.text), expected);
    }
}

TEST(CultureDateTime, ParseRejectsMalformedAndOutOfRangeText) {
    struct Case {
        const char* culture;
        // A std::string and not a char pointer, so that a row can hold a NUL byte. That row gives
        // its length, 21, which is the 20 visible characters and the NUL; without the length the
        // text would end early and be valid.
        std::string text;
    };
    // Many en-US rows change one thing in \"6/15/2024 3:04:05 PM\", which parses, so a row shows
    // which single rule turned it down. The other cultures add rules en-US cannot show, such as
    // hour 24 on a 24-hour clock or a month that needs two digits.
    const Case cases[] = {
        {"en-US", ""},
        {"en-US", "   "},
        {"en-US", "garbage"},
        {"en-US", "6/15/2024"},                    // no time
        {"en-US", "6/15/2024 3:04:05"},            // no designator
        {"en-US", "6/15/2024 3:04:05 PMX"},        // trailing junk
        {"en-US", "6/15/2024 3:04:05 XM"},
        {"en-US", "6/15/2024 3:04:05 P"},
        {"en-US", "6/15/2024  3:04:05 PM"},        // doubled separator
        {"en-US", "6/15/2024T3:04:05 PM"},
        {"en-US", "6-15-2024 3:04:05 PM"},
        {"en-US", "6/15/24 3:04:05 PM"},           // two-digit year
        {"en-US", "6/15/02024 3:04:05 PM"},
        {"en-US", "+6/15/2024 3:04:05 PM"},
        {"en-US", "-6/15/2024 3:04:05 PM"},
        {"en-US", "615/15/2024 3:04:05 PM"},       // three-digit month
        {"en-US", "6/15/2024 3:4:05 PM"},          // minutes need two digits
        {"en-US", "6/15/2024 3:04:5 PM"},
        {"en-US", "13/15/2024 3:04:05 PM"},        // month 13
        {"en-US", "0/15/2024 3:04:05 PM"},
        {"en-US", "6/0/2024 3:04:05 PM"},
        {"en-US", "6/31/2024 3:04:05 PM"},
        {"en-US", "2/30/2024 3:04:05 PM"},
        {"en-US", "2/29/2023 3:04:05 PM"},         // not a leap year
        {"en-US", "6/15/2024 13:04:05 PM"},        // 12-hour clock
        {"en-US", "6/15/2024 0:04:05 AM"},
        {"en-US", "6/15/2024 25:04:05 PM"},
        {"en-US", "6/15/2024 3:60:05 PM"},
        {"en-US", "6/15/2024 3:04:60 PM"},         // no leap seconds
        {"en-US", std::string("6/15/2024 3:04:05 PM\0", 21)},
        {"en-US", "1/1/1600 12:00:00 AM"},         // beyond what SystemTime holds
        {"en-US", "12/31/9999 11:59:59 PM"},
        {"de-DE", "32.01.2024 10:00:00"},
        {"de-DE", "29.02.2100 10:00:00"},          // 2100 is no leap year
        {"de-DE", "15.06.2024 24:00:00"},
        {"de-DE", "15.06.2024 15.04.05"},
        {"de-DE", "15.6.2024 15:04:05"},           // MM wants two digits
        {"ja-JP", "2024/6/15 15:04:05"},
        {"ja-JP", "2024/06/15 15:04:05 PM"},
        {"", "06/15/2024 15:04"},
        {"", "00/15/2024 15:04:05"},
        {"fr-FR", "15/13/2024 15:04:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " '" + c.text + "'");
        // Bad text must be reported by an empty optional; an exception would fail the test too.
        EXPECT_EQ(Culture::byName(c.culture).parseDateTime(c.text), std::nullopt);
    }
}

// A saved text read under another culture either fails or, where the patterns agree on
// their shape, silently reads another day: the fields are not self-describing.
TEST(CultureDateTime, TextOfAnotherCultureFailsOrIsReadByTheReadersPattern) {
    struct Case {
        const char* reader;
        const char* text;
        // Empty where the reader must refuse the text, otherwise the moment the reader's own
        // pattern yields, which need not be the one the writer meant.
        std::optional<SystemTime> result;
    };
    const Case cases[] = {
        {"en-US", "15.06.2024 15:04:05", std::nullopt},     // de-DE text
        {"en-US", "15/06/2024 15:04:05", std::nullopt},     // en-GB: month 15
        {"en-US", "05/06/2024 10:04:05", std::nullopt},     // en-GB, day <= 12: no designator
        {"en-US", "2024/06/15 15:04:05", std::nullopt},     // ja-JP
        {"de-DE", "6/15/2024 3:04:05 PM", std::nullopt},    // en-US
        {"en-GB", "6/15/2024 3:04:05 PM", std::nullopt},
        {"en-GB", "06/15/2024 15:04:05", std::nullopt},     // invariant: month 15
        {"ja-JP", "15/06/2024 15:04:05", std::nullopt},
        {"", "1/2/2024 3:04:05 AM", std::nullopt},          // en-US
        // en-GB 5 June read by the invariant culture: 6 May, no error.
        {"", "05/06/2024 10:04:05", civil(2024, 5, 6, 10, 4, 5)},
        // en-GB and fr-FR write dates alike.
        {"fr-FR", "15/06/2024 15:04:05", civil(2024, 6, 15, 15, 4, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("reader '") + c.reader + "', text '" + c.text + "'");
        EXPECT_EQ(Culture::byName(c.reader).parseDateTime(c.text), c.result);
    }
}

TEST(CultureNumber, GroupsThousandsWithTheCulturesSeparator) {
    // The magnitude of the minimum does not fit in int64_t, so a formatter that simply negated the
    // value would overflow on it.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* culture;
        int64_t value;
        const char* text;
    };
    // Groups of three are counted from the right and the sign is not a digit: -999 stays whole
    // while -1000 becomes \"-1,000\". Zeros inside a group must survive, as in 100,000. The fr-FR
    // separator is the narrow no-break space, which takes three bytes in UTF-8, so such texts have
    // more bytes than visible characters.
    const Case cases[] = {
        {"en-US", 0, "0"},
        {"en-US", 7, "7"},
        {"en-US", -7, "-7"},
        {"en-US", 999, "999"},
        {"en-US", -999, "-999"},
        {"en-US", 1000, "1,000"},
        {"en-US", -1000, "-1,000"},
        {"en-US", 600, "600"},
        {"en-US", 100000, "100,000"},
        {"en-US", 999999, "999,999"},
        {"en-US", 1234567, "1,234,567"},
        {"en-US", -1234567, "-1,234,567"},
        {"en-US", kMax, "9,223,372,036,854,775,807"},
        {"en-US", kMin, "-9,223,372,036,854,775,808"},
        {"en-GB", 1234567, "1,234,567"},
        {"ja-JP", 1234567, "1,234,567"},
        {"", 1234567, "1,234,567"},
        {"de-DE", 1234567, "1.234.567"},
        {"de-DE", -1000, "-1.000"},
        {"de-DE", kMin, "-9.223.372.036.854.775.808"},
        {"fr-FR", 1234567, "1\u202F234\u202F567"},
        {"fr-FR", -1000, "-1\u202F000"},
        {"fr-FR", 999, "999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("culture '") + c.culture + "', value " + std::to_string(c.value));
        EXPECT_EQ(Culture::byName(c.culture).formatNumber(c.value), c.text);
    }
}

TEST(CultureLookup, ByNameAcceptsLocaleSpellings) {
    struct Case {
        const char* input;
        const char* name;
        bool known;
    };
    // Case, underscore or hyphen, and a suffix after a dot or an at sign make no difference.
    // Language and region must both match: \"en\" alone and \"de_AT\" do not fall to a near
    // relative but give the invariant culture with known set to false.
    const Case cases[] = {
        {"en-US", "en-US", true},
        {"en_US", "en-US", true},
        {"en_US.UTF-8", "en-US", true},
        {"EN-us", "en-US", true},
        {"de_DE.utf8", "de-DE", true},
        {"de_DE@euro", "de-DE", true},
        {"fr_FR.UTF-8", "fr-FR", true},
        {"ja_JP.eucJP", "ja-JP", true},
        {"en_GB", "en-GB", true},
        {"C", "", true},
        {"c", "", true},
        {"POSIX", "", true},
        {"posix", "", true},
        {"C.UTF-8", "", true},
        {"", "", true},
        {"xx_YY", "", false},
        {"en", "", false},
        {"de_AT.UTF-8", "", false},
        {" en_US", "", false},
        {"en-US-x", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("input '") + c.input + "'");
        // Starts as the opposite of the expected answer, so a lookup that forgets to write it
        // fails in both directions.
        bool known = !c.known;
        const Culture culture = Culture::byName(c.input, &known);
        EXPECT_EQ(culture.name(), c.name);
        // An unknown name and \"C\" both yield the invariant culture, so only this flag tells them
        // apart.
        EXPECT_EQ(known, c.known);
        EXPECT_EQ(culture, Culture::byName(c.name));
    }
    EXPECT_EQ(Culture::byName("de_DE").formatNumber(1000), "1.000");  // no out-parameter
    EXPECT_EQ(Culture{}, Culture::invariant());
}

// Saves LC_ALL and LANG and puts them back, so the tests can set them freely.
class CultureEnvironment : public testing::Test {
protected:
    // The value is copied before the variable is removed, because the pointer from getenv need not
    // stay valid afterwards. Each test then starts with both variables unset, whatever the machine
    // has.
    void SetUp() override {
        for (Saved& s : saved_) {
            const char* value = std::getenv(s.variable);
            s.had = value != nullptr;
            if (s.had) s.value = value;
            unsetenv(s.variable);
        }
    }
    void TearDown() override {
        for (const Saved& s : saved_) {
            if (s.had) {
                // The last argument lets setenv overwrite what the test left behind.
                setenv(s.variable, s.value.c_str(), 1);
            } else {
                // A variable that was absent must be removed again; setting it to an empty text
                // would not be the same state.
                unsetenv(s.variable);
            }
        }
    }

private:
    struct Saved {
        const char* variable;
        // Tells a variable that was unset from one that was set but empty.
        bool had = false;
        std::string value;
    };
    Saved saved_[2] = {{"LC_ALL", false, {}}, {"LANG", false, {}}};
};

TEST_F(CultureEnvironment, LcAllWinsOverLang) {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(Culture::fromEnvironment().name(), "de-DE");
}

// An empty LC_ALL counts as not set, so both halves must give the LANG culture.
TEST_F(CultureEnvironment, EmptyLcAllFallsBackToLang) {
    setenv("LC_ALL", "", 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(Culture::fromEnvironment().name(), "ja-JP");
    unsetenv("LC_ALL");
    EXPECT_EQ(Culture::fromEnvironment().name(), "ja-JP");
}

// The first variable that is not empty decides, even if its name is unknown; LANG is not tried as
// a second guess.
TEST_F(CultureEnvironment, UnknownLcAllDoesNotFallBackToLang) {
    setenv("LC_ALL", "xx_XX.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(Culture::fromEnvironment(), Culture::invariant());
}

// Three ways to end up without a culture: both variables unset, both empty, and a LANG that names
// the C locale.
TEST_F(CultureEnvironment, NothingSetIsInvariant) {
    EXPECT_EQ(Culture::fromEnvironment(), Culture::invariant());
    setenv("LC_ALL", "", 1);
    setenv("LANG", "", 1);
    EXPECT_EQ(Culture::fromEnvironment(), Culture::invariant());
    setenv("LANG", "C.UTF-8", 1);
    EXPECT_EQ(Culture::fromEnvironment(), Culture::invariant());
}

}  // namespace
}  // namespace sc

namespace {

TEST(CultureLookup, KnownListsEveryCultureOnceTheInvariantFirst) {
    std::vector<std::string> names;
    for (const sc::Culture& c : sc::Culture::known()) {
        names.push_back(c.name());
        bool known = false;
        EXPECT_EQ(sc::Culture::byName(c.name(), &known), c);
        EXPECT_TRUE(known) << c.name();
    }
    // Comparing the whole list checks the order and catches a missing or repeated culture at once,
    // so a new culture has to be added here too.
    EXPECT_EQ(names, (std::vector<std::string>{"", "en-US", "en-GB", "de-DE", "fr-FR", "ja-JP"}));
}

}  // namespace
