// Helper process for the crash test: writes to the store in an endless loop and, after each
// write has returned, reports its sequence number (4 bytes, native order) on stdout. The
// test kills it with SIGKILL at an arbitrary moment.
//
// usage: prefs_crash_writer FILE FIRST
// Write n (n = FIRST, FIRST+1, ...): n % 3 == 0 sets "counter" = n, n % 3 == 1 sets
// "i<n>" = n, n % 3 == 2 sets "t<n>" = "text <n>".
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/prefs/sqlite_prefs.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: prefs_crash_writer FILE FIRST\n");
        return 2;
    }
    sc::SqlitePrefs prefs(argv[1]);
    for (uint32_t n = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));; ++n) {
        const std::string number = std::to_string(n);
        switch (n % 3) {
        case 0: prefs.putInt("counter", static_cast<int32_t>(n)); break;
        case 1: prefs.putInt("i" + number, static_cast<int32_t>(n)); break;
        default: prefs.putString("t" + number, "text " + number); break;
        }
        if (write(STDOUT_FILENO, &n, sizeof n) != sizeof n) return 1;
    }
}
