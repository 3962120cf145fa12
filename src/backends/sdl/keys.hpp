#pragma once
#include <cstdint>

namespace sc::sdl {

// The game's key code (platform/input.hpp) for an SDL key code, or -1 for a key the game
// does not use. Printable keys keep their ASCII code, as the game's controls expect.
int gameKeyFor(int32_t sdlKey);
// The SDL key code of a game key code: the inverse of gameKeyFor (the back key is Escape).
int32_t sdlKeyFor(int gameKey);

}  // namespace sc::sdl
