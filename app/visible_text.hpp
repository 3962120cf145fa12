#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// Text from the command line or a file made safe to print: control characters (and DEL)
// become \xNN, so a bad value cannot move the cursor or retitle the terminal.
inline std::string visibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}
