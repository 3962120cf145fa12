#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

// One place the game looked for its content folder, and why it was not taken.
struct ContentCandidate {
    std::filesystem::path dir;
    std::string origin;  // "STUNTCAR_CONTENT_DIR", "beside the executable", "the build tree"
    std::string problem;  // empty when this folder holds the content
};

// No content folder was usable; the message lists every place tried and what was wrong.
class ContentNotFound : public std::runtime_error {
public:
    explicit ContentNotFound(const std::vector<ContentCandidate>& tried);
};

struct ContentSearch {
    std::optional<std::string> environment;  // the STUNTCAR_CONTENT_DIR value, if set
    std::filesystem::path executable;        // where the running program is, if known
    std::filesystem::path buildTree;         // the data/ folder of the source tree built from
};

// The content folder: STUNTCAR_CONTENT_DIR when set (and only it: a wrong override is an
// error, not a silent fallback), else share/stuntcar beside the executable's folder (an
// installed or unpacked copy), else the build tree. Throws ContentNotFound.
std::filesystem::path locateContent(const ContentSearch& search);

// What this process would search: its environment, /proc/self/exe and the compiled-in tree.
ContentSearch processContentSearch();

// Why `dir` cannot be the content folder, or empty when it can.
std::string contentFolderProblem(const std::filesystem::path& dir);

}  // namespace game
