#pragma once
#include "platform/engine.hpp"

// The screen files (data/screens/*.json) read again when they are saved while the game runs
// in its window, as a designer tuning a screen saves them: each live copy of that screen is
// patched at the end of the frame. A file that does not read or validate keeps the screen
// as it was; the log and a toast name the file, the line and the field.
namespace game {

class LevelFileWatch;
class ScreenLibrary;

void watchScreenFiles(sc::Engine& engine, LevelFileWatch& files, ScreenLibrary& screens);

}  // namespace game
