#pragma once
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/device.hpp"

namespace sc::gl {

// Starts `program url` directly (no shell, so nothing in the address is interpreted) and
// returns its process id, or -1 with the reason in `error`. Only http and https addresses
// are accepted.
pid_t spawnUrlOpener(const std::string& url, const std::string& program = "xdg-open", std::string* error = nullptr);

// The desktop side of the device services: web addresses open in the system browser
// through xdg-open (and the player is told which, since a browser may take a while or open
// behind the game), and keeping the screen awake inhibits the screensaver. Installs its
// hooks on the device and removes them when destroyed.
class DesktopDevice {
public:
    // `tell` shows the player a line (the toast): which address is opening, or why not.
    explicit DesktopDevice(Device& device, std::string opener = "xdg-open",
                           std::function<void(const std::string&)> tell = {});
    ~DesktopDevice();
    DesktopDevice(const DesktopDevice&) = delete;
    DesktopDevice& operator=(const DesktopDevice&) = delete;

    // Collects openers that have finished (so none is left a zombie).
    void reap();
    const std::vector<pid_t>& running() const { return running_; }
    const std::string& lastError() const { return lastError_; }

private:
    Device& device_;
    std::string opener_;
    std::function<void(const std::string&)> tell_;
    std::vector<pid_t> running_;
    std::string lastError_;
};

}  // namespace sc::gl
