#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"

// The player's options beyond the settings panel's three switches: graphics, camera, sound
// levels, controls and accessibility. Each is a saved setting of its own under "Options."
// (none of the game's other keys changes meaning), read once at start, edited on the
// options screen and written in one transaction when the player leaves it.
namespace game {

// What a player can bind: the driving actions and the menus' own.
enum class Action {
    Throttle, Brake, SteerLeft, SteerRight, Handbrake, Nitro, Reset, Pause,
    MenuUp, MenuDown, MenuLeft, MenuRight, MenuConfirm, Help,
};
inline constexpr int kActionCount = 14;
// Bindings conflict only inside a group: the arrows steer and move the menus' focus alike.
enum class ActionGroup { Driving, Menu };
ActionGroup groupOf(Action a);
// "Throttle", "Steer left" ... as the screens name them.
std::string_view actionLabel(Action a);
// "Throttle", "SteerLeft" ... as the saved keys name them.
std::string_view actionKeyName(Action a);

inline constexpr int kNoKey = 0;
// Two keyboard keys and one pad button (key::Pad*) per action; kNoKey leaves a slot empty.
struct Binding {
    std::array<int, 2> keys{kNoKey, kNoKey};
    int pad = kNoKey;
    bool operator==(const Binding&) const = default;
};
// A slot of a binding: 0 and 1 the keys, 2 the pad button.
inline constexpr int kPadSlot = 2;

struct Bindings {
    std::array<Binding, kActionCount> of{};
    Binding& operator[](Action a) { return of[static_cast<int>(a)]; }
    const Binding& operator[](Action a) const { return of[static_cast<int>(a)]; }
    // Whether `code` is one of the action's keys or its pad button.
    bool matches(Action a, int code) const;
    bool held(const sc::Input& in, Action a) const;
    bool wentDown(const sc::Input& in, Action a) const;
    // Whether any driving action uses `code`.
    bool drives(int code) const;
    bool operator==(const Bindings&) const = default;
};
Bindings defaultBindings();

// Puts `code` in the slot (0, 1 keys; kPadSlot the pad) of `action`. A key another action of
// the same group holds (or the action's other key slot) trades places with what the slot
// held before, and the returned text says so ("W was Brake's: Brake now has Up"); empty
// when nothing else moved. kNoKey clears the slot. A pad button in a key slot, or a key in
// the pad slot, is refused: the binding stays and the text says why.
std::string bind(Bindings& bindings, Action action, int slot, int code);

// Every option the player can set; whole numbers as stored (percentages, degrees, pixels),
// flags 0 or 1.
struct Options {
    // Graphics.
    int quality = 2;  // 0 low, 1 medium, 2 high
    int windowWidth = 1280, windowHeight = 720;
    int fullscreen = 0, vsync = 1;
    int frameCap = 0;  // frames a second at most, 0 unlimited
    int fieldOfView = 60;  // degrees, vertical, the chase camera's at rest
    int shadows = 1, bloom = 1;
    int sceneryDensity = 100;  // % of the scenery a level places
    // Camera.
    int chaseDistance = 100, chaseHeight = 100;  // % of the level's own
    int cameraSmoothing = 100;                   // % of the level's easing time (more is softer)
    int nitroWidening = 1, cameraShake = 1, skipIntro = 0;
    // Sound, % each, below the sound switch (which still mutes everything).
    int masterVolume = 100, musicVolume = 100, effectsVolume = 100;
    // Controls.
    Bindings bindings = defaultBindings();
    int steerRise = 50;  // tenths of full lock a second while a steering key is held
    int steerFall = 80;  // tenths of full lock a second back to straight when it is let go
    int speedSensitivity = 50;  // % of the lock taken away at kFullSpeedSteer and above
    int stickDeadZone = 20;     // % of the stick's travel that does nothing
    int stickCurve = 150;       // the response exponent × 100: 100 linear, more finer near centre
    int rumble = 100;           // % strength
    // Accessibility.
    int uiScale = 100;  // % (75 .. 150)
    int colourSafe = 0, reducedMotion = 0, highContrast = 0;

    bool operator==(const Options&) const = default;
};

// When a change of an option shows.
enum class Applies { AtOnce, NextStart };

// One option as stored: its key, its place in Options, its range and default, and when a
// change takes effect.
struct OptionField {
    std::string_view key;
    int Options::*member;
    int min, max;
    Applies applies;
    int defaultValue() const { return Options{}.*member; }
};
// Every option but the bindings, in screen order.
const std::vector<OptionField>& optionFields();
const OptionField* findOptionField(std::string_view key);
// The saved keys of one binding slot: "Options.Bind.Throttle.Key1", ".Key2", ".Pad".
std::string bindingKey(Action a, int slot);
// Every "Options." key, fields then bindings.
std::vector<std::string> optionKeys();

// The options as saved. A value out of range or of the wrong type (a text) is replaced by
// the default, saved back so it is told once, with one warning line each. Keys never
// written read as their defaults.
Options loadOptions(sc::Prefs& prefs, sc::Log& log);
// Writes every option in one transaction.
void saveOptions(sc::Prefs& prefs, const Options& options);

// The car's speed (m/s) from which the speed sensitivity takes its whole share of the lock.
inline constexpr float kFullSpeedSteer = 40;
// How far a held key has turned the wheel: `steer` moves towards `target` (-1 .. 1) at the
// rise rate (away from centre) or the fall rate (back to it), over `seconds`. The lock is
// then limited at speed: 1 − sensitivity × min(|speed| / kFullSpeedSteer, 1) × 0.6.
float rampSteer(float steer, float target, float seconds, const Options& options);
float steerLimitAt(float speed, const Options& options);
// A stick's raw position (-1 .. 1) through the dead zone and the response curve.
float shapeStick(float raw, const Options& options);

// What a window shows of the options: the engine's presentation (interface scale, camera,
// contrast, motion) and the mixer's levels. Headless runs never call it: none of it reaches
// the simulation.
void applyPresentation(sc::Engine& engine, const Options& options);

// The options the game runs on, an engine service (`engine.service<PlayerOptions>()`). Who
// changes `values` raises `revision`, so those applying them (the window, the mixer) see it.
struct PlayerOptions {
    Options values;
    int revision = 0;
    void set(const Options& o) {
        values = o;
        ++revision;
    }
};

}  // namespace game
