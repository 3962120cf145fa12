#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace sc {

// A saved value: a 32-bit integer or a text. A key holds one of the two at a time.
using PrefValue = std::variant<int32_t, std::string>;

enum class PrefKind { Int, Text };

// "int" or "text", as the prefs tool prints it and the database stores it.
std::string_view toString(PrefKind kind);

// One saved setting, as listed by the stores' entries() for tools and tests.
struct PrefEntry {
    std::string key;
    PrefValue value;

    PrefKind kind() const { return std::holds_alternative<int32_t>(value) ? PrefKind::Int : PrefKind::Text; }
    bool operator==(const PrefEntry&) const = default;
};

}  // namespace sc
