// SDL2's functions that the game calls, each opening the library on its first call (see
// shared_library.hpp). SDL's own headers declare them, so the compiler checks every
// signature here against the library's.
#include <SDL.h>

#include "backends/loader/shared_library.hpp"

// The static sits inside the wrapper that uses the macro, so each function is looked up
// separately, on its own first call. The macro ends in an unfinished return that the argument list
// after it completes; in a void wrapper this returns a void expression, which C++ allows. A name
// the installed library lacks is therefore noticed when that function is first called, not when
// the library is opened.
#define SC_SDL(name)                                                                  \
    static const auto forward = sc::loader::sdl2().function<decltype(&::name)>(#name); \
    return forward

extern "C" {

// A new wrapper must repeat the header's signature exactly: with C linkage a differing parameter
// list conflicts with SDL's declaration and does not compile.
int SDL_CaptureMouse(SDL_bool enabled) { SC_SDL(SDL_CaptureMouse)(enabled); }
SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id) { SC_SDL(SDL_CreateSystemCursor)(id); }
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) { SC_SDL(SDL_CreateWindow)(title, x, y, w, h, flags); }
void SDL_Delay(Uint32 ms) { SC_SDL(SDL_Delay)(ms); }
void SDL_DestroyWindow(SDL_Window* window) { SC_SDL(SDL_DestroyWindow)(window); }
void SDL_DisableScreenSaver(void) { SC_SDL(SDL_DisableScreenSaver)(); }
void SDL_EnableScreenSaver(void) { SC_SDL(SDL_EnableScreenSaver)(); }
void SDL_FreeCursor(SDL_Cursor* cursor) { SC_SDL(SDL_FreeCursor)(cursor); }
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) { SC_SDL(SDL_GL_CreateContext)(window); }
void SDL_GL_DeleteContext(SDL_GLContext context) { SC_SDL(SDL_GL_DeleteContext)(context); }
int SDL_GL_GetAttribute(SDL_GLattr attr, int* value) { SC_SDL(SDL_GL_GetAttribute)(attr, value); }
// The size is in pixels, which on a high-density display can be larger than what SDL_GetWindowSize
// reports for the same window.
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) { SC_SDL(SDL_GL_GetDrawableSize)(window, w, h); }
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) { SC_SDL(SDL_GL_MakeCurrent)(window, context); }
// SDL reads these attributes when the window and context are created, so they have to be set
// before that.
int SDL_GL_SetAttribute(SDL_GLattr attr, int value) { SC_SDL(SDL_GL_SetAttribute)(attr, value); }
int SDL_GL_SetSwapInterval(int interval) { SC_SDL(SDL_GL_SetSwapInterval)(interval); }
void SDL_GL_SwapWindow(SDL_Window* window) { SC_SDL(SDL_GL_SwapWindow)(window); }
void SDL_GameControllerClose(SDL_GameController* gamecontroller) { SC_SDL(SDL_GameControllerClose)(gamecontroller); }
Sint16 SDL_GameControllerGetAxis(SDL_GameController* gamecontroller, SDL_GameControllerAxis axis) { SC_SDL(SDL_GameControllerGetAxis)(gamecontroller, axis); }
Uint8 SDL_GameControllerGetButton(SDL_GameController* gamecontroller, SDL_GameControllerButton button) { SC_SDL(SDL_GameControllerGetButton)(gamecontroller, button); }
// The joystick belongs to the controller and goes with it; it is not closed separately.
SDL_Joystick* SDL_GameControllerGetJoystick(SDL_GameController* gamecontroller) { SC_SDL(SDL_GameControllerGetJoystick)(gamecontroller); }
SDL_GameControllerType SDL_GameControllerGetType(SDL_GameController* gamecontroller) { SC_SDL(SDL_GameControllerGetType)(gamecontroller); }
// Takes a device index, which shifts as pads come and go, unlike the instance id that later events
// carry.
SDL_GameController* SDL_GameControllerOpen(int joystick_index) { SC_SDL(SDL_GameControllerOpen)(joystick_index); }
// Returns 0 when the pad accepted the rumble, which is what Gamepads::rumble() counts.
int SDL_GameControllerRumble(SDL_GameController* gamecontroller, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble, Uint32 duration_ms) { SC_SDL(SDL_GameControllerRumble)(gamecontroller, low_frequency_rumble, high_frequency_rumble, duration_ms); }
// The caller owns the returned text and hands it back through SDL_free.
char* SDL_GetClipboardText(void) { SC_SDL(SDL_GetClipboardText)(); }
const char* SDL_GetCurrentVideoDriver(void) { SC_SDL(SDL_GetCurrentVideoDriver)(); }
int SDL_GetDisplayBounds(int displayIndex, SDL_Rect* rect) { SC_SDL(SDL_GetDisplayBounds)(displayIndex, rect); }
int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) { SC_SDL(SDL_GetDisplayUsableBounds)(displayIndex, rect); }
// Reports failures inside SDL. Why the library itself did not load is told by
// SharedLibrary::open() instead.
const char* SDL_GetError(void) { SC_SDL(SDL_GetError)(); }
Uint32 SDL_GetGlobalMouseState(int* x, int* y) { SC_SDL(SDL_GetGlobalMouseState)(x, y); }
SDL_Window* SDL_GetKeyboardFocus(void) { SC_SDL(SDL_GetKeyboardFocus)(); }
SDL_Keymod SDL_GetModState(void) { SC_SDL(SDL_GetModState)(); }
SDL_Window* SDL_GetMouseFocus(void) { SC_SDL(SDL_GetMouseFocus)(); }
Uint32 SDL_GetMouseState(int* x, int* y) { SC_SDL(SDL_GetMouseState)(x, y); }
// The ticks have no fixed unit: divide a difference by SDL_GetPerformanceFrequency to get seconds.
Uint64 SDL_GetPerformanceCounter(void) { SC_SDL(SDL_GetPerformanceCounter)(); }
Uint64 SDL_GetPerformanceFrequency(void) { SC_SDL(SDL_GetPerformanceFrequency)(); }
int SDL_GetWindowDisplayIndex(SDL_Window* window) { SC_SDL(SDL_GetWindowDisplayIndex)(window); }
Uint32 SDL_GetWindowFlags(SDL_Window* window) { SC_SDL(SDL_GetWindowFlags)(window); }
void SDL_GetWindowPosition(SDL_Window* window, int* x, int* y) { SC_SDL(SDL_GetWindowPosition)(window, x, y); }
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) { SC_SDL(SDL_GetWindowSize)(window, w, h); }
// A negative result means that SDL could not start the subsystem. If the library is absent, the
// program ends here instead, so code that can run without a window asks sdl2().open() first.
int SDL_InitSubSystem(Uint32 flags) { SC_SDL(SDL_InitSubSystem)(flags); }
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) { SC_SDL(SDL_JoystickInstanceID)(joystick); }
// Returns 1 with an event taken from the queue and 0 when it is empty, so callers loop until 0.
int SDL_PollEvent(SDL_Event* event) { SC_SDL(SDL_PollEvent)(event); }
// SDL counts the starts of a subsystem, so each successful SDL_InitSubSystem needs its own quit.
// The library stays loaded afterwards and the stored pointers stay good.
void SDL_QuitSubSystem(Uint32 flags) { SC_SDL(SDL_QuitSubSystem)(flags); }
int SDL_SetClipboardText(const char* text) { SC_SDL(SDL_SetClipboardText)(text); }
void SDL_SetCursor(SDL_Cursor* cursor) { SC_SDL(SDL_SetCursor)(cursor); }
SDL_bool SDL_SetHint(const char* name, const char* value) { SC_SDL(SDL_SetHint)(name, value); }
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) { SC_SDL(SDL_SetWindowFullscreen)(window, flags); }
void SDL_SetWindowPosition(SDL_Window* window, int x, int y) { SC_SDL(SDL_SetWindowPosition)(window, x, y); }
void SDL_SetWindowSize(SDL_Window* window, int w, int h) { SC_SDL(SDL_SetWindowSize)(window, w, h); }
int SDL_ShowCursor(int toggle) { SC_SDL(SDL_ShowCursor)(toggle); }
void SDL_WarpMouseInWindow(SDL_Window* window, int x, int y) { SC_SDL(SDL_WarpMouseInWindow)(window, x, y); }
// Forwarded to the same library that allocated the memory, so that both ends use one allocator;
// the C library's free is no substitute.
void SDL_free(void* mem) { SC_SDL(SDL_free)(mem); }

}  // extern "C"
