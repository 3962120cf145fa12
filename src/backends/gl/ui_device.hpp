#pragma once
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
// through xdg-open, and keeping the screen awake inhibits the screensaver. Installs its
// hooks on the device and removes them when destroyed.
class DesktopDevice {
public:
    explicit DesktopDevice(Device& device, std::string opener = "xdg-open");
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
    std::vector<pid_t> running_;
    std::string lastError_;
};

}  // namespace sc::gl
