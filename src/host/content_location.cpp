/*
 * Finds the folder that holds the game's content, or explains why there is none.
 * processContentSearch gathers the places to look, locateContent tries them in order, and
 * contentFolderProblem judges each one, an empty string meaning usable. Each folder tried is
 * recorded with its problem, so the exception can list them all.
 */
#include "host/content_location.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#ifndef STUNTCAR_DATA_DIR
// Used when the build defines no path; being relative, it depends on the working directory.
#define STUNTCAR_DATA_DIR "data"
#endif

namespace game {

namespace {

// The file every content folder has; the loaders name any other missing file themselves.
constexpr const char* kMarkerFile = "cars.json";

std::string describe(const std::vector<ContentCandidate>& tried) {
    std::string text = "the game's content (levels, cars, adverts settings) was not found; looked in:";
    for (const ContentCandidate& c : tried) text += "\n  " + c.dir.string() + " (" + c.origin + "): " + c.problem;
    text += "\nset STUNTCAR_CONTENT_DIR to the folder that holds cars.json";
    return text;
}

}  // namespace

ContentNotFound::ContentNotFound(const std::vector<ContentCandidate>& tried) : std::runtime_error(describe(tried)) {}

std::string contentFolderProblem(const std::filesystem::path& dir) {
    std::error_code ec;
    const auto status = std::filesystem::status(dir, ec);
    // A failed status query, such as one denied permission, is also reported as a missing folder.
    if (ec || !std::filesystem::exists(status)) return "no such folder";
    if (!std::filesystem::is_directory(status)) return "not a folder";
    const std::filesystem::path marker = dir / kMarkerFile;
    if (!std::filesystem::is_regular_file(marker, ec)) return std::string("no ") + kMarkerFile + " in it";
    // Opening the file catches one that exists but that this process may not read.
    std::ifstream probe(marker);
    if (!probe) return std::string(kMarkerFile) + " cannot be read: " + std::strerror(errno);
    return {};
}

std::filesystem::path locateContent(const ContentSearch& search) {
    std::vector<ContentCandidate> tried;
    auto consider = [&](std::filesystem::path dir, std::string origin) -> bool {
        tried.push_back({std::move(dir), std::move(origin), {}});
        tried.back().problem = contentFolderProblem(tried.back().dir);
        return tried.back().problem.empty();
    };
    if (search.environment) {
        // An empty value never reaches consider, so tried is still empty and the exception gets an
        // entry made here.
        if (search.environment->empty() || !consider(*search.environment, "STUNTCAR_CONTENT_DIR"))
            throw ContentNotFound(tried.empty() ? std::vector<ContentCandidate>{{"", "STUNTCAR_CONTENT_DIR", "empty"}}
                                                : tried);
        return tried.back().dir;
    }
    // Goes two levels up from the program: /opt/game/bin/stuntcar gives /opt/game/share/stuntcar.
    if (!search.executable.empty() &&
        consider(search.executable.parent_path().parent_path() / "share" / "stuntcar", "beside the executable"))
        return tried.back().dir;
    if (!search.buildTree.empty() && consider(search.buildTree, "the build tree")) return tried.back().dir;
    throw ContentNotFound(tried);
}

ContentSearch processContentSearch() {
    ContentSearch search;
    if (const char* env = std::getenv("STUNTCAR_CONTENT_DIR")) search.environment = env;
    std::error_code ec;
    // On failure the path comes back empty, and locateContent then skips this place.
    search.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    search.buildTree = STUNTCAR_DATA_DIR;
    return search;
}

}  // namespace game
