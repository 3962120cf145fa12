#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "platform/culture.hpp"

namespace sc {
class Prefs;
}

// The timing rules of the daily reward, free of any screen: when a claim is allowed, when
// the streak lapses, how the last claim is kept as text and what the countdown reads.
namespace game::claim_rules {

using Duration = std::chrono::system_clock::duration;

// A number of hours as the scene data gives it (a 32-bit float) as a duration, to the
// millisecond: one minute is 0.016666668 h as a float, a few microseconds over the minute,
// and a claim made one minute after the last must count as one minute after it. Negative
// and NaN read as 0.
Duration hours(float hoursValue);

// Where a claim stands, `elapsed` after the last one.
enum class Window {
    NeverClaimed,  // no claim on record: a claim is allowed and pays the current day
    CoolingDown,   // less than the cool-down since the last claim (or the clock went back): no claim
    Open,          // from the cool-down up to and including the deadline: the streak goes on
    Lapsed,        // past the deadline: the streak starts again at day 1
};
Window window(std::optional<sc::SystemTime> lastClaim, sc::SystemTime now, Duration coolDown, Duration deadLine);
bool claimAllowed(Window w);

// The last claim moment as kept in the saved settings.
struct LastClaim {
    std::optional<sc::SystemTime> moment;  // none: never claimed, or not readable
    // There was a text that no known culture reads as a moment (it is in `text`).
    bool unreadable = false;
    // The moment was read by a culture other than the current one (the device language
    // changed since the claim); its name ("" is the invariant culture).
    std::optional<std::string> readBy;
    std::string text;
};
// Reads "lastClaimedTime": absent or empty text is never claimed; otherwise the current
// culture's parser reads it, and failing that every other known culture in turn.
LastClaim readLastClaim(sc::Prefs& prefs, const sc::Culture& current);
// Writes the moment in the current culture's general date-time pattern (whole seconds).
void writeLastClaim(sc::Prefs& prefs, const sc::Culture& current, sc::SystemTime moment);

// "HH:MM:SS" of a time left: the hours below a whole day (0 to 23), minutes and seconds,
// each cut toward zero and written with two digits at least. Less than nothing reads
// "00:00:00".
std::string countdown(Duration left);

}  // namespace game::claim_rules
