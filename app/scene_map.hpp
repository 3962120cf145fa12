#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine.hpp"

namespace app {

// The UI objects of what is loaded now, as a Markdown table: every object with a Button,
// Text, Slider, Image, Toggle or ScrollView and every panel, in tree order, with its path,
// kinds, whether it is active in the hierarchy, and each button's listener descriptions.
std::string describeSceneUi(const sc::Engine& engine);

// The cars of what is loaded now, as a Markdown table: every object with a CarController,
// in tree order, with its path, tag and whether it is active in the hierarchy (the objects
// the driving commands act on). Empty when there is none.
std::string describeSceneCars(const sc::Engine& engine);

// docs/scene_map.md: every registered scene, each built on its own in a fresh game (empty
// in-memory saved settings, fixed seed, clock and culture) and described right after the
// frame that builds it, before any of its objects start.
std::string buildSceneMap(const std::filesystem::path& contentDir);

// Builds every registered scene on its own as buildSceneMap does and hands each to `visit`
// right after the frame that builds it.
void forEachSceneBuilt(const std::filesystem::path& contentDir,
                       const std::function<void(int index, const std::string& name, sc::Engine&)>& visit);

}  // namespace app
