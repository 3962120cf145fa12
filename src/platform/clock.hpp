#pragma once
#include <chrono>

namespace sc {

using SystemTime = std::chrono::system_clock::time_point;

// The device clock. utcNow() is the current moment; localNow() is the same moment shifted
// by the device's time-zone offset, as a wall-clock reading (a "local" time point).
class Clock {
public:
    virtual ~Clock() = default;
    // The current moment (nanosecond resolution).
    virtual SystemTime utcNow() const = 0;
    // utcNow() plus the time-zone offset in force at that moment (seconds east of UTC).
    virtual SystemTime localNow() const = 0;
};

// The real clock of this machine. The local offset comes from the C library's time zone
// and follows changes of TZ made while running (tzset is called on every localNow()).
class SystemClock final : public Clock {
public:
    SystemTime utcNow() const override;
    SystemTime localNow() const override;
};

// A clock that only moves when told to: tests and the automation interface set it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(SystemTime utc = SystemTime{}, std::chrono::seconds localOffset = {})
        : utc_(utc), offset_(localOffset) {}
    SystemTime utcNow() const override { return utc_; }
    SystemTime localNow() const override { return utc_ + offset_; }
    // Jumps to a moment (may go backwards, as a device clock can).
    void set(SystemTime utc) { utc_ = utc; }
    // Moves the clock by d (negative d moves it back).
    void advance(std::chrono::system_clock::duration d) { utc_ += d; }
    // Seconds east of UTC that localNow() adds.
    void setLocalOffset(std::chrono::seconds offset) { offset_ = offset; }
    std::chrono::seconds localOffset() const { return offset_; }

private:
    SystemTime utc_;
    std::chrono::seconds offset_;
};

}  // namespace sc
