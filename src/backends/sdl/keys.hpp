#pragma once
#include <cstdint>

namespace sc::sdl {

// The game's key code (platform/input.hpp) for an SDL key code, or -1 for a key the game
// does not use. Printable keys keep their ASCII code, as the game's controls expect.
int gameKeyFor(int32_t sdlKey);

}  // namespace sc::sdl
