/*
 * Gives key codes and pad buttons the names the screens show. The two lookups lean on each other:
 * keyName asks padGlyph about pad codes, with no layout, and padGlyph hands codes it has no case
 * for back to keyName. A pad code therefore needs a case in padGlyph, or the two would call each
 * other without end.
 */
#include "core/key_names.hpp"

#include <cctype>

namespace game {

std::string keyName(int code) {
    using namespace sc::key;
    switch (code) {
        case 0: return "-";
        case Backspace: return "Backspace";
        case Tab: return "Tab";
        case Return: return "Return";
        case Escape: return "Esc";
        case Space: return "Space";
        case UpArrow: return "Up";
        case DownArrow: return "Down";
        case LeftArrow: return "Left";
        case RightArrow: return "Right";
        case LeftShift: return "Shift";
        case F1: return "F1";
        default: break;
    }
    if (isPadKey(code)) {
        std::string glyph = padGlyph(code, sc::PadLayout::None);
        // Bare names such as "A" get "Pad " in front to keep them apart from the keyboard's A,
        // while "D-pad up" and "Stick left" already say where they are.
        return glyph.rfind("D-pad", 0) == 0 || glyph.rfind("Stick", 0) == 0 ? glyph : "Pad " + glyph;
    }
    // Printable ASCII without the blank, shown in upper case: 119 ('w') gives "W".
    if (code > 32 && code < 127) return std::string(1, static_cast<char>(std::toupper(code)));
    return "Key " + std::to_string(code);
}

const char* padLayoutName(sc::PadLayout layout) {
    switch (layout) {
        case sc::PadLayout::Xbox: return "Xbox";
        case sc::PadLayout::PlayStation: return "PlayStation";
        case sc::PadLayout::Nintendo: return "Nintendo";
        case sc::PadLayout::None: break;
    }
    return "none";
}

std::string padGlyph(int code, sc::PadLayout layout) {
    using namespace sc::key;
    using L = sc::PadLayout;
    // The four face buttons by place (south, east, west, north).
    auto face = [layout](const char* xbox, const char* playStation, const char* nintendo) -> std::string {
        if (layout == L::PlayStation) return playStation;
        if (layout == L::Nintendo) return nintendo;
        // PadLayout::None lands here too, which is how keyName gets the Xbox names.
        return xbox;
    };
    switch (code) {
        // PadA is the south button, so the Nintendo column says "B" for the same code.
        case PadA: return face("A", "Cross", "B");
        case PadB: return face("B", "Circle", "A");
        case PadX: return face("X", "Square", "Y");
        case PadY: return face("Y", "Triangle", "X");
        case PadLeftShoulder: return face("LB", "L1", "L");
        case PadRightShoulder: return face("RB", "R1", "R");
        case PadLeftTrigger: return face("LT", "L2", "ZL");
        case PadRightTrigger: return face("RT", "R2", "ZR");
        case PadStart: return face("Menu", "Options", "Plus");
        case PadBack: return face("View", "Share", "Minus");
        case PadUp: return "D-pad up";
        case PadDown: return "D-pad down";
        case PadLeft: return "D-pad left";
        case PadRight: return "D-pad right";
        case PadStickLeft: return "Stick left";
        case PadStickRight: return "Stick right";
        case PadStickUp: return "Stick up";
        case PadStickDown: return "Stick down";
        default: break;
    }
    return keyName(code);
}

}  // namespace game
