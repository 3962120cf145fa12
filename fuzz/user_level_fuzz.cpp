// A player's level file of any bytes: read, or refused with a LevelFileError, never a
// crash. A level that reads is written out and read again to the same level, and checked;
// one the checks pass is laid out as the game would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editor/level_checks.hpp"
#include "editor/user_level.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    game::UserLevel level;
    try {
        level = game::parseUserLevel(text, "fuzz.json", 6);
    } catch (const game::LevelFileError&) {
        return 0;
    }
    const std::string written = game::userLevelText(level);
    if (game::parseUserLevel(written, "written.json", 6) != level) std::abort();
    std::string field;
    if (game::firstProblem(level, field).empty()) game::layoutTrack(level.pieces, level.layoutOptions());
    return 0;
}
