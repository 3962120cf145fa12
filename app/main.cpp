#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli.hpp"

int main(int argc, char** argv) {
    // The automation protocol is line based: don't let C stdio buffering hold replies back.
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return app::runStuntcar(args, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
