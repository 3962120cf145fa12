#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace sc {

// A picture of what the player would see now: the world through the live camera (the
// visuals as flat-shaded solids under the sky) and the user interface on top, at the
// 1280x720 reference resolution. A software renderer, so it works without any display.
struct Snapshot {
    int width = 1280, height = 720;
    std::vector<uint8_t> rgba;  // row-major, top row first

    static Snapshot take(Engine& engine);
    // Writes a PNG; false (with the reason in `error`) when the file cannot be written.
    bool writePng(const std::filesystem::path& file, std::string* error = nullptr) const;
};

}  // namespace sc
