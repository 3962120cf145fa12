#pragma once
#include <string>

#include "platform/input.hpp"

namespace game {

// A key as the screens write it: "W", "Up", "Space", "F1"; a pad button by its place
// ("Pad A", "Pad Start", "Stick left"); "-" for no key.
std::string keyName(int code);
// A pad button as printed on the pad in use: A/B/X/Y on an Xbox layout, Cross/Circle/
// Square/Triangle on a PlayStation one (Options, Share for its start and back), and on a
// Nintendo one the letters of its faces (which swap A/B and X/Y by place), Plus and Minus.
// Without a pad the Xbox names. Keys that are not pad buttons read as keyName.
std::string padGlyph(int code, sc::PadLayout layout);
// The layouts' own names: "Xbox", "PlayStation", "Nintendo", "none".
const char* padLayoutName(sc::PadLayout layout);

}  // namespace game
