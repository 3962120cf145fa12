#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.hpp"

namespace sc {

// A culture's rules for the two kinds of text the game writes for people: the general
// date-time pattern (short date, a space, long time) and whole numbers with thousands
// separators. Known cultures: en-US, en-GB, de-DE, fr-FR, ja-JP and the invariant one ("").
// Texts are UTF-8. A value type: cheap to copy, no global state.
class Culture {
public:
    // The invariant culture.
    Culture() = default;

    // Looks a culture up by name, case-insensitively: "en-US", "en_US", "de_DE.UTF-8",
    // "fr_FR@euro"; "C", "POSIX" and "" (with or without a codeset) are the invariant one.
    // Unknown names fall back to the invariant culture; `known` tells which happened.
    static Culture byName(std::string_view name, bool* known = nullptr);
    // The culture of this process: the first non-empty of LC_ALL and LANG, looked up with
    // byName (an unknown non-empty LC_ALL gives the invariant culture, as POSIX would);
    // the invariant culture when both are empty or unset.
    static Culture fromEnvironment();
    static Culture invariant();
    // Every known culture, the invariant one first, then en-US, en-GB, de-DE, fr-FR, ja-JP.
    static std::vector<Culture> known();

    // The canonical name: "en-US", "de-DE", ... ; "" for the invariant culture.
    const std::string& name() const { return name_; }

    // A moment as the general date-time text of this culture, to whole seconds (fractions
    // are cut toward the past) (en-US: "6/15/2024 3:04:05 PM"). No time-zone designator.
    std::string formatDateTime(SystemTime moment) const;
    // The inverse of formatDateTime: the moment at whole seconds, read as UTC. Leading and
    // trailing whitespace is ignored; nullopt when the text does not fit the pattern, a
    // field is out of range (month 13, hour 25, Feb 30) or the moment cannot be held by
    // SystemTime (outside 1677-09-21 00:12:44 .. 2262-04-11 23:47:16).
    std::optional<SystemTime> parseDateTime(std::string_view text) const;
    // A whole number with this culture's group separator ("1,234,567" in en-US,
    // "-1.234" in de-DE); every int64_t value, INT64_MIN included.
    std::string formatNumber(int64_t value) const;

    bool operator==(const Culture& other) const { return index_ == other.index_; }

private:
    explicit Culture(int index);

    std::string name_;
    // Row of the culture table in culture.cpp; row 0 is the invariant culture.
    int index_ = 0;
};

}  // namespace sc
