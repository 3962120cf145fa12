// Writes the game's sound clips into data/sounds: synthesised effects, engines and music,
// and the spoken countdown made with espeak-ng when it is installed (the committed voice
// clips stay as they are otherwise). Run it again after changing a recipe, then commit.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "backends/audio/sound_file.hpp"
#include "ogg_writer.hpp"
#include "synth.hpp"

namespace fs = std::filesystem;

namespace {

constexpr float kOggQuality = 0.1f;
constexpr double kCountdownSeconds = 0.8;  // the length the scenes give the countdown clips

sc::audio::Pcm toPcm(const soundgen::Wave& w) {
    sc::audio::Pcm pcm;
    pcm.sampleRate = soundgen::kRate;
    pcm.samples.reserve(w.size());
    for (float s : w) pcm.samples.push_back(static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767)));
    return pcm;
}

soundgen::Wave toWave(const sc::audio::Pcm& pcm) {
    soundgen::Wave w(pcm.frames());
    for (size_t i = 0; i < w.size(); ++i) w[i] = pcm.samples[i * static_cast<size_t>(pcm.channels)] / 32768.0f;
    return soundgen::resample(w, pcm.sampleRate);
}

void write(const fs::path& dir, const std::string& name, const soundgen::Wave& w, bool uncompressed) {
    fs::path file = dir / (name + (uncompressed ? ".wav" : ".ogg"));
    fs::create_directories(file.parent_path());
    if (uncompressed)
        sc::audio::writeWav(file, toPcm(w));
    else
        soundgen::writeOgg(file, w, kOggQuality);
    std::cout << file.string() << "  " << fs::file_size(file) << " bytes, " << static_cast<double>(w.size()) / soundgen::kRate
              << " s\n";
}

bool speak(const fs::path& dir, const std::string& name, const std::string& words) {
    fs::path tmp = fs::temp_directory_path() / ("stuntcar-voice-" + name + ".wav");
    // Fixed words and a fixed path: nothing from outside reaches the command line.
    std::string cmd = "espeak-ng -v en-us+m3 -s 160 -p 35 -a 180 -w '" + tmp.string() + "' '" + words + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0 || !fs::exists(tmp)) return false;
    soundgen::Wave w = soundgen::announcer(toWave(sc::audio::readWav(tmp)), kCountdownSeconds);
    fs::remove(tmp);
    write(dir, "sfx/" + name, w, false);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sounds DATA_SOUNDS_DIR\n";
        return 2;
    }
    fs::path dir = argv[1];
    try {
        for (const soundgen::Recipe& r : soundgen::recipes()) write(dir, r.name, r.make(), r.loop);
        bool spoken = true;
        for (const char* word : {"three", "two", "one"}) spoken = speak(dir, word, word) && spoken;
        spoken = speak(dir, "go", "go!") && spoken;
        if (!spoken) std::cerr << "make_sounds: espeak-ng is not installed; the countdown voice was left as it is\n";
    } catch (const std::exception& e) {
        std::cerr << "make_sounds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
