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
        : std::runtime_error(file.string() + ": " + (field.empty() ? "" : field + ": ") + problem),
          field_(field),
          problem_(problem) {}

    // The offending element ("pieces[3].length"); empty for the file as a whole.
    const std::string& field() const { return field_; }
    const std::string& problem() const { return problem_; }

private:
    std::string field_;
    std::string problem_;
};

}  // namespace game
