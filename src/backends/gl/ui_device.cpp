/*
 * Launches a helper program for web addresses and ties the device's sleep setting to SDL's
 * screensaver. DesktopDevice hooks both into Device; each opener's process id stays in running_
 * until a reap() finds it finished, so reap() has to be called regularly.
 */
#include "backends/gl/ui_device.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace sc::gl {

pid_t spawnUrlOpener(const std::string& url, const std::string& program, std::string* error) {
    if (!Device::isWebAddress(url)) {
        if (error) *error = "not an http or https address: " + url;
        return -1;
    }
    std::string prog = program, arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (rc != 0) {
        if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

namespace {
void applySleep(int timeout) {
    if (timeout == Device::kSleepNever) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}
}  // namespace

DesktopDevice::DesktopDevice(Device& device, std::string opener, std::function<void(const std::string&)> tell)
    : device_(device), opener_(std::move(opener)), tell_(std::move(tell)) {
    device_.onOpenUrl = [this](const std::string& url) {
        reap();
        std::string error;
        pid_t pid = spawnUrlOpener(url, opener_, &error);
        if (pid > 0) {
            running_.push_back(pid);
            if (tell_) tell_("Opening " + url + " in your browser");
        } else {
            lastError_ = error;
            if (tell_) tell_("Cannot open " + url + ": " + error);
        }
    };
    device_.onSleepTimeout = applySleep;
    applySleep(device_.sleepTimeout());
}

DesktopDevice::~DesktopDevice() {
    // The address hook captures this, so it must not outlive the object.
    device_.onOpenUrl = nullptr;
    device_.onSleepTimeout = nullptr;
    SDL_EnableScreenSaver();
    reap();
}

void DesktopDevice::reap() {
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 for a child still running, which stays listed; ECHILD means there is no
        // such child left to collect, so its entry goes too.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

}  // namespace sc::gl
