#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// Device services: vibration, web addresses, quitting, the screen-sleep setting. Every
// request is recorded (tests and the automation interface read it); a backend may carry
// it out for real through the hooks.
class Device {
public:
    static constexpr int kSleepNever = -1;
    static constexpr int kSleepSystem = -2;

    void vibrate();
    // Opens an http or https address in the system browser. Anything else is refused
    // (logged by the caller's log through the returned false) and never handed to the OS.
    bool openUrl(std::string_view url);
    void quit();
    void setSleepTimeout(int timeout);

    int vibrations() const { return vibrations_; }
    const std::vector<std::string>& openedUrls() const { return urls_; }
    bool quitRequested() const { return quit_; }
    int sleepTimeout() const { return sleepTimeout_; }

    // Hooks for a backend that acts for real (SDL in the window build).
    std::function<void()> onVibrate;
    std::function<void(const std::string&)> onOpenUrl;
    std::function<void()> onQuit;
    // The screen-sleep setting changed (kSleepNever keeps the screen awake).
    std::function<void(int)> onSleepTimeout;

    static bool isWebAddress(std::string_view url);

private:
    int vibrations_ = 0;
    std::vector<std::string> urls_;
    bool quit_ = false;
    int sleepTimeout_ = kSleepSystem;
};

// Short on-screen messages. A long toast stays about 3.5 s; headless it is only recorded.
class Toast {
public:
    static constexpr float kLongSeconds = 3.5f;
    struct Shown {
        std::string text;
        double atRealTime;
    };
    void showLong(std::string_view text, double nowRealTime);
    const std::vector<Shown>& shown() const { return shown_; }
    // The toast on screen at the given real time, if any.
    const Shown* visibleAt(double nowRealTime) const;

private:
    std::vector<Shown> shown_;
};

}  // namespace sc
