#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sc {

// An RGBA picture, row-major with the top row first: a frame read back from the window, or
// what the software renderer drew of a scene.
struct Picture {
    int width = 1280, height = 720;
    std::vector<uint8_t> rgba;

    // Writes a PNG; false (with the reason in `error`) when the file cannot be written.
    bool writePng(const std::filesystem::path& file, std::string* error = nullptr) const;
};

}  // namespace sc
