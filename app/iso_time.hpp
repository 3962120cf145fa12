#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"

namespace app {

// Reads an ISO 8601 moment: "2024-06-15T15:04:05Z", with optional fractional seconds
// (".25") and an optional zone: "Z", "+02:00", "-0530" or none (read as UTC). nullopt when
// the text does not fit, a field is out of range, or the moment is outside what
// SystemTime holds (years 1678 to 2261).
std::optional<sc::SystemTime> parseIsoTime(std::string_view text);

// A moment as "YYYY-MM-DDTHH:MM:SS[.mmm]Z" (milliseconds only when there are any). With
// `utc` false the trailing "Z" is left out: a local wall-clock reading.
std::string formatIsoTime(sc::SystemTime moment, bool utc = true);

}  // namespace app
