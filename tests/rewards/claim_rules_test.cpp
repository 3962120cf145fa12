// The timing rules of the daily reward on their own: scene hours as durations, the
// countdown text, and reading the stored claim moment back under any known culture.
#include "rewards/claim_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/pref_keys.hpp"
#include "engine/prefs/memory_prefs.hpp"

namespace {

using namespace std::chrono_literals;
namespace rules = game::claim_rules;
// A whole second on purpose of the comparisons below: the stored text has no fractions, so this
// moment survives a round trip unchanged.
const sc::SystemTime kStart{std::chrono::seconds{1718463845}};  // 2024-06-15 15:04:05 UTC

// Hours arrive as floats and are rounded to whole milliseconds. 0.033333335 h comes to about
// 120.000006 s and has to give exactly 120 s, or a claim made right on the limit would count as
// early. Negative hours and NaN give zero.
TEST(ClaimRules, SceneHoursAreTakenToTheMillisecond) {
    struct Case {
        float hours;
        rules::Duration expected;
    };
    const Case cases[] = {
        {0.016666668f, 60s},  // one minute as a float is a few microseconds over
        {0.033333335f, 120s},
        {24, 24h},
        {25, 25h},
        {0.5f, 30min},
        {0, 0s},
        {-3, 0s},
        {std::numeric_limits<float>::quiet_NaN(), 0s},
    };
    for (const Case& c : cases) EXPECT_EQ(rules::hours(c.hours), c.expected) << c.hours;
}

// Both limits belong to the open window: with 24 h and 48 h it runs from exactly 24 h to exactly
// 48 h, and one nanosecond to either side falls outside.
TEST(ClaimRules, WindowsOfAClaim) {
    const rules::Duration cd = 24h, dl = 48h;
    struct Case {
        // The time from the last claim to now. A negative value puts the claim in the future, as
        // happens when the clock is set back.
        std::optional<sc::SystemTime::duration> elapsed;
        rules::Window expected;
    };
    const Case cases[] = {
        {std::nullopt, rules::Window::NeverClaimed},
        {0s, rules::Window::CoolingDown},
        {24h - 1ns, rules::Window::CoolingDown},
        {24h, rules::Window::Open},
        {48h, rules::Window::Open},
        {48h + 1ns, rules::Window::Lapsed},
        {-1s, rules::Window::CoolingDown},     // the clock was set back
        {-1000h, rules::Window::CoolingDown},  // however far
    };
    for (const Case& c : cases) {
        // The claim moment is reckoned back from a fixed now, so an elapsed time of -1 s gives a
        // claim one second after kStart.
        const std::optional<sc::SystemTime> last =
            c.elapsed ? std::optional<sc::SystemTime>(kStart - *c.elapsed) : std::nullopt;
        EXPECT_EQ(rules::window(last, kStart, cd, dl), c.expected)
            << (c.elapsed ? std::chrono::duration_cast<std::chrono::seconds>(*c.elapsed).count() : -1);
    }
    EXPECT_FALSE(rules::claimAllowed(rules::Window::CoolingDown));
    // A lapsed claim may still be made. The lapse costs the streak, not the reward.
    EXPECT_TRUE(rules::claimAllowed(rules::Window::Lapsed));
}

TEST(ClaimRules, CountdownShowsTheHoursBelowADayAndNeverLessThanNothing) {
    struct Case {
        rules::Duration left;
        const char* text;
    };
    // Whole days are dropped and not added to the hours: 247 h and 6 s are ten days and 07:00:06.
    // Parts of a second are cut off, so 59.999 s shows 59. Anything negative shows zero, even -(25
    // h + 1 min), which would otherwise leave a rest of its own.
    const Case cases[] = {
        {1h + 2min + 3s, "01:02:03"}, {23h + 59min + 59s, "23:59:59"},  {24h, "00:00:00"},
        {24h + 59min, "00:59:00"},    {59s + 999ms, "00:00:59"},        {0s, "00:00:00"},
        {-5s, "00:00:00"},            {-(25h + 1min), "00:00:00"},      {240h + 7h + 6s, "07:00:06"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::countdown(c.left), c.text)
            << std::chrono::duration_cast<std::chrono::milliseconds>(c.left).count() << " ms";
}

TEST(ClaimRules, TheStoredMomentIsWrittenInTheCultureAndReadBackUnderAnyKnownOne) {
    struct Case {
        const char* writer;
        const char* reader;
        std::optional<std::string> readBy;  // none: the reader's own culture read it
    };
    // The reader tries its own culture first and leaves readBy empty when that works. Only then do
    // the others get a turn, and readBy names the one that succeeded.
    const Case cases[] = {
        {"en-US", "en-US", std::nullopt}, {"de-DE", "de-DE", std::nullopt}, {"ja-JP", "ja-JP", std::nullopt},
        {"de-DE", "en-US", "de-DE"},      {"en-US", "de-DE", "en-US"},      {"ja-JP", "fr-FR", "ja-JP"},
        {"en-US", "C", "en-US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.writer) + " read in " + c.reader);
        sc::MemoryPrefs prefs;
        // The 700 ms tell cutting off from rounding: a rounded text would show the next second,
        // while the checks below expect kStart itself.
        const sc::SystemTime moment = kStart + 700ms;
        rules::writeLastClaim(prefs, sc::Culture::byName(c.writer), moment);
        EXPECT_EQ(prefs.getString(game::keys::lastClaimedTime), sc::Culture::byName(c.writer).formatDateTime(kStart));
        const rules::LastClaim last = rules::readLastClaim(prefs, sc::Culture::byName(c.reader));
        EXPECT_FALSE(last.unreadable);
        EXPECT_EQ(last.moment, kStart) << "to the whole second";
        EXPECT_EQ(last.readBy, c.readBy);
    }
}

TEST(ClaimRules, AbsentEmptyAndUnreadableStoredTexts) {
    struct Case {
        std::optional<std::string> stored;
        bool unreadable;
    };
    // An empty text counts as absent and not as unreadable. The third text from the end lacks
    // nothing but a sensible form, the next has the en-US shape without AM or PM, and the last has
    // the de-DE shape but names a day that February does not have.
    const Case cases[] = {
        {std::nullopt, false}, {"", false}, {"yesterday", true}, {"6/15/2024 3:04:05", true}, {"31.02.2024 10:00:00", true},
    };
    const sc::Culture culture = sc::Culture::byName("en-US");
    for (const Case& c : cases) {
        sc::MemoryPrefs prefs;
        // With nothing stored the key stays absent, so the last check can tell "still absent" from
        // "written as empty".
        if (c.stored) prefs.setString(game::keys::lastClaimedTime, *c.stored);
        const rules::LastClaim last = rules::readLastClaim(prefs, culture);
        EXPECT_FALSE(last.moment) << c.stored.value_or("(absent)");
        EXPECT_EQ(last.unreadable, c.unreadable) << c.stored.value_or("(absent)");
        // The unreadable cases all have a stored text, so the optional may be dereferenced here.
        if (c.unreadable) {
            EXPECT_EQ(last.text, *c.stored);
        }
        EXPECT_EQ(prefs.getString(game::keys::lastClaimedTime), c.stored) << "reading writes nothing";
    }
}

}  // namespace
