/*
 * Converts between ISO 8601 text and sc::SystemTime. Parsing moves one cursor through the text:
 * the helpers advance it only on a match, and a mismatch, a leftover character or an out-of-range
 * field gives nullopt. The fields are then turned into seconds since the epoch, with the zone
 * offset taken off. Formatting splits a moment into day and time of day without any zone
 * conversion.
 */
#include "iso_time.hpp"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace app {

namespace {

using namespace std::chrono;

// Reads exactly `digits` decimal digits at `pos`.
std::optional<int> digitsAt(std::string_view text, size_t& pos, size_t digits) {
    if (pos + digits > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        // The cast matters: isdigit is undefined for negative values, which a plain char can hold.
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    pos += digits;
    return value;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<sc::SystemTime> parseIsoTime(std::string_view text) {
    size_t pos = 0;
    const auto year = digitsAt(text, pos, 4);
    if (!year || !expect(text, pos, '-')) return std::nullopt;
    const auto month = digitsAt(text, pos, 2);
    if (!month || !expect(text, pos, '-')) return std::nullopt;
    const auto day = digitsAt(text, pos, 2);
    if (!day || !expect(text, pos, 'T')) return std::nullopt;
    const auto hour = digitsAt(text, pos, 2);
    if (!hour || !expect(text, pos, ':')) return std::nullopt;
    const auto minute = digitsAt(text, pos, 2);
    if (!minute || !expect(text, pos, ':')) return std::nullopt;
    const auto second = digitsAt(text, pos, 2);
    if (!second) return std::nullopt;

    int64_t nanos = 0;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        // Each digit is worth a tenth of the one before: ".25" gives 200,000,000 + 50,000,000 ns.
        // After nine digits the scale is 0, so further digits are accepted but add nothing.
        int64_t scale = 100'000'000;
        size_t count = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            nanos += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
            ++count;
        }
        // A point or comma with no digit after it is refused.
        if (count == 0) return std::nullopt;
    }

    // Stays 0 for 'Z' and also for text without a zone, which is thus read as UTC.
    int64_t offsetSeconds = 0;
    if (pos < text.size()) {
        if (text[pos] == 'Z') {
            ++pos;
        } else if (text[pos] == '+' || text[pos] == '-') {
            const int sign = text[pos] == '-' ? -1 : 1;
            ++pos;
            const auto offHours = digitsAt(text, pos, 2);
            if (!offHours) return std::nullopt;
            // The result is ignored because the colon is optional: "+02:00" and "+0200" both pass.
            expect(text, pos, ':');
            const auto offMinutes = digitsAt(text, pos, 2);
            if (!offMinutes || *offHours > 23 || *offMinutes > 59) return std::nullopt;
            offsetSeconds = sign * (*offHours * 3600 + *offMinutes * 60);
        } else {
            return std::nullopt;
        }
    }
    if (pos != text.size()) return std::nullopt;

    // Nanosecond time points span 1677-09-21 to 2262-04-11: whole years inside that only.
    if (*year < 1678 || *year > 2261) return std::nullopt;
    const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*day)}};
    // ok() refuses dates such as 30 February. A leap second written as 60 is refused too.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

    const int64_t daySeconds = int64_t{*hour} * 3600 + *minute * 60 + *second;
    const auto since = sys_days{date}.time_since_epoch();
    // Local time minus offset gives UTC: 12:00:00+02:00 becomes 43200 - 7200 = 36000 s, or
    // 10:00:00.
    const int64_t total = duration_cast<seconds>(since).count() + daySeconds - offsetSeconds;
    return sc::SystemTime{duration_cast<sc::SystemTime::duration>(seconds{total} + nanoseconds{nanos})};
}

std::string formatIsoTime(sc::SystemTime moment, bool utc) {
    // floor rounds towards the past, so the time of day is not negative before 1970: one second
    // before the epoch gives 1969-12-31 and 86399 s, or 23:59:59.
    const auto day = floor<days>(moment);
    const year_month_day date{day};
    const auto inDay = moment - day;
    const auto wholeSeconds = duration_cast<seconds>(inDay).count();
    const auto millis = duration_cast<milliseconds>(inDay).count() % 1000;
    char buffer[48];
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld", int(date.year()),
                               unsigned(date.month()), unsigned(date.day()), static_cast<long long>(wholeSeconds / 3600),
                               static_cast<long long>(wholeSeconds / 60 % 60), static_cast<long long>(wholeSeconds % 60));
    std::string out(buffer, static_cast<size_t>(length));
    // Whole seconds get no fraction; 250 ms is written as ".250", and anything finer than a
    // millisecond is dropped.
    if (millis != 0) {
        length = std::snprintf(buffer, sizeof buffer, ".%03lld", static_cast<long long>(millis));
        out.append(buffer, static_cast<size_t>(length));
    }
    // The flag adds the suffix and leaves the digits as they are.
    if (utc) out += 'Z';
    return out;
}

}  // namespace app
