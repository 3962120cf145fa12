#pragma once
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "run_process.hpp"

namespace sc::test {

// The game executable with the fault shim preloaded and `faults` (SC_SHIM_... variables)
// set. The sanitizer runtime need not come first: the shim only wraps a few calls.
// `input` goes to its standard input (an automation session).
inline ProcessResult runUnderShim(const std::vector<std::string>& args, std::map<std::string, std::string> faults,
                                  const std::string& input = {}) {
    faults["LD_PRELOAD"] = FAULT_SHIM;
    faults["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
    return runProcess(STUNTCAR_EXE, args, input, faults);
}

inline ProcessResult runGame(const std::vector<std::string>& args) { return runProcess(STUNTCAR_EXE, args); }

// Syncs and writes of the store's files counted by the shim in a run that ended normally.
struct ShimCounts {
    long syncs = 0;
    long writes = 0;
};

inline ShimCounts countedRun(const std::vector<std::string>& args, const std::filesystem::path& countFile,
                             ProcessResult* result = nullptr, const std::string& input = {}) {
    ProcessResult r = runUnderShim(args, {{"SC_SHIM_COUNT_FILE", countFile.string()}}, input);
    if (result) *result = r;
    ShimCounts counts;
    std::ifstream(countFile) >> counts.syncs >> counts.writes;
    return counts;
}

}  // namespace sc::test
