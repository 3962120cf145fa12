/*
 * Checks how a web address leaves the game for the desktop's browser and how the screensaver
 * follows the device's sleep setting. A small shell script takes the opener's place and logs its
 * arguments, so a test can compare what reached the child process with the address it asked for.
 * The child runs on its own, so a test waits for it to exit before reading the log.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <SDL2/SDL.h>

#include "backends/gl/ui_device.hpp"
#include "gl/gl_context.hpp"

namespace {

namespace fs = std::filesystem;

// A stand-in for xdg-open that writes each argument it gets on a line of its own.
struct RecordingOpener {
    // The process id keeps test programs running at the same time apart. dir must stay declared
    // first, because script and log are initialised from it.
    fs::path dir = fs::temp_directory_path() / ("sc_opener_" + std::to_string(::getpid()));
    fs::path script = dir / "opener";
    fs::path log = dir / "args";
    RecordingOpener() {
        fs::create_directories(dir);
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before anything runs it.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log.string() << "'; done\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    ~RecordingOpener() { fs::remove_all(dir); }
    // Gives an empty string when the opener never ran, since the log does not exist then.
    std::string args() const {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

void waitFor(pid_t pid) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(UrlOpener, TheAddressReachesTheOpenerAsOneArgumentWithNothingInterpreted) {
    RecordingOpener opener;
    const fs::path marker = opener.dir / "should-not-exist";
    // A shell would run the touch and create the marker. ${IFS} stands in for a space, because an
    // address with a real space is refused before any launch.
    const std::string url = "https://example.com/a?b=1&c=$(touch${IFS}" + marker.string() + ");d=`id`|e";
    std::string error;
    pid_t pid = sc::gl::spawnUrlOpener(url, opener.script.string(), &error);
    ASSERT_GT(pid, 0) << error;
    waitFor(pid);
    EXPECT_EQ(opener.args(), url + "\n");
    EXPECT_FALSE(fs::exists(marker));
}

TEST(UrlOpener, RefusesWhatIsNotAWebAddressAndSaysWhyAProgramDidNotStart) {
    RecordingOpener opener;
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "http://a b", "-h", ""}) {
        std::string error;
        EXPECT_EQ(sc::gl::spawnUrlOpener(bad, opener.script.string(), &error), -1) << bad;
        EXPECT_NE(error.find("not an http or https address"), std::string::npos) << error;
    }
    std::string error;
    // A failed start is reported by the call itself, as -1 with the path in the error, so there is
    // no child to wait for.
    EXPECT_EQ(sc::gl::spawnUrlOpener("https://example.com", "/nonexistent/opener", &error), -1);
    EXPECT_NE(error.find("/nonexistent/opener"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(opener.log));
}

TEST(DesktopDevice, OpensAddressesTheGameAsksForAndKeepsTheScreenAwakeWhenAsked) {
    sc::test::GlContext::shared();  // SDL's video subsystem, for the screensaver setting
    RecordingOpener opener;
    sc::Device device;
    {
        sc::gl::DesktopDevice desktop(device, opener.script.string());
        EXPECT_TRUE(device.openUrl("https://example.com/store"));
        EXPECT_FALSE(device.openUrl("ftp://example.com"));
        ASSERT_EQ(desktop.running().size(), 1u);
        waitFor(desktop.running()[0]);
        EXPECT_EQ(opener.args(), "https://example.com/store\n");

        device.setSleepTimeout(sc::Device::kSleepNever);
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
        device.setSleepTimeout(sc::Device::kSleepSystem);
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
        // Leaves the screensaver off, so that the check after the block tests the destructor and
        // not this setter.
        device.setSleepTimeout(sc::Device::kSleepNever);
    }
    EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "the screensaver is back once the window's device is gone";
    EXPECT_FALSE(device.onOpenUrl);
}

// The privacy page (any address the game opens) goes to the desktop's browser through the
// opener, with no shell, and the player is told which address is opening, or why it cannot.
TEST(DesktopDevice, TellsThePlayerWhichAddressIsOpeningOrWhyNot) {
    RecordingOpener opener;
    sc::Device device;
    std::vector<std::string> told;
    {
        sc::gl::DesktopDevice desktop(device, opener.script.string(), [&](const std::string& line) { told.push_back(line); });
        device.openUrl("https://stuntcar.example.org/privacy");
        ASSERT_EQ(desktop.running().size(), 1u);
        waitFor(desktop.running()[0]);
        EXPECT_EQ(opener.args(), "https://stuntcar.example.org/privacy\n");
    }
    {
        sc::gl::DesktopDevice missing(device, "/nonexistent/opener", [&](const std::string& line) { told.push_back(line); });
        device.openUrl("https://stuntcar.example.org/privacy");
    }
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "Opening https://stuntcar.example.org/privacy in your browser");
    // rfind with position 0 is a prefix test, which leaves the reason after the path open.
    EXPECT_EQ(told[1].rfind("Cannot open https://stuntcar.example.org/privacy: cannot start /nonexistent/opener", 0), 0u)
        << told[1];
}

}  // namespace
