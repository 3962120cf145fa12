#include "backends/sdl/keys.hpp"

#include <SDL.h>

#include "platform/input.hpp"

namespace sc::sdl {

int gameKeyFor(int32_t sdlKey) {
    switch (sdlKey) {
        case SDLK_UP: return key::UpArrow;
        case SDLK_DOWN: return key::DownArrow;
        case SDLK_LEFT: return key::LeftArrow;
        case SDLK_RIGHT: return key::RightArrow;
        case SDLK_LSHIFT: return key::LeftShift;
        case SDLK_F5: return key::F5;
        case SDLK_F1: return key::F1;
        case SDLK_KP_ENTER: return key::Return;
        case SDLK_AC_BACK: return key::Escape;  // a phone's back key, where SDL reports one
        default: break;
    }
    // SDL's key codes for the printable keys, Escape, Return, Tab and Backspace are their
    // ASCII codes already (letters in lower case).
    if (sdlKey >= 8 && sdlKey < 127) return sdlKey;
    return -1;
}

}  // namespace sc::sdl
