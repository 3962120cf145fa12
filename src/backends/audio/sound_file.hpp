#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sc::audio {

// Decoded sound: interleaved signed 16-bit samples.
struct Pcm {
    int channels = 1;
    int sampleRate = 22050;
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0; }
};

// Reads a RIFF WAVE file (PCM, 8 or 16 bits, 1 or 2 channels) or an Ogg Vorbis file, by
// its extension. Throws std::runtime_error naming the file and what is wrong with it.
Pcm readSoundFile(const std::filesystem::path& file);
Pcm readWav(const std::filesystem::path& file);
Pcm readOgg(const std::filesystem::path& file);

// Writes 16-bit PCM as a RIFF WAVE file. Throws std::runtime_error when it cannot.
void writeWav(const std::filesystem::path& file, const Pcm& pcm);

// The file a clip name ("sfx/click") stands for under `soundsDir`: name.ogg, else name.wav;
// empty when neither exists. Names that would leave the folder (absolute, "..") give empty.
std::filesystem::path clipFile(const std::filesystem::path& soundsDir, const std::string& clipName);

}  // namespace sc::audio
