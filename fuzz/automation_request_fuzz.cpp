// One automation request line: any bytes get a reply or nothing, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "automation_server.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "host/game_host.hpp"

namespace {

struct Session {
    sc::MemoryPrefs prefs;
    std::unique_ptr<game::GameHost> host;
    std::unique_ptr<app::AutomationServer> server;
    Session() {
        game::GameOptions options;
        options.prefsOverride = &prefs;
        options.fakeClockStart = sc::SystemTime{};
        options.culture = "en-US";
        host = std::make_unique<game::GameHost>(options);
        host->start();
        server = std::make_unique<app::AutomationServer>(*host);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session session;
    std::string_view line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\n'));
    // Pictures and long runs of frames are legitimate requests, only slow: left to the tests.
    if (line.find("snapshot") != std::string_view::npos || line.find("quit") != std::string_view::npos) return 0;
    session.server->handleLine(line);
    return 0;
}
