#pragma once
// A system library opened when the program first needs it, instead of by the dynamic
// loader at start-up. The window's and the sound's libraries (SDL2, OpenAL) bring some
// fifty more with them (X11, Wayland, PulseAudio, ALSA, codecs): loading and relocating
// those took most of the start-up of a run that never opens a window or plays a sound,
// a replay's check or a campaign played headless.
#include <string>

namespace sc::loader {

class SharedLibrary {
public:
    // `soname` as the dynamic loader looks it up ("libSDL2-2.0.so.0").
    explicit SharedLibrary(const char* soname) : soname_(soname) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library the first time; false, with the loader's reason in `why`, when
    // it is not installed or does not load.
    bool open(std::string* why = nullptr);

    // The library's function `name`. The program cannot go on without it: a library that
    // does not open or lacks the function ends the program with a message naming both
    // (callers that can do without the library ask open() first).
    template <class F>
    F function(const char* name) {
        return reinterpret_cast<F>(symbol(name));
    }

private:
    void* symbol(const char* name);

    const char* soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

// The libraries the window and the sound are built on, each opened on first use.
SharedLibrary& sdl2();
SharedLibrary& openal();

}  // namespace sc::loader
