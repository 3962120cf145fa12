/*
 * Adds the play checks to the plain reading of a level file, turning the first failed check into
 * the same error type.
 */
#include "editor/playable_level.hpp"

#include <fstream>
#include <sstream>

#include "core/json_locate.hpp"
#include "editor/level_checks.hpp"

namespace game {

UserLevel readPlayableLevel(const std::filesystem::path& file, int carCount) {
    UserLevel level = readUserLevel(file, carCount);
    std::string field;
    if (std::string problem = firstProblem(level, field); !problem.empty()) {
        // The parsed level is searched no further: the raw text is read again to find the field's
        // line.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        throw LevelFileError(file.string(), lineOfField(text.str(), field), field, problem);
    }
    return level;
}

}  // namespace game
