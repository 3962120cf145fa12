#pragma once
#include <filesystem>
#include <string>

#include "platform/engine.hpp"

namespace app {

// Everything a screen's layout decides about the UI objects of what is loaded now, one
// line per object in tree order: rectangle and anchors, own active flag, and the fields of
// each UI component (texts, font sizes, colours, sprites, slider ranges, listeners). Two
// ways of building a screen that give the same lines give the player the same screen.
std::string describeSceneLayout(const sc::Engine& engine);

// describeSceneLayout of every registered scene, each built as the scene map builds it.
std::string buildLayoutMap(const std::filesystem::path& contentDir);

}  // namespace app
