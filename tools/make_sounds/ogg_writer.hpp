#pragma once
#include <filesystem>

#include "synth.hpp"

namespace soundgen {

// Encodes a mono wave at kRate as Ogg Vorbis (variable bit rate, quality -0.1 .. 1).
// Throws std::runtime_error when the encoder refuses or the file cannot be written.
void writeOgg(const std::filesystem::path& file, const Wave& w, float quality);

}  // namespace soundgen
