#include "rewards/claim_rules.hpp"

#include <cmath>
#include <cstdio>

#include "core/pref_keys.hpp"
#include "platform/prefs.hpp"

namespace game::claim_rules {

namespace {
// About 114 years: far beyond any scene value, and no overflow in nanoseconds.
constexpr double kMaxHours = 1e6;
}  // namespace

Duration hours(float hoursValue) {
    double h = static_cast<double>(hoursValue);
    if (!(h > 0)) return Duration::zero();
    if (h > kMaxHours) h = kMaxHours;
    const auto ms = std::chrono::milliseconds{std::llround(h * 3'600'000.0)};
    return std::chrono::duration_cast<Duration>(ms);
}

Window window(std::optional<sc::SystemTime> lastClaim, sc::SystemTime now, Duration coolDown, Duration deadLine) {
    if (!lastClaim) return Window::NeverClaimed;
    const Duration elapsed = now - *lastClaim;
    if (elapsed > deadLine) return Window::Lapsed;
    // A clock set back before the last claim gives a negative elapsed time: still cooling
    // down, until the clock passes the last claim plus the cool-down again.
    if (elapsed < coolDown) return Window::CoolingDown;
    return Window::Open;
}

bool claimAllowed(Window w) { return w != Window::CoolingDown; }

LastClaim readLastClaim(sc::Prefs& prefs, const sc::Culture& current) {
    LastClaim out;
    const std::optional<std::string> text = prefs.getString(keys::lastClaimedTime);
    if (!text || text->empty()) return out;
    out.text = *text;
    if ((out.moment = current.parseDateTime(*text))) return out;
    for (const sc::Culture& other : sc::Culture::known()) {
        if (other == current) continue;
        if ((out.moment = other.parseDateTime(*text))) {
            out.readBy = other.name();
            return out;
        }
    }
    out.unreadable = true;
    return out;
}

void writeLastClaim(sc::Prefs& prefs, const sc::Culture& current, sc::SystemTime moment) {
    prefs.setString(keys::lastClaimedTime, current.formatDateTime(moment));
}

std::string countdown(Duration left) {
    using namespace std::chrono;
    const long long total = left > Duration::zero() ? duration_cast<seconds>(left).count() : 0;
    const long long h = total / 3600 % 24;
    const long long m = total / 60 % 60;
    const long long s = total % 60;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", h, m, s);
    return buffer;
}

}  // namespace game::claim_rules
