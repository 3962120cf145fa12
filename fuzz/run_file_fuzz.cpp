// A run file of any bytes: refused with a reason, or accepted and then played: never a
// crash, a hang or a runaway allocation. An input that does not start with the file's mark
// is taken as the content of a file and given the mark, version and checksum, so the
// fuzzer reaches the checks of every field instead of stopping at the checksum.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fnv1a.hpp"
#include "replay/run_file.hpp"
#include "replay/run_player.hpp"
#include "replay_run.hpp"

namespace {

// Enough frames to build the level's scene and run its start with the run's inputs.
constexpr int kFramesPlayed = 120;

std::string asFile(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("SCRUN", 0) == 0) return bytes;
    std::string file = "SCRUN";
    file.push_back(static_cast<char>(game::kRunFileVersion & 0xff));
    file.push_back(static_cast<char>(game::kRunFileVersion >> 8));
    file += bytes;
    const uint64_t sum = sc::fnv1a(file.data(), file.size());
    for (int i = 0; i < 8; ++i) file.push_back(static_cast<char>(sum >> (8 * i)));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game::RunRecord run;
    try {
        run = game::decodeRun(asFile(data, size));
    } catch (const game::RunFileError&) {
        return 0;
    }
    app::Replay replay(run, STUNTCAR_DATA_DIR);
    for (int i = 0; i < kFramesPlayed && replay.player->step(); ++i) {
    }
    return 0;
}
