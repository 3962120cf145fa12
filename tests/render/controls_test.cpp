/*
 * Checks how SDL input becomes the game's key codes and steering, and how software renderers are
 * recognised by name. The table tests call the mapping functions directly, while the event test
 * builds SDL events by hand and passes them through Gamepads into an Input, so no controller is
 * needed. Held keys and the steering axis are read from Input after beginFrame(), whereas fresh
 * presses come back from handle() itself.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "backends/sdl/gamepad.hpp"
#include "backends/sdl/keys.hpp"
#include "backends/sdl/window.hpp"

namespace {

using sc::sdl::PadState;

TEST(Keys, TheKeyboardMapsToTheGamesKeyCodes) {
    struct Case {
        int32_t sdl;
        int game;
    };
    // A result of -1 means the game has no code for the key. Two SDL keys may share one code, as
    // Escape and the AC Back key do.
    const Case cases[] = {
        {SDLK_UP, sc::key::UpArrow},   {SDLK_DOWN, sc::key::DownArrow}, {SDLK_LEFT, sc::key::LeftArrow},
        {SDLK_RIGHT, sc::key::RightArrow}, {SDLK_w, sc::key::W},        {SDLK_a, sc::key::A},
        {SDLK_s, sc::key::S},          {SDLK_d, sc::key::D},            {SDLK_SPACE, sc::key::Space},
        {SDLK_n, 110},                 {SDLK_ESCAPE, sc::key::Escape},  {SDLK_AC_BACK, sc::key::Escape},
        {SDLK_r, sc::key::R},          {SDLK_p, sc::key::P},            {SDLK_LSHIFT, sc::key::LeftShift},
        {SDLK_F1, sc::key::F1},        {SDLK_KP_ENTER, sc::key::Return},
        {SDLK_F11, -1},                {SDLK_F3, -1},                   {SDLK_CAPSLOCK, -1},
        {SDLK_F5, sc::key::F5},
    };
    for (const Case& c : cases) EXPECT_EQ(sc::sdl::gameKeyFor(c.sdl), c.game) << SDL_GetKeyName(c.sdl);
}

TEST(Gamepad, SticksAndTriggersHoldTheirPadKeysOnlyPastTheirDeadZones) {
    struct Case {
        const char* what;
        PadState pad;
        std::vector<int> held;
    };
    // Starts from a default PadState and lets the setter change it, so each case names only the
    // inputs that differ from a pad at rest.
    auto pad = [](auto set) {
        PadState p;
        set(p);
        return p;
    };
    using namespace sc::key;
    // Stick axes are signed and leftY grows downwards, as in SDL, so 0.9 is down. Triggers go from
    // 0 up and have no opposite key.
    const Case cases[] = {
        {"at rest", {}, {}},
        {"stick inside the dead zone", pad([](PadState& p) { p.leftX = 0.15f; }), {}},
        {"stick left", pad([](PadState& p) { p.leftX = -0.8f; }), {PadStickLeft}},
        {"stick right", pad([](PadState& p) { p.leftX = 0.5f; }), {PadStickRight}},
        {"stick down", pad([](PadState& p) { p.leftY = 0.9f; }), {PadStickDown}},
        {"right trigger", pad([](PadState& p) { p.rightTrigger = 0.6f; }), {PadRightTrigger}},
        {"a light touch of the trigger", pad([](PadState& p) { p.rightTrigger = 0.1f; }), {}},
        {"left trigger", pad([](PadState& p) { p.leftTrigger = 1; }), {PadLeftTrigger}},
        {"A", pad([](PadState& p) { p.a = true; }), {PadA}},
        {"B and the right shoulder", pad([](PadState& p) { p.b = p.rightShoulder = true; }), {PadB, PadRightShoulder}},
        {"the d-pad", pad([](PadState& p) { p.up = p.left = true; }), {PadUp, PadLeft}},
    };
    for (const Case& c : cases) {
        const sc::sdl::PadKeys keys = sc::sdl::padKeysFor(c.pad, 0.2f);
        std::vector<int> held;
        // Slot i stands for the code PadFirst + i, so the order of the slots must match the order
        // of the codes. The list comes out in rising code order, and a case with two keys must
        // name them in that order too: PadB before PadRightShoulder.
        for (int i = 0; i < sc::sdl::kPadKeyCount; ++i)
            if (keys[static_cast<size_t>(i)]) held.push_back(PadFirst + i);
        EXPECT_EQ(held, c.held) << c.what;
    }
    // A wider dead zone swallows what a narrow one lets through.
    EXPECT_FALSE(sc::sdl::padKeysFor(pad([](PadState& p) { p.leftX = 0.35f; }), 0.4f)[PadStickRight - PadFirst]);
}

TEST(Gamepad, ButtonsGoingDownAreReportedOnce) {
    PadState before, now;
    now.start = now.back = now.up = now.a = true;
    // The order is that of the result, not that in which the buttons were set above; the vectors
    // are compared element by element.
    const std::vector<int> expected{sc::key::PadA, sc::key::PadStart, sc::key::PadBack, sc::key::PadUp};
    EXPECT_EQ(sc::sdl::padKeysPressed(before, now, 0.2f), expected);
    EXPECT_TRUE(sc::sdl::padKeysPressed(now, now, 0.2f).empty()) << "held buttons do not repeat";
}

TEST(Gamepad, EachControllerTypeHasTheGlyphsOfItsMaker) {
    struct Case {
        SDL_GameControllerType type;
        sc::PadLayout layout;
    };
    // Types with no maker's layout of their own, unknown and virtual ones here, fall back to the
    // Xbox glyphs.
    const Case cases[] = {
        {SDL_CONTROLLER_TYPE_XBOX360, sc::PadLayout::Xbox},
        {SDL_CONTROLLER_TYPE_XBOXONE, sc::PadLayout::Xbox},
        {SDL_CONTROLLER_TYPE_PS3, sc::PadLayout::PlayStation},
        {SDL_CONTROLLER_TYPE_PS4, sc::PadLayout::PlayStation},
        {SDL_CONTROLLER_TYPE_PS5, sc::PadLayout::PlayStation},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO, sc::PadLayout::Nintendo},
        {SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR, sc::PadLayout::Nintendo},
        {SDL_CONTROLLER_TYPE_UNKNOWN, sc::PadLayout::Xbox},
        {SDL_CONTROLLER_TYPE_VIRTUAL, sc::PadLayout::Xbox},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sc::sdl::layoutForControllerType(c.type), c.layout) << static_cast<int>(c.type);
}

// The value is SDL's raw 16-bit reading, not a fraction: sticks span -32768 to 32767, triggers 0
// to 32767.
SDL_Event axisEvent(int32_t pad, uint8_t axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// Whether the button is down is told by the event type alone; the event's own state field is not
// set here.
SDL_Event buttonEvent(int32_t pad, uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

// The pad's events as SDL delivers them press and release the pad's keys, and the stick
// steers through its dead zone and curve.
TEST(Gamepad, PadEventsHoldAndLetGoOfThePadKeysAndARemovedPadLetsGoOfAll) {
    sc::Input input;
    sc::sdl::Gamepads pads;
    // The first value is the dead zone and the second the power of the steering curve, as the
    // worked figure below uses them.
    pads.setTuning({0.2f, 2.0f, 1});
    // No added event came before this one: pad 7 becomes known through its first input. 30000 is
    // about 0.92 of full travel, and the -16384 below is half way left.
    pads.handle(axisEvent(7, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000), input);
    pads.handle(axisEvent(7, SDL_CONTROLLER_AXIS_LEFTX, -16384), input);
    input.beginFrame();
    EXPECT_TRUE(input.keyHeld(sc::key::PadRightTrigger));
    EXPECT_TRUE(input.keyHeld(sc::key::PadStickLeft));
    EXPECT_FALSE(input.keyHeld(sc::key::PadStickRight));
    EXPECT_FALSE(input.keyHeld(sc::key::UpArrow)) << "a pad holds keys of its own";
    // Half way: (0.5 - 0.2) / 0.8 squared.
    EXPECT_NEAR(input.steerAxis(), -0.140625f, 1e-3f);
    EXPECT_EQ(input.padLayout(), sc::PadLayout::Xbox) << "a pad without a device reads as the common layout";

    // Only the key that has just gone down is returned, though the trigger and stick keys are
    // still held from the events before.
    std::vector<int> pressed = pads.handle(buttonEvent(7, SDL_CONTROLLER_BUTTON_START, true), input);
    EXPECT_EQ(pressed, std::vector<int>{sc::key::PadStart});
    pads.handle(axisEvent(7, SDL_CONTROLLER_AXIS_LEFTX, 0), input);
    input.beginFrame();
    EXPECT_FALSE(input.keyHeld(sc::key::PadStickLeft));
    EXPECT_EQ(input.steerAxis(), 0);

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal, SDL gives the instance id here, the same number the axis and button events
    // carry, so it must match the 7 used above. The trigger was never let go, so the removal
    // itself has to release its key.
    removed.cdevice.which = 7;
    pads.handle(removed, input);
    input.beginFrame();
    EXPECT_FALSE(input.keyHeld(sc::key::PadRightTrigger)) << "the car does not drive on by itself";
    EXPECT_EQ(pads.connected(), 0);
    EXPECT_EQ(input.padLayout(), sc::PadLayout::None);
    pads.rumble();  // no pad: nothing, no crash
    EXPECT_EQ(pads.rumbles(), 0);
}

}  // namespace

namespace {

TEST(Window, SoftwareRasterisersAreToldApartByTheirRendererName) {
    EXPECT_TRUE(sc::sdl::isSoftwareRenderer("OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(sc::sdl::isSoftwareRenderer("OpenGL 3.3 Mesa, softpipe"));
    EXPECT_FALSE(sc::sdl::isSoftwareRenderer("OpenGL 4.6.0 NVIDIA 535.54, NVIDIA GeForce RTX 3060/PCIe/SSE2"));
    // Mesa also drives real graphics cards, so its name alone must not mark a renderer as
    // software; llvmpipe and softpipe are what set the first two apart.
    EXPECT_FALSE(sc::sdl::isSoftwareRenderer("OpenGL 4.6 (Core Profile) Mesa 23.1, AMD Radeon RX 6600 (radeonsi)"));
}

}  // namespace
