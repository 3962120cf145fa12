/*
 * Formats and parses date-times and groups the digits of integers by a small fixed table of
 * cultures. A Culture carries an index into that table, found by name, through the environment or
 * as the invariant row 0, and its methods look their row up by it. Formatting and parsing walk the
 * same pattern, one run of letters at a time, so a moment written by a culture reads back under
 * that culture to the whole second. No time zone is applied anywhere.
 */
#include "platform/culture.hpp"

#include <array>
#include <chrono>
#include <cstdlib>

namespace sc {
namespace {

using namespace std::chrono;

struct CultureRow {
    std::string_view name;
    // Custom date-time pattern, .NET letters: yyyy M MM d dd H HH h hh mm ss tt.
    std::string_view pattern;
    std::string_view groupSeparator;  // UTF-8
    std::string_view am;              // only read by patterns with tt
    std::string_view pm;
};

// The general ("G") patterns .NET uses for these cultures: short date, a space, long time.
// fr-FR groups digits with U+202F NARROW NO-BREAK SPACE, as .NET does on ICU (CLDR 34 and
// later); older Windows data used U+00A0, which we do not write.
// Row 0 must stay the invariant culture: a default-constructed Culture points at it.
constexpr std::array<CultureRow, 6> kCultures{{
    {"", "MM/dd/yyyy HH:mm:ss", ",", "AM", "PM"},
    {"en-US", "M/d/yyyy h:mm:ss tt", ",", "AM", "PM"},
    {"en-GB", "dd/MM/yyyy HH:mm:ss", ",", "", ""},
    {"de-DE", "dd.MM.yyyy HH:mm:ss", ".", "", ""},
    {"fr-FR", "dd/MM/yyyy HH:mm:ss", "\u202F", "", ""},
    {"ja-JP", "yyyy/MM/dd H:mm:ss", ",", "", ""},
}};

// Characters outside this set are literals: formatting copies them and parsing demands them
// unchanged.
bool isPatternLetter(char c) {
    switch (c) {
        case 'y': case 'M': case 'd': case 'H': case 'h': case 'm': case 's': case 't':
            return true;
        default:
            return false;
    }
}

// Length of the run of `pattern[at]` starting at `at`.
size_t runLength(std::string_view pattern, size_t at) {
    size_t end = at;
    while (end < pattern.size() && pattern[end] == pattern[at]) ++end;
    return end - at;
}

// ASCII only, so the process locale has no influence and the bytes of multi-byte UTF-8 characters
// pass through untouched.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

// Locale names compare with '_' and '-' as the same character ("en_US" is "en-US").
bool sameLocaleName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] == '_' ? '-' : lowerAscii(a[i]);
        const char y = b[i] == '_' ? '-' : lowerAscii(b[i]);
        if (x != y) return false;
    }
    return true;
}

// The range from '\t' to '\r' takes in line feed, vertical tab and form feed as well.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Pads on the left and never cuts: 7 at width 2 gives "07", while 12 at width 1 stays "12".
void appendPadded(std::string& out, unsigned value, size_t width) {
    const std::string digits = std::to_string(value);
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
}

// Whole seconds SystemTime (nanoseconds in an int64) can hold.
constexpr int64_t kMinSeconds = ceil<seconds>(SystemTime::min().time_since_epoch()).count();
// Both limits round inwards, so a whole second between them converts to nanoseconds without
// overflow.
constexpr int64_t kMaxSeconds = floor<seconds>(SystemTime::max().time_since_epoch()).count();

}  // namespace

// The index must be a valid row of the table; it is not checked here.
Culture::Culture(int index) : name_(kCultures[static_cast<size_t>(index)].name), index_(index) {}

Culture Culture::invariant() { return Culture(0); }

std::vector<Culture> Culture::known() {
    std::vector<Culture> all;
    for (size_t i = 0; i < kCultures.size(); ++i) all.push_back(Culture(static_cast<int>(i)));
    return all;
}

// An unlisted name falls back to the invariant culture, and `known`, when given, tells that apart
// from a real match. An empty name, "C" and "POSIX" count as known, so "C.UTF-8" is cut to "C" and
// gives row 0 with `known` true.
Culture Culture::byName(std::string_view name, bool* known) {
    // "de_DE.UTF-8" and "de_DE@euro" name the same culture as "de_DE".
    const size_t cut = name.find_first_of(".@");
    if (cut != std::string_view::npos) name = name.substr(0, cut);

    int found = -1;
    if (name.empty() || equalsIgnoreCase(name, "C") || equalsIgnoreCase(name, "POSIX")) {
        found = 0;
    } else {
        // Row 0 has an empty name, which the branch above has already dealt with.
        for (size_t i = 1; i < kCultures.size(); ++i) {
            if (sameLocaleName(name, kCultures[i].name)) found = static_cast<int>(i);
        }
    }
    if (known != nullptr) *known = found >= 0;
    return Culture(found >= 0 ? found : 0);
}

// The first variable that is set and not empty decides. If it names an unlisted culture the result
// is the invariant one; LANG is not tried after a non-empty LC_ALL.
Culture Culture::fromEnvironment() {
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return byName(value);
    }
    return invariant();
}

std::string Culture::formatDateTime(SystemTime moment) const {
    const CultureRow& row = kCultures[static_cast<size_t>(index_)];
    // floor, not a cast: half a second before 1970 is still 23:59:59 on 31 Dec 1969.
    const auto whole = floor<seconds>(moment);
    const auto date = floor<days>(whole);
    const year_month_day ymd{date};
    const hh_mm_ss<seconds> time{whole - date};
    const unsigned hour24 = static_cast<unsigned>(time.hours().count());

    std::string out;
    const std::string_view pattern = row.pattern;
    for (size_t at = 0; at < pattern.size();) {
        const char letter = pattern[at];
        if (!isPatternLetter(letter)) {
            out += letter;
            ++at;
            continue;
        }
        const size_t width = runLength(pattern, at);
        at += width;
        switch (letter) {
            case 'y': appendPadded(out, static_cast<unsigned>(static_cast<int>(ymd.year())), width); break;
            case 'M': appendPadded(out, static_cast<unsigned>(ymd.month()), width); break;
            case 'd': appendPadded(out, static_cast<unsigned>(ymd.day()), width); break;
            case 'H': appendPadded(out, hour24, width); break;
            // On a 12-hour clock both midnight and noon show as 12, while 13 shows as 1.
            case 'h': appendPadded(out, hour24 % 12 == 0 ? 12 : hour24 % 12, width); break;
            case 'm': appendPadded(out, static_cast<unsigned>(time.minutes().count()), width); break;
            case 's': appendPadded(out, static_cast<unsigned>(time.seconds().count()), width); break;
            case 't': out += hour24 < 12 ? row.am : row.pm; break;
        }
    }
    return out;
}

// The strict counterpart of formatDateTime(): apart from blanks around the text, each literal and
// field must be where the pattern puts it, or the result is empty.
std::optional<SystemTime> Culture::parseDateTime(std::string_view text) const {
    const CultureRow& row = kCultures[static_cast<size_t>(index_)];
    text = trim(text);

    // -1 means not read yet, so the range checks further down also reject a field that the pattern
    // never supplied.
    int yearValue = -1, monthValue = -1, dayValue = -1, minuteValue = -1, secondValue = -1;
    int hour24 = -1, hour12 = -1;
    int pm = -1;  // -1: no designator in the pattern, 0: AM, 1: PM

    size_t pos = 0;
    const std::string_view pattern = row.pattern;
    for (size_t at = 0; at < pattern.size();) {
        const char letter = pattern[at];
        if (!isPatternLetter(letter)) {
            if (pos >= text.size() || text[pos] != letter) return std::nullopt;
            ++pos;
            ++at;
            continue;
        }
        const size_t width = runLength(pattern, at);
        at += width;
        if (letter == 't') {
            const std::string_view rest = text.substr(pos);
            if (rest.size() >= row.am.size() && equalsIgnoreCase(rest.substr(0, row.am.size()), row.am)) {
                pm = 0;
                pos += row.am.size();
            } else if (rest.size() >= row.pm.size() && equalsIgnoreCase(rest.substr(0, row.pm.size()), row.pm)) {
                pm = 1;
                pos += row.pm.size();
            } else {
                return std::nullopt;
            }
            continue;
        }
        // A one-letter field reads one or two digits; longer fields read exactly their width.
        const size_t maxDigits = width == 1 ? 2 : width;
        int value = 0;
        size_t digits = 0;
        // The digit limit separates fields and also keeps `value` small: the widest field in the
        // table has four digits, so the multiplication cannot overflow.
        while (digits < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits < width) return std::nullopt;
        switch (letter) {
            case 'y': yearValue = value; break;
            case 'M': monthValue = value; break;
            case 'd': dayValue = value; break;
            case 'H': hour24 = value; break;
            case 'h': hour12 = value; break;
            case 'm': minuteValue = value; break;
            case 's': secondValue = value; break;
        }
    }
    // Text left over after the pattern is used up makes the whole input invalid.
    if (pos != text.size()) return std::nullopt;

    if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12 || pm < 0) return std::nullopt;
        // 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13.
        hour24 = hour12 % 12 + (pm == 1 ? 12 : 0);
    }
    if (hour24 < 0 || hour24 > 23 || minuteValue < 0 || minuteValue > 59 || secondValue < 0 ||
        secondValue > 59 || yearValue < 0 || monthValue < 0 || dayValue < 0) {
        return std::nullopt;
    }
    const year_month_day ymd{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                             day{static_cast<unsigned>(dayValue)}};
    // Catches dates whose parts look fine one by one, such as 31 April or 29 February outside a
    // leap year.
    if (!ymd.ok()) return std::nullopt;

    // Days are widened to 64 bits before multiplying. 01:02:03 on 2 January 1970 gives 86400 +
    // 3600 + 120 + 3 = 90123.
    const int64_t total = static_cast<int64_t>(sys_days{ymd}.time_since_epoch().count()) * 86400 +
                          hour24 * 3600 + minuteValue * 60 + secondValue;
    // Four digits allow years up to 9999, but 64-bit nanoseconds end in 2262, so this test must
    // come before the conversion below.
    if (total < kMinSeconds || total > kMaxSeconds) return std::nullopt;
    return SystemTime{seconds{total}};
}

std::string Culture::formatNumber(int64_t value) const {
    const std::string_view separator = kCultures[static_cast<size_t>(index_)].groupSeparator;
    // Negating in unsigned arithmetic keeps INT64_MIN exact.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);

    std::string out;
    if (value < 0) out += '-';
    // The first group takes what is left over from threes, or a full three when nothing is, so no
    // number starts with a separator. -1234567 has a lead of 1 and becomes "-1,234,567"; 123456
    // has a lead of 3 and becomes "123,456".
    size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    out.append(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += separator;
        out.append(digits, i, 3);
    }
    return out;
}

}  // namespace sc
