// The culture's date-time reader on any text, as a "lastClaimedTime" edited by hand gives.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/culture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<sc::Culture> cultures = sc::Culture::known();
    if (size == 0) return 0;
    const sc::Culture& culture = cultures[data[0] % cultures.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (const auto moment = culture.parseDateTime(text)) {
        // What it read must be written and read back to the same moment.
        if (culture.parseDateTime(culture.formatDateTime(*moment)) != moment) __builtin_trap();
    }
    return 0;
}
