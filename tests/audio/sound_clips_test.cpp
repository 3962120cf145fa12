/*
 * Checks the clip files in the sounds folder and the code that finds, reads and writes them. One
 * group of tests measures the decoded samples for loudness, headroom and clean loop seams, and
 * compares the loops with what the synthesiser's recipes produce. The other feeds the lookup and
 * the readers odd names, broken files and a small WAV written on the spot. The tests share no
 * state beyond the folder path, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "backends/audio/sound_file.hpp"
#include "synth.hpp"

namespace {

namespace fs = std::filesystem;
using sc::audio::Pcm;

const fs::path kSounds = fs::path(STUNTCAR_DATA_DIR) / "sounds";

struct Stats {
    double peak = 0, rms = 0;
    size_t fullScale = 0;
};

// Peak and rms are fractions of 32768, so a sample of 16384 counts as 0.5.
Stats stats(const Pcm& pcm) {
    Stats s;
    double sum = 0;
    for (int16_t x : pcm.samples) {
        // Widening to int first lets -32768 be negated without overflow; it comes out as exactly
        // 1.0.
        double v = std::abs(static_cast<int>(x)) / 32768.0;
        s.peak = std::max(s.peak, v);
        sum += v * v;
        // The limit is 32767 on both sides, so -32767 and -32768 both count as full scale.
        if (x >= 32767 || x <= -32767) ++s.fullScale;
    }
    // A clip with no samples gets an rms of 0 instead of a division by zero.
    s.rms = pcm.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(pcm.samples.size()));
    return s;
}

std::vector<fs::path> committedClips() {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(kSounds))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the order of failures the same from
    // run to run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SoundClips, EveryCommittedClipIsAudibleUnclippedMonoAndSmall) {
    std::vector<fs::path> files = committedClips();
    // Guards against an empty or half-filled folder, where the loop below would have little or
    // nothing to check.
    ASSERT_GE(files.size(), 20u);
    uintmax_t total = 0;
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        total += fs::file_size(f);
        Pcm pcm = sc::audio::readSoundFile(f);
        EXPECT_EQ(pcm.channels, 1);
        EXPECT_EQ(pcm.sampleRate, soundgen::kRate);
        EXPECT_GE(pcm.seconds(), 0.1);
        EXPECT_LE(pcm.seconds(), 30.0);
        Stats s = stats(pcm);
        EXPECT_GT(s.peak, 0.3) << "too quiet";
        EXPECT_LT(s.peak, 0.99) << "no headroom";
        EXPECT_EQ(s.fullScale, 0u) << "clipped samples";
        EXPECT_GT(s.rms, 0.02) << "next to silent";
    }
    EXPECT_LT(total, 600u * 1024) << "the clips are meant to stay a few hundred KB";
}

// A loop must join up: the step from its last sample back to its first is no bigger than
// the steps inside it, so no click is heard at the seam.
TEST(SoundClips, LoopsJoinWithoutAClick) {
    for (const char* name : {"engine/small", "engine/sport", "engine/big", "sfx/skid", "sfx/nitro"}) {
        SCOPED_TRACE(name);
        fs::path f = sc::audio::clipFile(kSounds, name);
        ASSERT_FALSE(f.empty());
        ASSERT_EQ(f.extension(), ".wav") << "loops stay uncompressed so their ends meet exactly";
        Pcm pcm = sc::audio::readSoundFile(f);
        std::vector<int> steps;
        for (size_t i = 1; i < pcm.samples.size(); ++i) steps.push_back(std::abs(pcm.samples[i] - pcm.samples[i - 1]));
        std::sort(steps.begin(), steps.end());
        // Takes the 99th percentile rather than the largest step, so a few sharp jumps inside the
        // clip do not loosen the limit for the seam. With 1000 samples there are 999 steps and the
        // index is 999 * 99 / 100 = 989, leaving 9 steps above it.
        int p99 = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(pcm.samples.front() - pcm.samples.back()), p99);
    }
}

// The uncompressed clips in the repository are exactly what the synthesiser makes now.
TEST(SoundClips, CommittedLoopsAreWhatTheSynthesiserMakes) {
    for (const soundgen::Recipe& r : soundgen::recipes()) {
        // Only loops are compared sample by sample; a clip kept as Ogg Vorbis is lossy and would
        // not give back the exact values.
        if (!r.loop) continue;
        SCOPED_TRACE(r.name);
        soundgen::Wave w = r.make();
        Pcm pcm = sc::audio::readSoundFile(sc::audio::clipFile(kSounds, r.name));
        // Must hold before the loop, which indexes both sequences by the same i.
        ASSERT_EQ(pcm.samples.size(), w.size());
        int worst = 0;
        for (size_t i = 0; i < w.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(std::lround(w[i] * 32767)) - pcm.samples[i]));
        // One unit of slack covers rounding: 0.5 * 32767 is 16383.5, which lround makes 16384,
        // while a stored 16383 is still accepted.
        EXPECT_LE(worst, 1);
    }
}

TEST(SoundClips, EveryRecipeHasItsFileAndTheSynthesiserRepeatsItself) {
    for (const soundgen::Recipe& r : soundgen::recipes()) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(sc::audio::clipFile(kSounds, r.name).empty());
        if (r.name.rfind("music/", 0) == 0) continue;  // long; the loops above cover repeatability
        // Two calls in a row must agree, which catches a recipe that carries random or leftover
        // state from one call to the next.
        EXPECT_EQ(r.make(), r.make());
    }
}

TEST(SoundFile, ClipNamesThatWouldLeaveTheFolderFindNothing) {
    // The last name is well formed but has no file; it gives the same empty path as the names that
    // are empty, absolute or contain dot segments.
    for (const char* name : {"", "/etc/passwd", "../data/cars", "sfx/../../x", "sfx/./click", "sfx/none"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sc::audio::clipFile(kSounds, name).empty());
    }
    // Shows that the lookup does succeed for a proper name, and that the caller leaves the
    // extension out.
    EXPECT_EQ(sc::audio::clipFile(kSounds, "sfx/click").filename(), "click.ogg");
}

TEST(SoundFile, BadFilesAreRefusedNamingTheFileAndTheFault) {
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("stuntcar-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The field says holds a fragment the error text must contain. The bytes of b.wav are built
    // with an explicit length of 12, because they contain zero bytes and a plain literal would end
    // after the first five.
    struct Case {
        const char* file;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"a.wav", "hello", "not a RIFF WAVE"},
        {"b.wav", std::string("RIFF\x04\0\0\0WAVE", 12), "no data chunk"},
        {"c.ogg", "OggS but not really", "not an Ogg Vorbis"},
        {"d.mp3", "ID3", "unknown sound file kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::path f = dir / c.file;
        std::FILE* out = std::fopen(f.c_str(), "wb");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), out);
        std::fclose(out);
        try {
            sc::audio::readSoundFile(f);
            // Reached only if no exception was thrown, so the bad file was taken as good.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(sc::audio::readSoundFile(dir / "missing.wav"), std::runtime_error);
    fs::remove_all(dir);
}

TEST(SoundFile, WavRoundTrips) {
    fs::path f = fs::temp_directory_path() / ("stuntcar-roundtrip-" + std::to_string(::getpid()) + ".wav");
    Pcm pcm;
    pcm.channels = 2;
    pcm.sampleRate = 44100;
    // Includes both ends of the 16-bit range and the values next to zero, where a scaling or sign
    // error would show. Six samples over two channels make the three frames expected below.
    pcm.samples = {0, 1, -1, 32767, -32768, 1234};
    sc::audio::writeWav(f, pcm);
    Pcm back = sc::audio::readWav(f);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(back.samples, pcm.samples);
    EXPECT_EQ(back.frames(), 3u);
    fs::remove(f);
}

}  // namespace
