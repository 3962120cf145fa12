#pragma once
#include <filesystem>
#include <memory>

#include "core/screen_library.hpp"
#include "platform/engine.hpp"

namespace sc::test {

// The shipped data/screens/, provided on the engine as a game provides them to the scenes
// it builds.
inline void provideShippedScreens(Engine& engine) {
    engine.provide(std::make_shared<game::ScreenLibrary>(std::filesystem::path(STUNTCAR_DATA_DIR) / "screens"));
}

}  // namespace sc::test
