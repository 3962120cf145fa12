#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

// Arithmetic on values read from the saved settings, which anyone can edit: held at the
// 32-bit limits instead of overflowing.
inline int32_t addSaturating(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + int64_t{b};
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
inline int32_t plusOne(int32_t v) { return addSaturating(v, 1); }
inline int32_t minusOne(int32_t v) { return addSaturating(v, -1); }

}  // namespace game
