#pragma once
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// `stuntcar prefs ...`: inspect and edit the saved settings in `dataDir`. `args` are the
// words after "prefs". Returns the exit status: 0 done, 1 key absent or the store failed,
// 2 usage error (the store is then neither opened nor written).
int runPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& dataDir, std::ostream& out,
                    std::ostream& err);
