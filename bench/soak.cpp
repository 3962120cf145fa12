// Soak: many scene loads, then a long simulated day of play, with resident memory sampled.
// Not a Google Benchmark program: it prints samples and the growth after warm-up.
//   soak [--loads N] [--hours H]     (defaults: 20000 loads, 24 simulated hours)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "backends/adsim/ad_sim.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "host/game_host.hpp"
#include "scenes/game_scenes.hpp"

namespace {

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Samples {
    const char* what;
    std::vector<double> mib;
    void take(const std::string& at) {
        mib.push_back(residentMiB());
        std::printf("%s: %s: %.1f MiB resident\n", what, at.c_str(), mib.back());
        std::fflush(stdout);
    }
    // From the sample after the first tenth (warm-up) to the last.
    void summary() const {
        if (mib.size() < 3) return;
        const size_t warm = mib.size() / 10 + 1;
        double low = mib[warm], high = mib[warm];
        for (size_t i = warm; i < mib.size(); ++i) low = std::min(low, mib[i]), high = std::max(high, mib[i]);
        std::printf("%s: after warm-up %.1f MiB, at the end %.1f MiB (range %.1f to %.1f, growth %+.1f MiB)\n", what,
                    mib[warm], mib.back(), low, high, mib.back() - mib[warm]);
    }
};

}  // namespace

int main(int argc, char** argv) {
    long loads = 20000;
    double hours = 24;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--loads") loads = std::strtol(argv[i + 1], nullptr, 10);
        else if (name == "--hours") hours = std::strtod(argv[i + 1], nullptr);
    }

    sc::MemoryPrefs prefs;
    prefs.setInt(game::keys::consentShown, 1);
    prefs.setInt(game::keys::consent, 1);
    prefs.setInt(game::keys::selectedVehicle, 1);
    game::GameOptions options;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{std::chrono::seconds{1718463845}};
    options.culture = "en-US";
    game::GameHost host(options);
    sc::Engine& engine = host.engine();
    engine.log().setCapacity(1000);
    host.start();

    // Every scene in turn, the boot scene included, two frames each.
    const std::vector<std::string>& names = game::gameSceneNames();
    Samples loadSamples{"scene loads", {}};
    for (long i = 0; i < loads; ++i) {
        const std::string& name = names[size_t(i) % names.size()];
        if (name.rfind("mode", 0) == 0) {
            prefs.setInt(game::keys::mode, name.back() - '0');
            game::Selections::selectedLevelNo = int(i / long(names.size())) % 10 + 1;
        }
        engine.scenes().load(name);
        engine.runFrames(2);
        if (loads >= 20 && i % (loads / 20) == 0) loadSamples.take(std::to_string(i) + " loads");
    }
    loadSamples.take(std::to_string(loads) + " loads");
    loadSamples.summary();
    // The simulated network keeps its most recent request records (tests and ads.state read
    // them back) and drops older ones, so neither it nor the game grows with the loads.
    std::printf("scene loads: the simulated ad network holds %zu request records (%llu older dropped), %zu banner "
                "views, %zu adverts\n",
                host.adSim().requests().size(), static_cast<unsigned long long>(host.adSim().droppedRequests()),
                host.adSim().views().size(), host.adSim().adverts().size());

    // A day on the levels: an arena level, a restart of the next one every five minutes,
    // the menu in between, at 60 frames a second of simulated time.
    Samples daySamples{"simulated day", {}};
    const long framesPerMinute = 60L * 60;
    const long minutes = static_cast<long>(hours * 60);
    for (long minute = 0; minute < minutes; ++minute) {
        if (minute % 5 == 0) {
            const int mode = int(minute / 5) % 5 + 1;
            prefs.setInt(game::keys::mode, mode);
            game::Selections::selectedLevelNo = int(minute / 25) % 10 + 1;
            engine.scenes().load(minute % 60 == 0 ? "MainMenu" : "mode" + std::to_string(mode));
        }
        engine.runFrames(int(framesPerMinute));
        if (minute % 60 == 0) daySamples.take("hour " + std::to_string(minute / 60));
    }
    daySamples.take("end");
    daySamples.summary();
    return 0;
}
