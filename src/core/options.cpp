/*
 * Keeps the player's options as a table of whole-number fields plus key bindings, and carries them
 * between storage, the engine and the steering. optionKeys lists the fields first and the bindings
 * after, and loadOptions picks up the stored values by the same index, so both must walk in the
 * same order. bind edits the bindings within one group, and the input queries read them slot by
 * slot. The functions at the end turn percentages and tenths into the factors that the camera,
 * mixer and steering work with.
 */
#include "core/options.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/key_names.hpp"

namespace game {

namespace {

struct ActionInfo {
    std::string_view keyName, label;
    ActionGroup group;
};
// Indexed by the Action value, so the rows must stand in the enum's order. The first text becomes
// part of a saved key: changing it leaves bindings stored under the old name unread.
constexpr std::array<ActionInfo, kActionCount> kActions = {{
    {"Throttle", "Throttle", ActionGroup::Driving},
    {"Brake", "Brake / reverse", ActionGroup::Driving},
    {"SteerLeft", "Steer left", ActionGroup::Driving},
    {"SteerRight", "Steer right", ActionGroup::Driving},
    {"Handbrake", "Handbrake", ActionGroup::Driving},
    {"Nitro", "Nitro", ActionGroup::Driving},
    {"Reset", "Reset car", ActionGroup::Driving},
    {"Pause", "Pause", ActionGroup::Driving},
    {"MenuUp", "Menu up", ActionGroup::Menu},
    {"MenuDown", "Menu down", ActionGroup::Menu},
    {"MenuLeft", "Menu left", ActionGroup::Menu},
    {"MenuRight", "Menu right", ActionGroup::Menu},
    {"MenuConfirm", "Menu press", ActionGroup::Menu},
    {"Help", "Help", ActionGroup::Menu},
}};

const ActionInfo& info(Action a) { return kActions[static_cast<size_t>(a)]; }

constexpr std::string_view kSlotNames[3] = {"Key1", "Key2", "Pad"};

// Pad codes lie inside the range of key codes, so the range check alone would let a pad button
// into a key slot.
bool validKey(int code) { return code == kNoKey || (code > 0 && code < sc::key::Count && !sc::key::isPadKey(code)); }
bool validPad(int code) { return code == kNoKey || sc::key::isPadKey(code); }

// Needs a slot of 0 to 2; other numbers would index outside `keys`, so bind checks the slot before
// calling.
int& slotOf(Binding& b, int slot) { return slot == kPadSlot ? b.pad : b.keys[static_cast<size_t>(slot)]; }

}  // namespace

ActionGroup groupOf(Action a) { return info(a).group; }
std::string_view actionLabel(Action a) { return info(a).label; }
std::string_view actionKeyName(Action a) { return info(a).keyName; }

bool Bindings::matches(Action a, int code) const {
    // Empty slots hold kNoKey too, so without this test code 0 would match an action with a free
    // slot.
    if (code == kNoKey) return false;
    const Binding& b = (*this)[a];
    return b.keys[0] == code || b.keys[1] == code || b.pad == code;
}

bool Bindings::held(const sc::Input& in, Action a) const {
    const Binding& b = (*this)[a];
    // One of the three slots is enough, and empty ones are skipped so that code 0 is not asked of
    // the input.
    for (int code : {b.keys[0], b.keys[1], b.pad})
        if (code != kNoKey && in.keyHeld(code)) return true;
    return false;
}

bool Bindings::wentDown(const sc::Input& in, Action a) const {
    const Binding& b = (*this)[a];
    for (int code : {b.keys[0], b.keys[1], b.pad})
        if (code != kNoKey && in.keyDown(code)) return true;
    return false;
}

bool Bindings::drives(int code) const {
    for (int i = 0; i < kActionCount; ++i)
        if (kActions[static_cast<size_t>(i)].group == ActionGroup::Driving && matches(static_cast<Action>(i), code))
            return true;
    return false;
}

Bindings defaultBindings() {
    using namespace sc::key;
    // A code may serve both groups, as UpArrow does for Throttle and MenuUp, but appears once
    // within a group. bind builds on that: it moves only the first holder it finds.
    Bindings b;
    b[Action::Throttle] = {{UpArrow, W}, PadRightTrigger};
    b[Action::Brake] = {{DownArrow, S}, PadLeftTrigger};
    b[Action::SteerLeft] = {{LeftArrow, A}, PadLeft};
    b[Action::SteerRight] = {{RightArrow, D}, PadRight};
    b[Action::Handbrake] = {{Space, kNoKey}, PadA};
    b[Action::Nitro] = {{N, kNoKey}, PadB};
    b[Action::Reset] = {{R, kNoKey}, PadY};
    b[Action::Pause] = {{P, Escape}, PadStart};
    b[Action::MenuUp] = {{UpArrow, kNoKey}, PadUp};
    b[Action::MenuDown] = {{DownArrow, kNoKey}, PadDown};
    b[Action::MenuLeft] = {{LeftArrow, kNoKey}, PadLeft};
    b[Action::MenuRight] = {{RightArrow, kNoKey}, PadRight};
    b[Action::MenuConfirm] = {{Return, kNoKey}, PadA};
    b[Action::Help] = {{F1, kNoKey}, PadBack};
    return b;
}

std::string bind(Bindings& bindings, Action action, int slot, int code) {
    if (slot < 0 || slot > kPadSlot) return "no such slot";
    const bool padSlot = slot == kPadSlot;
    if (code != kNoKey && sc::key::isPadKey(code) != padSlot)
        return padSlot ? keyName(code) + " is a key: press a pad button" : keyName(code) + " is a pad button: press a key";
    int& target = slotOf(bindings[action], slot);
    // Kept before anything is written, since the slot that gives up `code` receives this value.
    const int previous = target;
    if (code == previous) return {};
    if (code != kNoKey) {
        // Whoever holds the key in the same group gets what this slot had.
        for (int i = 0; i < kActionCount; ++i) {
            const auto other = static_cast<Action>(i);
            if (groupOf(other) != groupOf(action)) continue;
            for (int s = 0; s <= kPadSlot; ++s) {
                int& held = slotOf(bindings[other], s);
                if (held != code || (other == action && s == slot)) continue;
                // From the defaults, putting S in Throttle's first slot gives UpArrow to Brake's
                // second slot, while Throttle keeps W in its other one. If the slot was empty, the
                // former holder is left with kNoKey.
                held = previous;
                target = code;
                // Two keys of one action trading places take nothing from another action, so there
                // is no message.
                if (other == action) return {};
                return keyName(code) + " was " + std::string(actionLabel(other)) + "'s: " +
                       std::string(actionLabel(other)) + " now has " + keyName(previous);
            }
        }
    }
    target = code;
    return {};
}

const std::vector<OptionField>& optionFields() {
    using A = Applies;
    // Built once and kept for the whole run, so pointers from findOptionField stay valid. The
    // minimum and maximum are inclusive; loadOptions tests stored values against them.
    static const std::vector<OptionField> fields = {
        {"Options.Graphics.Quality", &Options::quality, 0, 2, A::NextStart},
        {"Options.Graphics.WindowWidth", &Options::windowWidth, 640, 7680, A::NextStart},
        {"Options.Graphics.WindowHeight", &Options::windowHeight, 360, 4320, A::NextStart},
        {"Options.Graphics.Fullscreen", &Options::fullscreen, 0, 1, A::AtOnce},
        {"Options.Graphics.VSync", &Options::vsync, 0, 1, A::AtOnce},
        {"Options.Graphics.FrameCap", &Options::frameCap, 0, 240, A::AtOnce},
        {"Options.Graphics.FieldOfView", &Options::fieldOfView, 50, 100, A::AtOnce},
        {"Options.Graphics.Shadows", &Options::shadows, 0, 1, A::NextStart},
        {"Options.Graphics.Bloom", &Options::bloom, 0, 1, A::NextStart},
        {"Options.Graphics.SceneryDensity", &Options::sceneryDensity, 0, 100, A::NextStart},
        {"Options.Camera.ChaseDistance", &Options::chaseDistance, 50, 200, A::AtOnce},
        {"Options.Camera.ChaseHeight", &Options::chaseHeight, 50, 200, A::AtOnce},
        {"Options.Camera.Smoothing", &Options::cameraSmoothing, 25, 400, A::AtOnce},
        {"Options.Camera.NitroWidening", &Options::nitroWidening, 0, 1, A::AtOnce},
        {"Options.Camera.Shake", &Options::cameraShake, 0, 1, A::AtOnce},
        {"Options.Camera.SkipIntro", &Options::skipIntro, 0, 1, A::AtOnce},
        {"Options.Sound.Master", &Options::masterVolume, 0, 100, A::AtOnce},
        {"Options.Sound.Music", &Options::musicVolume, 0, 100, A::AtOnce},
        {"Options.Sound.Effects", &Options::effectsVolume, 0, 100, A::AtOnce},
        {"Options.Controls.SteerRise", &Options::steerRise, 5, 200, A::AtOnce},
        {"Options.Controls.SteerFall", &Options::steerFall, 5, 200, A::AtOnce},
        {"Options.Controls.SpeedSensitivity", &Options::speedSensitivity, 0, 100, A::AtOnce},
        {"Options.Controls.StickDeadZone", &Options::stickDeadZone, 0, 50, A::AtOnce},
        {"Options.Controls.StickCurve", &Options::stickCurve, 100, 300, A::AtOnce},
        {"Options.Controls.Rumble", &Options::rumble, 0, 100, A::AtOnce},
        {"Options.Access.UiScale", &Options::uiScale, 75, 150, A::AtOnce},
        {"Options.Access.ColourSafe", &Options::colourSafe, 0, 1, A::AtOnce},
        {"Options.Access.ReducedMotion", &Options::reducedMotion, 0, 1, A::AtOnce},
        {"Options.Access.HighContrast", &Options::highContrast, 0, 1, A::AtOnce},
    };
    return fields;
}

const OptionField* findOptionField(std::string_view key) {
    for (const OptionField& f : optionFields())
        if (f.key == key) return &f;
    return nullptr;
}

std::string bindingKey(Action a, int slot) {
    std::string key = "Options.Bind.";
    key += actionKeyName(a);
    key += '.';
    key += kSlotNames[std::clamp(slot, 0, kPadSlot)];
    return key;
}

std::vector<std::string> optionKeys() {
    std::vector<std::string> keys;
    for (const OptionField& f : optionFields()) keys.emplace_back(f.key);
    // With 29 fields first, a binding sits at 29 + 3 × action + slot: SteerLeft's Key2 (action 2,
    // slot 1) is entry 36.
    for (int i = 0; i < kActionCount; ++i)
        for (int s = 0; s <= kPadSlot; ++s) keys.push_back(bindingKey(static_cast<Action>(i), s));
    return keys;
}

Options loadOptions(sc::Prefs& prefs, sc::Log& log) {
    Options o;
    const std::vector<std::string> keys = optionKeys();
    const std::vector<std::optional<sc::Prefs::Value>> stored = prefs.findAll(keys);
    std::vector<std::pair<std::string, int>> repairs;
    // The stored value, or the default with a warning when it cannot be used.
    auto take = [&](size_t i, int fallback, auto&& acceptable, const std::string& expected) -> int {
        // A key never written is normal: no warning and no repair, so it stays unwritten.
        if (!stored[i]) return fallback;
        std::string why;
        if (const int32_t* n = std::get_if<int32_t>(&*stored[i])) {
            if (acceptable(*n)) return *n;
            why = "holds " + std::to_string(*n) + ", " + expected;
        } else {
            why = "holds a text, expected a whole number";
        }
        // A stored master volume of 200 reads "holds 200, expected 0 to 100: the default 100 is
        // used".
        log.warning("options: " + keys[i] + " " + why + ": the default " + std::to_string(fallback) + " is used");
        repairs.emplace_back(keys[i], fallback);
        return fallback;
    };
    const std::vector<OptionField>& fields = optionFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const OptionField& f = fields[i];
        o.*f.member = take(
            i, f.defaultValue(), [&f](int n) { return n >= f.min && n <= f.max; },
            "expected " + std::to_string(f.min) + " to " + std::to_string(f.max));
    }
    // Carries on where the fields ended, matching the order of optionKeys; `i` moves once per
    // slot, not once per action.
    size_t i = fields.size();
    for (int a = 0; a < kActionCount; ++a)
        for (int s = 0; s <= kPadSlot; ++s, ++i) {
            int& slot = slotOf(o.bindings[static_cast<Action>(a)], s);
            // `slot` still holds its default here, so it is passed as the fallback before being
            // overwritten.
            slot = s == kPadSlot ? take(i, slot, validPad, "expected 0 or a pad button (400 to 417)")
                                 : take(i, slot, validKey, "expected 0 or a key code (1 to 511, not a pad button)");
        }
    if (!repairs.empty())
        prefs.transaction([&] {
            for (const auto& [key, value] : repairs) prefs.setInt(key, value);
        });
    return o;
}

void saveOptions(sc::Prefs& prefs, const Options& options) {
    prefs.transaction([&] {
        for (const OptionField& f : optionFields()) prefs.setInt(f.key, options.*f.member);
        // slotOf needs a Binding it may change, and `options` is const.
        Options copy = options;
        for (int a = 0; a < kActionCount; ++a)
            for (int s = 0; s <= kPadSlot; ++s)
                prefs.setInt(bindingKey(static_cast<Action>(a), s), slotOf(copy.bindings[static_cast<Action>(a)], s));
    });
}

void applyPresentation(sc::Engine& engine, const Options& o) {
    auto share = [](int percent) { return static_cast<float>(percent) / 100.0f; };
    sc::Presentation& look = engine.presentation;
    // Clamped here as well, so a value set without going through loadOptions still gives a scale
    // between 0.75 and 1.5.
    look.uiScale = share(std::clamp(o.uiScale, 75, 150));
    look.highContrast = o.highContrast != 0;
    look.colourSafe = o.colourSafe != 0;
    look.reducedMotion = o.reducedMotion != 0;
    look.fieldOfView = static_cast<float>(o.fieldOfView);
    look.nitroWidening = o.nitroWidening != 0;
    // Reduced motion takes the shake away whatever the camera's own switch says.
    look.cameraShake = o.cameraShake != 0 && o.reducedMotion == 0;
    look.chaseDistance = share(o.chaseDistance);
    look.chaseHeight = share(o.chaseHeight);
    look.chaseSmoothing = share(o.cameraSmoothing);
    look.skipIntro = o.skipIntro != 0;
    engine.audio().setMix(share(o.masterVolume), share(o.musicVolume), share(o.effectsVolume));
}

float steerLimitAt(float speed, const Options& options) {
    const float share = std::clamp(options.speedSensitivity, 0, 100) / 100.0f;
    // The size of the speed counts, so reversing limits the lock too. With sensitivity 50, 20 m/s
    // gives 1 - 0.5 × 0.5 × 0.6 = 0.85, and 40 m/s or more gives 0.7. At sensitivity 100 the
    // lowest result is 0.4.
    return 1 - share * std::min(std::fabs(speed) / kFullSpeedSteer, 1.0f) * 0.6f;
}

// Returns the new position and keeps no state, so the caller passes the result back in on the next
// step. Speed does not enter here; steerLimitAt gives that factor separately.
float rampSteer(float steer, float target, float seconds, const Options& options) {
    // Away from centre (or across it) at the rise rate, back towards it at the fall rate.
    const bool returning = std::fabs(target) < std::fabs(steer) && (target == 0 || (target > 0) == (steer > 0));
    // Tenths become whole locks a second: 50 is 5 a second, so 0.02 s moves the wheel by 0.1.
    // Going from -1 to 0.5 uses the rise rate throughout, since the target lies across the centre.
    const float rate = (returning ? options.steerFall : options.steerRise) / 10.0f;
    const float step = rate * seconds;
    // Landing exactly on the target keeps the wheel from swinging back and forth around it.
    if (std::fabs(target - steer) <= step) return target;
    return steer + (target > steer ? step : -step);
}

float shapeStick(float raw, const Options& options) {
    // Both percentages go in as fractions: the defaults 20 and 150 become a dead zone of 0.2 and
    // an exponent of 1.5.
    return sc::shapeStick(raw, std::clamp(options.stickDeadZone, 0, 50) / 100.0f,
                          std::clamp(options.stickCurve, 100, 300) / 100.0f);
}

}  // namespace game
