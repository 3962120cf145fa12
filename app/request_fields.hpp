/*
 * Checks the fields of a request one at a time and hands back plain values, so a command never
 * works with a value of the wrong type or outside its range. The typed readers go through field,
 * which reports a missing name, and then check the kind before they convert. Errors leave as
 * exceptions, so a command that reads its fields before acting changes nothing on a bad request.
 */
#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/automation_commands.hpp"
#include "platform/math.hpp"

// Reading the fields of an automation request and writing the numbers of a reply, shared
// by every command of the app. A field that is missing or of the wrong kind is refused
// with an AutomationError that names it.
namespace app::fields {

// Floats as their shortest decimal form: 0.3f is sent as 0.3, not 0.30000001192092896.
inline double num(float value) {
    // Infinities and NaN have no decimal digits to shorten and go back unchanged.
    if (!std::isfinite(value)) return value;
    if (value == 0) return 0;  // and -0 reads as 0
    char buffer[32];
    // to_chars writes the fewest digits that read back as the same float, and adds no terminator;
    // strtod needs one, so it is put in by hand. Reading those digits as a double gives the value
    // nearest to 0.3 itself.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

inline sc::Json vec(sc::Vec3 v) { return sc::Json::array({num(v.x), num(v.y), num(v.z)}); }

inline bool has(const sc::Json& request, const char* name) { return request.contains(name); }

// The reference points into `request`, so it is good only while the request lives unchanged.
inline const sc::Json& field(const sc::Json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end()) throw sc::AutomationError(std::string("missing field '") + name + "'");
    return *it;
}

inline std::string stringField(const sc::Json& request, const char* name) {
    const sc::Json& value = field(request, name);
    if (!value.is_string()) throw sc::AutomationError(std::string("field '") + name + "' must be a string");
    return value.get<std::string>();
}

inline bool boolField(const sc::Json& request, const char* name) {
    const sc::Json& value = field(request, name);
    if (!value.is_boolean()) throw sc::AutomationError(std::string("field '") + name + "' must be true or false");
    return value.get<bool>();
}

inline double numberField(const sc::Json& request, const char* name) {
    const sc::Json& value = field(request, name);
    if (!value.is_number()) throw sc::AutomationError(std::string("field '") + name + "' must be a number");
    const double number = value.get<double>();
    if (!std::isfinite(number)) throw sc::AutomationError(std::string("field '") + name + "' must be finite");
    return number;
}

// A number within [min, max]; the message names the range.
inline double numberField(const sc::Json& request, const char* name, double min, double max) {
    const double number = numberField(request, name);
    // Both ends are allowed. NaN would slip through these comparisons, but the reader above has
    // already refused it.
    if (number < min || number > max) {
        char range[96];
        // %g keeps six significant digits, so a limit of 1234567 shows as 1.23457e+06 in the
        // message; the check itself uses the exact value.
        std::snprintf(range, sizeof range, " from %g to %g", min, max);
        throw sc::AutomationError(std::string("field '") + name + "' must be a number" + range);
    }
    return number;
}

inline int64_t integerField(const sc::Json& request, const char* name, int64_t min, int64_t max) {
    const sc::Json& value = field(request, name);
    const std::string range = " from " + std::to_string(min) + " to " + std::to_string(max);
    if (!value.is_number_integer())
        throw sc::AutomationError(std::string("field '") + name + "' must be an integer" + range);
    // Has to come before the signed read: 18446744073709551615 doesn't fit int64_t and would turn
    // into -1, which a range such as -1 to 10 would accept.
    if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(max))
        throw sc::AutomationError(std::string("field '") + name + "' must be an integer" + range);
    const int64_t number = value.get<int64_t>();
    if (number < min || number > max)
        throw sc::AutomationError(std::string("field '") + name + "' must be an integer" + range);
    return number;
}

// [x, y, z] of finite numbers, each within ±limit.
inline sc::Vec3 vectorField(const sc::Json& request, const char* name, double limit) {
    const sc::Json& value = field(request, name);
    char what[128];
    // Built up front because each refusal below uses the same sentence; a very long name is cut to
    // fit the buffer.
    std::snprintf(what, sizeof what, "field '%s' must be [x, y, z], three numbers from %g to %g", name, -limit, limit);
    if (!value.is_array() || value.size() != 3) throw sc::AutomationError(what);
    float xyz[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!value[i].is_number()) throw sc::AutomationError(what);
        const double d = value[i].get<double>();
        // Compared as a double, before narrowing, so rounding to float can't bring a value just
        // over the limit back inside it.
        if (!std::isfinite(d) || std::fabs(d) > limit) throw sc::AutomationError(what);
        xyz[i] = static_cast<float>(d);
    }
    return {xyz[0], xyz[1], xyz[2]};
}

}  // namespace app::fields
