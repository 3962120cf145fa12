#pragma once
#include <cstddef>
#include <string_view>

namespace game {

// Deepest nesting of objects and arrays any JSON the game reads may have. Our own files
// stay below ten; the limit only keeps hostile input from exhausting the stack in the
// recursive copies, comparisons and printing of a parsed document.
inline constexpr size_t kMaxJsonDepth = 64;

// True when `text`, read as JSON, opens more than `limit` objects and arrays inside one
// another. Brackets inside strings do not count. Linear, and stops at the first excess.
inline bool jsonDeeperThan(std::string_view text, size_t limit = kMaxJsonDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace game
