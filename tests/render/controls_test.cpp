#include <gtest/gtest.h>

#include <SDL.h>

#include "backends/sdl/gamepad.hpp"
#include "backends/sdl/keys.hpp"
#include "backends/sdl/window.hpp"

namespace {

using sc::sdl::PadAction;
using sc::sdl::PadState;

TEST(Keys, TheKeyboardMapsToTheGamesKeyCodes) {
    struct Case {
        int32_t sdl;
        int game;
    };
    const Case cases[] = {
        {SDLK_UP, sc::key::UpArrow},   {SDLK_DOWN, sc::key::DownArrow}, {SDLK_LEFT, sc::key::LeftArrow},
        {SDLK_RIGHT, sc::key::RightArrow}, {SDLK_w, sc::key::W},        {SDLK_a, sc::key::A},
        {SDLK_s, sc::key::S},          {SDLK_d, sc::key::D},            {SDLK_SPACE, sc::key::Space},
        {SDLK_n, 110},                 {SDLK_ESCAPE, sc::key::Escape},  {SDLK_AC_BACK, sc::key::Escape},
        {SDLK_r, sc::key::R},          {SDLK_p, sc::key::P},            {SDLK_LSHIFT, sc::key::LeftShift},
        {SDLK_F11, -1},                {SDLK_F3, -1},                   {SDLK_CAPSLOCK, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(sc::sdl::gameKeyFor(c.sdl), c.game) << SDL_GetKeyName(c.sdl);
}

TEST(Gamepad, SticksAndTriggersDriveOnlyPastTheirDeadZones) {
    struct Case {
        const char* what;
        PadState pad;
        sc::sdl::DrivingKeys keys;
    };
    auto pad = [](auto set) {
        PadState p;
        set(p);
        return p;
    };
    const Case cases[] = {
        {"at rest", {}, {}},
        {"stick inside the dead zone", pad([](PadState& p) { p.leftX = 0.25f; }), {}},
        {"stick left", pad([](PadState& p) { p.leftX = -0.8f; }), {.left = true}},
        {"stick right", pad([](PadState& p) { p.leftX = 0.5f; }), {.right = true}},
        {"right trigger", pad([](PadState& p) { p.rightTrigger = 0.6f; }), {.throttle = true}},
        {"a light touch of the trigger", pad([](PadState& p) { p.rightTrigger = 0.1f; }), {}},
        {"left trigger", pad([](PadState& p) { p.leftTrigger = 1; }), {.brake = true}},
        {"A", pad([](PadState& p) { p.a = true; }), {.handbrake = true}},
        {"B", pad([](PadState& p) { p.b = true; }), {.nitro = true}},
        {"right shoulder", pad([](PadState& p) { p.rightShoulder = true; }), {.nitro = true}},
        {"Y", pad([](PadState& p) { p.y = true; }), {.restart = true}},
    };
    for (const Case& c : cases) EXPECT_EQ(sc::sdl::drivingKeysFor(c.pad), c.keys) << c.what;
}

TEST(Gamepad, ButtonsGoingDownBecomeScreenActionsOnce) {
    PadState before, now;
    now.start = now.back = now.up = now.a = true;
    const std::vector<PadAction> expected{PadAction::Pause, PadAction::Back, PadAction::FocusUp, PadAction::Press};
    EXPECT_EQ(sc::sdl::padActions(before, now), expected);
    EXPECT_TRUE(sc::sdl::padActions(now, now).empty()) << "held buttons do not repeat";
}

SDL_Event axisEvent(int32_t pad, uint8_t axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event buttonEvent(int32_t pad, uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

// The pad's events as SDL delivers them press and release the game's keys.
TEST(Gamepad, PadEventsHoldAndLetGoOfTheGamesKeysAndARemovedPadLetsGoOfAll) {
    sc::Input input;
    sc::sdl::Gamepads pads;
    pads.handle(axisEvent(7, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000), input);
    pads.handle(axisEvent(7, SDL_CONTROLLER_AXIS_LEFTX, -30000), input);
    input.beginFrame();
    EXPECT_TRUE(input.keyHeld(sc::key::UpArrow));
    EXPECT_TRUE(input.keyHeld(sc::key::LeftArrow));
    EXPECT_FALSE(input.keyHeld(sc::key::RightArrow));

    std::vector<PadAction> actions = pads.handle(buttonEvent(7, SDL_CONTROLLER_BUTTON_START, true), input);
    EXPECT_EQ(actions, std::vector<PadAction>{PadAction::Pause});
    pads.handle(axisEvent(7, SDL_CONTROLLER_AXIS_LEFTX, 0), input);
    input.beginFrame();
    EXPECT_FALSE(input.keyHeld(sc::key::LeftArrow));

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    pads.handle(removed, input);
    input.beginFrame();
    EXPECT_FALSE(input.keyHeld(sc::key::UpArrow)) << "the car does not drive on by itself";
    EXPECT_EQ(pads.connected(), 0);
    pads.rumble();  // no pad: nothing, no crash
    EXPECT_EQ(pads.rumbles(), 0);
}

}  // namespace

namespace {

TEST(Window, SoftwareRasterisersAreToldApartByTheirRendererName) {
    EXPECT_TRUE(sc::sdl::isSoftwareRenderer("OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(sc::sdl::isSoftwareRenderer("OpenGL 3.3 Mesa, softpipe"));
    EXPECT_FALSE(sc::sdl::isSoftwareRenderer("OpenGL 4.6.0 NVIDIA 535.54, NVIDIA GeForce RTX 3060/PCIe/SSE2"));
    EXPECT_FALSE(sc::sdl::isSoftwareRenderer("OpenGL 4.6 (Core Profile) Mesa 23.1, AMD Radeon RX 6600 (radeonsi)"));
}

}  // namespace
