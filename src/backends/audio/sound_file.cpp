/*
 * Reads WAV and Ogg Vorbis files into 16-bit interleaved samples, writes such samples back as WAV,
 * and finds the file for a clip name. Readers load the whole file into memory first and report bad
 * input by throwing through fail, with the path in the message. clipFile instead returns an empty
 * path when nothing fits, leaving the caller to decide.
 */
#include "backends/audio/sound_file.hpp"

#include <cstring>
#include <fstream>
#include <stdexcept>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace sc::audio {
namespace {

// Being noreturn, it can end a function that must return a value, as in readWav and readSoundFile.
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what) {
    throw std::runtime_error(file.string() + ": " + what);
}

// Assembles bytes lowest first, whatever the host's byte order or the pointer's alignment: 44 AC
// 00 00 in hex gives 44100. The top byte is widened to unsigned before its shift so it cannot land
// in an int's sign bit.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

std::vector<unsigned char> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file, "cannot be opened");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

Pcm readWav(const std::filesystem::path& file) {
    std::vector<unsigned char> data = readAll(file);
    // The size test comes first, so an empty or tiny file is refused before its header bytes are
    // compared.
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0)
        fail(file, "not a RIFF WAVE file");
    Pcm pcm;
    int bits = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= data.size()) {
        const unsigned char* chunk = data.data() + at;
        uint32_t size = le32(chunk + 4);
        size_t body = at + 8;
        // The clamp also keeps every later read inside the file: with the body at 44 in a
        // 1000-byte file, a claimed size of 0xffffffff becomes 956. The loop condition ensures
        // that body is not past the end.
        if (size > data.size() - body) size = static_cast<uint32_t>(data.size() - body);  // streamed writers leave it open
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) fail(file, "format chunk too short");
            uint16_t format = le16(data.data() + body);
            pcm.channels = le16(data.data() + body + 2);
            pcm.sampleRate = static_cast<int>(le32(data.data() + body + 4));
            bits = le16(data.data() + body + 14);
            if (format != 1 && format != 0xfffe) fail(file, "not PCM (format " + std::to_string(format) + ")");
            if (pcm.channels < 1 || pcm.channels > 2) fail(file, std::to_string(pcm.channels) + " channels (1 or 2 expected)");
            if (bits != 8 && bits != 16) fail(file, std::to_string(bits) + " bits per sample (8 or 16 expected)");
            if (pcm.sampleRate <= 0) fail(file, "sample rate 0");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Sample width and channel count come from the format chunk, so the data cannot be
            // interpreted without it.
            if (!haveFormat) fail(file, "data before the format chunk");
            const unsigned char* p = data.data() + body;
            if (bits == 16) {
                pcm.samples.resize(size / 2);
                for (size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = static_cast<int16_t>(le16(p + 2 * i));
            } else {
                pcm.samples.resize(size);
                // 8-bit WAV samples are unsigned around 128, so 128 becomes 0, 0 becomes -32768
                // and 255 becomes 32512.
                for (size_t i = 0; i < size; ++i) pcm.samples[i] = static_cast<int16_t>((int(p[i]) - 128) << 8);
            }
            // Drops a trailing partial frame, so the sample count is a multiple of the channel
            // count.
            pcm.samples.resize(pcm.frames() * static_cast<size_t>(pcm.channels));
            return pcm;
        }
        // Chunks are padded to an even length and the padding is not part of the size: a 5-byte
        // chunk is followed by one extra byte. Unknown chunks are skipped this way too.
        at = body + size + (size & 1);
    }
    fail(file, "no data chunk");
}

Pcm readOgg(const std::filesystem::path& file) {
    std::vector<unsigned char> data = readAll(file);
    int channels = 0, rate = 0;
    short* out = nullptr;
    int frames = stb_vorbis_decode_memory(data.data(), static_cast<int>(data.size()), &channels, &rate, &out);
    if (frames < 0 || !out) fail(file, "not an Ogg Vorbis file");
    Pcm pcm;
    pcm.channels = channels;
    pcm.sampleRate = rate;
    // The decoder counts frames per channel, so 44100 stereo frames are 88200 samples.
    pcm.samples.assign(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    // The decoder's buffer is released before the channel check, because that check may throw.
    std::free(out);
    if (channels < 1 || channels > 2) fail(file, std::to_string(channels) + " channels (1 or 2 expected)");
    return pcm;
}

Pcm readSoundFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The match is exact, so an upper-case extension is refused.
    if (ext == ".ogg") return readOgg(file);
    if (ext == ".wav") return readWav(file);
    fail(file, "unknown sound file kind (.ogg or .wav expected)");
}

void writeWav(const std::filesystem::path& file, const Pcm& pcm) {
    std::string out = "RIFF";
    uint32_t bytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36. With 100 samples it is 236, in a file of 244 bytes.
    put32(out, 36 + bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint16_t>(pcm.channels));
    put32(out, static_cast<uint32_t>(pcm.sampleRate));
    put32(out, static_cast<uint32_t>(pcm.sampleRate * pcm.channels * 2));
    put16(out, static_cast<uint16_t>(pcm.channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, bytes);
    for (int16_t s : pcm.samples) put16(out, static_cast<uint16_t>(s));
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    // A file that could not be opened also fails here, so one check covers both cases.
    if (!f.write(out.data(), static_cast<std::streamsize>(out.size()))) fail(file, "cannot be written");
}

std::filesystem::path clipFile(const std::filesystem::path& soundsDir, const std::string& clipName) {
    std::filesystem::path rel(clipName);
    if (clipName.empty() || rel.is_absolute()) return {};
    // Refuses names with dot parts, so a clip is named by a plain path below soundsDir.
    for (const auto& part : rel)
        if (part == ".." || part == ".") return {};
    for (const char* ext : {".ogg", ".wav"}) {
        // Appends the extension rather than replacing one, so a dot within a clip name survives.
        // The .ogg is tried first and wins if both exist.
        std::filesystem::path f = soundsDir / (clipName + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(f, ec)) return f;
    }
    return {};
}

}  // namespace sc::audio
