/*
 * Reports the device clock and moves it when it is a fake one. Both commands answer with
 * clockJson, so a client sees the time that resulted from its request. setClock first works out
 * the new time and offset from the request and only then touches the clock, which keeps a refused
 * request without effect.
 */
#include "clock_commands.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "iso_time.hpp"
#include "platform/engine.hpp"
#include "request_fields.hpp"

namespace app {

namespace {

using sc::AutomationError;
using sc::Json;
using namespace fields;

// `localOffset` is local time minus UTC in seconds, positive to the east: two hours east reads
// 7200.
Json clockJson(game::GameHost& host) {
    sc::Clock& clock = host.engine().clock();
    Json j = {{"utc", formatIsoTime(clock.utcNow())}, {"local", formatIsoTime(clock.localNow(), false)},
              {"fake", host.fakeClock() != nullptr}};
    j["localOffset"] = std::chrono::duration_cast<std::chrono::seconds>(clock.localNow() - clock.utcNow()).count();
    return j;
}

Json setClock(game::GameHost& host, const Json& request) {
    sc::FakeClock* clock = host.fakeClock();
    if (!clock) throw AutomationError("the clock is the real one and cannot be moved (run with a fake clock)");
    if (!has(request, "utc") && !has(request, "advance") && !has(request, "localOffset"))
        throw AutomationError("clock.set needs 'utc', 'advance' or 'localOffset'");
    // Check everything before changing anything, so a refused request leaves the clock alone.
    std::optional<sc::SystemTime> target;
    if (has(request, "utc")) {
        const std::string text = stringField(request, "utc");
        target = parseIsoTime(text);
        if (!target)
            throw AutomationError("field 'utc' must be an ISO 8601 time from year 1678 to 2261, "
                                  "like 2024-06-15T15:04:05Z, not '" + text + "'");
    }
    // 'advance' counts from 'utc' when both are given: 09:00:00Z with 3600 ends at 10:00:00Z.
    // Otherwise it counts from the present time of the clock.
    const sc::SystemTime base = target.value_or(clock->utcNow());
    std::chrono::nanoseconds step{0};
    if (has(request, "advance")) {
        const double seconds = numberField(request, "advance");
        // Checked in floating-point seconds, before the conversion to whole nanoseconds could
        // overflow: 9.2e9 s is 9.2e18 ns, just under the 64-bit limit of about 9.22e18.
        const double after = std::chrono::duration<double>(base.time_since_epoch()).count() + seconds;
        // Nanosecond time points hold about +-292 years around 1970.
        if (std::fabs(seconds) > 1e9 || std::fabs(after) > 9.2e9)
            throw AutomationError("field 'advance' moves the clock out of its range");
        step = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    }
    std::optional<int64_t> offset;
    if (has(request, "localOffset")) offset = integerField(request, "localOffset", -18 * 3600, 18 * 3600);

    // With 'localOffset' alone the step is 0 and the base is the time just read, so UTC stays put.
    clock->set(base + step);
    if (offset) clock->setLocalOffset(std::chrono::seconds{*offset});
    return clockJson(host);
}

}  // namespace

void addClockCommands(sc::AutomationCommands& commands, game::GameHost& host) {
    commands.add("clock", "the device clock: UTC and local time, local offset, whether it is the fake one",
                 [&host](const Json&) { return clockJson(host); });
    commands.add("clock.set",
                 "moves the fake device clock: {\"utc\":\"2024-06-16T09:00:00Z\"}, {\"advance\":3600} seconds (may be "
                 "negative), {\"localOffset\":7200} seconds east of UTC; any of the three",
                 [&host](const Json& request) { return setClock(host, request); });
}

}  // namespace app
