#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// The whole `stuntcar` command line: `args` are the words after the program name.
// `in`/`out` carry the automation protocol; notes, progress and errors go to `err`, which
// is a terminal when `errIsTerminal` (the autoplay progress bar is then redrawn in place).
// Returns the exit status: 0 done, 1 failure, 2 usage error (nothing is then opened or
// written).
int runStuntcar(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                bool errIsTerminal = false);

// The text of `stuntcar --help`.
std::string usageText();

}  // namespace app
