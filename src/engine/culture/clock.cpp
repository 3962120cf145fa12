#include "platform/clock.hpp"

#include <ctime>

namespace sc {

SystemTime SystemClock::utcNow() const { return std::chrono::system_clock::now(); }

SystemTime SystemClock::localNow() const {
    const SystemTime now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // localtime_r need not re-read TZ by itself; tzset makes a changed zone take effect.
    tzset();
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return now;
    return now + std::chrono::seconds{local.tm_gmtoff};
}

}  // namespace sc
