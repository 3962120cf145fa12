/*
 * Loads a library at most once and looks up its functions, ending the program when a needed one
 * cannot be had.
 */
#include "backends/loader/shared_library.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace sc::loader {
namespace {

// One mutex serves both libraries, so their first openings take turns.
std::mutex& openMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

bool SharedLibrary::open(std::string* why) {
    std::lock_guard lock(openMutex());
    if (!tried_) {
        // Marked before the attempt, so a failure is remembered too: later calls repeat the stored
        // reason without trying again.
        tried_ = true;
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* e = ::dlerror();
            error_ = e ? e : std::string("cannot open ") + soname_;
        }
    }
    if (!handle_ && why) *why = error_;
    return handle_ != nullptr;
}

void* SharedLibrary::symbol(const char* name) {
    std::string why;
    if (!open(&why)) {
        std::fprintf(stderr, "stuntcar: %s is needed for %s and cannot be loaded: %s\n", soname_, name, why.c_str());
        std::abort();
    }
    // The handle is not written again once open() has succeeded, so this read needs no lock.
    void* f = ::dlsym(handle_, name);
    if (!f) {
        std::fprintf(stderr, "stuntcar: %s has no %s (a version too old?)\n", soname_, name);
        std::abort();
    }
    return f;
}

SharedLibrary& sdl2() {
    static SharedLibrary library("libSDL2-2.0.so.0");
    return library;
}

SharedLibrary& openal() {
    static SharedLibrary library("libopenal.so.1");
    return library;
}

}  // namespace sc::loader
