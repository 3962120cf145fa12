#pragma once
#include <cstddef>
#include <string_view>

// Where in a JSON text something is, for errors that name a line a person can go to.
namespace game {

// 1-based line of the byte at `offset` (the last line when past the end).
int lineOfOffset(std::string_view text, size_t offset);

// 1-based line where the element `field` ("pieces[3].props[0].at") is written: its key, or
// for an element of an array its first character. An element that is not there (a
// missing field) gives the line of the nearest enclosing one that is; 0 when the text does
// not parse far enough to tell.
int lineOfField(std::string_view text, std::string_view field);

}  // namespace game
