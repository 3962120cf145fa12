#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/user_level.hpp"

// The player's own levels: one NAME.json file each in the data folder's levels/. Every
// name that reaches a path here is checked first, so no name leads out of that folder.
namespace game {

class LevelStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LevelStore {
public:
    explicit LevelStore(std::filesystem::path folder);

    // dataDir/levels.
    static std::filesystem::path folderIn(const std::filesystem::path& dataDir);
    // Why `name` cannot name a level file, or empty: 1 to 40 letters, digits, spaces, '-'
    // and '_', not starting with a space, '-' or '.'.
    static std::string nameProblem(std::string_view name);

    const std::filesystem::path& folder() const { return folder_; }
    // The names of the levels there, sorted (NAME of each NAME.json).
    std::vector<std::string> names() const;
    bool exists(std::string_view name) const;
    // folder/NAME.json; throws LevelStoreError for a name nameProblem refuses.
    std::filesystem::path fileOf(std::string_view name) const;

    // Writes the level as NAME.json (the level's own name set to NAME). The file it
    // replaces is kept as NAME.json.bak. The new file is complete on disk before it takes
    // the old one's place, so a failure leaves the old one as it was.
    void save(std::string_view name, UserLevel level) const;
    // Writes a level to any path the same way (a file given on the command line).
    static void saveFile(const std::filesystem::path& file, const UserLevel& level);
    UserLevel load(std::string_view name, int carCount) const;
    // Renames NAME.json (and the level's own name) to TO.json; refused when TO exists.
    void rename(std::string_view from, std::string_view to) const;
    // A copy of NAME under a new name ("NAME copy", "NAME copy 2", ...), which it returns.
    std::string duplicate(std::string_view name, int carCount) const;
    // Deletes NAME.json, keeping it as NAME.json.bak so that a slip loses nothing.
    void remove(std::string_view name) const;
    // `base`, else `base 2`, `base 3` ...: the first name no level has.
    std::string freshName(std::string_view base) const;

private:
    std::filesystem::path folder_;
};

}  // namespace game
