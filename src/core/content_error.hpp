#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

namespace game {

// A content file (data/*.json) that does not parse or does not validate. The message
// names the file, the field and what was expected.
class ContentError : public std::runtime_error {
public:
    ContentError(const std::filesystem::path& file, const std::string& field, const std::string& problem)
        : std::runtime_error(file.string() + ": " + (field.empty() ? "" : field + ": ") + problem) {}
};

}  // namespace game
