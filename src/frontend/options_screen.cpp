#include "frontend/options_screen.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/key_names.hpp"
#include "core/screen_library.hpp"
#include "level/sounds.hpp"
#include "frontend/ui_layout.hpp"

namespace game {

namespace {

namespace colour = ui::colour;

constexpr float kRowPitch = 52;
constexpr const char* kWindowSize = "Options.Graphics.WindowWidth";

// How a row writes its value and how far one press moves it.
enum class Kind { Flag, Quality, Percent, Degrees, FrameCap, WindowSize, Rate, Curve };
struct RowDef {
    const char* page;
    const char* name;  // the row's object
    const char* label;
    const char* key;
    Kind kind;
    int step;
};
const std::vector<RowDef>& rowDefs() {
    static const std::vector<RowDef> defs = {
        {"Graphics", "Quality", "Quality", "Options.Graphics.Quality", Kind::Quality, 1},
        {"Graphics", "WindowSize", "Window size", kWindowSize, Kind::WindowSize, 1},
        {"Graphics", "Fullscreen", "Fullscreen", "Options.Graphics.Fullscreen", Kind::Flag, 1},
        {"Graphics", "VSync", "Vertical sync", "Options.Graphics.VSync", Kind::Flag, 1},
        {"Graphics", "FrameCap", "Frame-rate cap", "Options.Graphics.FrameCap", Kind::FrameCap, 1},
        {"Graphics", "FieldOfView", "Field of view", "Options.Graphics.FieldOfView", Kind::Degrees, 5},
        {"Graphics", "Shadows", "Shadows", "Options.Graphics.Shadows", Kind::Flag, 1},
        {"Graphics", "Bloom", "Bloom", "Options.Graphics.Bloom", Kind::Flag, 1},
        {"Graphics", "SceneryDensity", "Scenery density", "Options.Graphics.SceneryDensity", Kind::Percent, 10},
        {"Camera", "ChaseDistance", "Chase distance", "Options.Camera.ChaseDistance", Kind::Percent, 10},
        {"Camera", "ChaseHeight", "Chase height", "Options.Camera.ChaseHeight", Kind::Percent, 10},
        {"Camera", "Smoothing", "Smoothing", "Options.Camera.Smoothing", Kind::Percent, 25},
        {"Camera", "NitroWidening", "Nitro widens the view", "Options.Camera.NitroWidening", Kind::Flag, 1},
        {"Camera", "Shake", "Camera shake", "Options.Camera.Shake", Kind::Flag, 1},
        {"Camera", "SkipIntro", "Skip the intro flight", "Options.Camera.SkipIntro", Kind::Flag, 1},
        {"Sound", "Master", "Master volume", "Options.Sound.Master", Kind::Percent, 10},
        {"Sound", "Music", "Music volume", "Options.Sound.Music", Kind::Percent, 10},
        {"Sound", "Effects", "Effects volume", "Options.Sound.Effects", Kind::Percent, 10},
        {"Controls", "SteerRise", "Steering in (keys)", "Options.Controls.SteerRise", Kind::Rate, 5},
        {"Controls", "SteerFall", "Steering out (keys)", "Options.Controls.SteerFall", Kind::Rate, 5},
        {"Controls", "SpeedSensitivity", "Less lock at speed", "Options.Controls.SpeedSensitivity", Kind::Percent, 10},
        {"Controls", "StickDeadZone", "Stick dead zone", "Options.Controls.StickDeadZone", Kind::Percent, 5},
        {"Controls", "StickCurve", "Stick response curve", "Options.Controls.StickCurve", Kind::Curve, 25},
        {"Controls", "Rumble", "Rumble strength", "Options.Controls.Rumble", Kind::Percent, 10},
        {"Access", "UiScale", "Interface scale", "Options.Access.UiScale", Kind::Percent, 5},
        {"Access", "ColourSafe", "Colour-blind-safe colours", "Options.Access.ColourSafe", Kind::Flag, 1},
        {"Access", "ReducedMotion", "Reduced motion", "Options.Access.ReducedMotion", Kind::Flag, 1},
        {"Access", "HighContrast", "High-contrast HUD text", "Options.Access.HighContrast", Kind::Flag, 1},
    };
    return defs;
}

const RowDef* rowFor(const std::string& key) {
    for (const RowDef& d : rowDefs())
        if (key == d.key) return &d;
    return nullptr;
}

struct Size {
    int w, h;
};
constexpr std::array<Size, 6> kWindowSizes = {{{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}}};

size_t nearestSize(const Options& o) {
    size_t best = 0;
    for (size_t i = 1; i < kWindowSizes.size(); ++i)
        if (std::abs(kWindowSizes[i].w - o.windowWidth) < std::abs(kWindowSizes[best].w - o.windowWidth)) best = i;
    return best;
}

constexpr std::array<int, 6> kFrameCaps = {0, 30, 60, 90, 120, 144};

std::string tenths(int n) { return std::to_string(n / 10) + "." + std::to_string(n % 10); }

}  // namespace

const std::vector<std::string>& optionPages() {
    static const std::vector<std::string> pages = {"Graphics", "Camera", "Sound", "Controls", "Keys", "Access"};
    return pages;
}

std::string optionValueText(const Options& o, const std::string& key) {
    const RowDef* row = rowFor(key);
    const OptionField* field = findOptionField(key);
    if (!row || !field) return "?";
    const int v = o.*field->member;
    switch (row->kind) {
        case Kind::Flag: return v ? "ON" : "OFF";
        case Kind::Quality: return v == 0 ? "LOW" : (v == 1 ? "MEDIUM" : "HIGH");
        case Kind::Percent: return std::to_string(v) + " %";
        case Kind::Degrees: return std::to_string(v) + " deg";
        case Kind::FrameCap: return v == 0 ? "NONE" : std::to_string(v) + " fps";
        case Kind::WindowSize: return std::to_string(o.windowWidth) + " x " + std::to_string(o.windowHeight);
        case Kind::Rate: return tenths(v) + " / s";
        case Kind::Curve: return "x " + tenths(v / 10);
    }
    return "?";
}

void stepOption(Options& o, const std::string& key, int direction) {
    const RowDef* row = rowFor(key);
    const OptionField* field = findOptionField(key);
    if (!row || !field || direction == 0) return;
    const int dir = direction > 0 ? 1 : -1;
    int& v = o.*field->member;
    switch (row->kind) {
        case Kind::Flag: v = v ? 0 : 1; return;
        case Kind::WindowSize: {
            const size_t i = nearestSize(o);
            const size_t next = dir > 0 ? std::min(i + 1, kWindowSizes.size() - 1) : (i == 0 ? 0 : i - 1);
            o.windowWidth = kWindowSizes[next].w;
            o.windowHeight = kWindowSizes[next].h;
            return;
        }
        case Kind::FrameCap: {
            size_t i = 0;
            while (i + 1 < kFrameCaps.size() && kFrameCaps[i] < v) ++i;
            if (kFrameCaps[i] != v && dir < 0 && i > 0) ++i;  // between two: the lower one is one step down
            const size_t next = dir > 0 ? std::min(i + 1, kFrameCaps.size() - 1) : (i == 0 ? 0 : i - 1);
            v = kFrameCaps[next];
            return;
        }
        default: v = std::clamp(v + dir * row->step, field->min, field->max); return;
    }
}

// ---------------------------------------------------------------- the behaviour

void OptionsScreen::onEnabled() {
    const PlayerOptions* options = engine().service<PlayerOptions>();
    edit_ = options ? options->values : Options{};
    open_ = true;
    listening_.reset();
    say("");
    showPage(page_);
}

void OptionsScreen::onDisabled() {
    if (!open_) return;
    open_ = false;
    listening_.reset();
    // Leaving the screen, however it is left, keeps what the player set: one transaction.
    saveOptions(engine().prefs(), edit_);
    publish();
}

void OptionsScreen::showPage(int page) {
    page_ = std::clamp(page, 0, static_cast<int>(optionPages().size()) - 1);
    for (size_t i = 0; i < pages.size(); ++i) pages[i]->setActive(static_cast<int>(i) == page_);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (auto* img = tabs[i]->object().get<sc::Image>())
            img->color = static_cast<int>(i) == page_ ? colour::primary : colour::secondary;
    refresh();
}

void OptionsScreen::change(const std::string& key, int direction) {
    stepOption(edit_, key, direction);
    const OptionField* field = findOptionField(key);
    const RowDef* row = rowFor(key);
    if (field && row)
        say(std::string(row->label) + ": " + optionValueText(edit_, key) +
            (field->applies == Applies::NextStart ? " (takes effect at the next start)" : ""));
    publish();
    refresh();
}

void OptionsScreen::listen(Action action, int slot) {
    if (listening_ && listening_->first == action && listening_->second == slot) return;
    listening_ = {action, slot};
    // The key that pressed this slot (Return, a pad's A) is still down: it is not the answer.
    ignored_.clear();
    for (const auto& [code, bits] : engine().input().snapshot().keys)
        if (bits & (sc::Input::Snapshot::Held | sc::Input::Snapshot::HeldNext)) ignored_.push_back(code);
    say(std::string("Press ") + (slot == kPadSlot ? "a pad button" : "a key") + " for " +
        std::string(actionLabel(action)) + " (Backspace empties the slot, Tab gives up)");
    refresh();
}

void OptionsScreen::onFrame() {
    if (!listening_) return;
    const sc::Input& in = engine().input();
    std::erase_if(ignored_, [&in](int code) { return !in.keyHeld(code); });
    for (int code = 1; code < sc::key::Count; ++code) {
        if (!in.keyDown(code) || std::find(ignored_.begin(), ignored_.end(), code) != ignored_.end()) continue;
        const auto [action, slot] = *listening_;
        if (code == sc::key::Tab) {
            listening_.reset();
            say("Nothing changed");
        } else if (code == sc::key::Backspace) {
            bind(edit_.bindings, action, slot, kNoKey);
            listening_.reset();
            say(std::string(actionLabel(action)) + ": slot emptied");
        } else {
            const bool wrongKind = sc::key::isPadKey(code) != (slot == kPadSlot);
            const std::string told = bind(edit_.bindings, action, slot, code);
            if (!wrongKind) {
                listening_.reset();
                say(told.empty() ? std::string(actionLabel(action)) + ": " + keyName(code) : told);
            } else {
                say(told);
            }
        }
        publish();
        refresh();
        return;
    }
}

void OptionsScreen::restoreDefaults() {
    edit_ = Options{};
    listening_.reset();
    say("Every option is back to its default");
    publish();
    refresh();
}

void OptionsScreen::publish() {
    if (PlayerOptions* options = engine().service<PlayerOptions>()) options->set(edit_);
}

void OptionsScreen::say(std::string text) {
    if (message) message->text = std::move(text);
}

void OptionsScreen::refresh() {
    for (Row& r : rows) {
        if (r.value) r.value->text = optionValueText(edit_, r.key);
        if (r.bar)
            if (const OptionField* f = findOptionField(r.key)) r.bar->setValue(static_cast<float>(edit_.*f->member));
    }
    for (Slot& s : slots) {
        if (!s.label) continue;
        const Binding& b = edit_.bindings[s.action];
        const int code = s.slot == kPadSlot ? b.pad : b.keys[static_cast<size_t>(s.slot)];
        const bool waiting = listening_ && listening_->first == s.action && listening_->second == s.slot;
        s.label->text = waiting ? "..." : keyName(code);
    }
}

// ---------------------------------------------------------------- the builder

sc::Object& buildOptionsScreen(sc::Engine& e, sc::Object& parent) {
    // The frame, the tabs, the pages' place and the row looks (data/screens/options.json);
    // the rows come from the options themselves, one under the other.
    ScreenLibrary& library = screens(e);
    sc::Object& panel = library.build(e, "options", &parent);
    auto& screen = panel.add<OptionsScreen>();
    OptionsScreen* s = &screen;

    const std::vector<std::string>& pageNames = optionPages();
    sc::Object& tabs = wired(panel, "Tabs");
    for (size_t i = 0; i < pageNames.size(); ++i) {
        sc::Button& tab = wired<sc::Button>(tabs, pageNames[i]);
        const int page = static_cast<int>(i);
        tab.addListener("OptionsScreen.showPage(" + pageNames[i] + ")", [&e, s, page] {
            sounds::click(e.log());
            s->showPage(page);
        });
        screen.tabs.push_back(&tab);
    }

    // The pages share one area between the tabs and the message line: as one element of the
    // screen, it grows with the interface scale as far as the screen has room.
    sc::Object& pages = wired(panel, "Pages");
    for (const std::string& name : pageNames) screen.pages.push_back(&wired(pages, name));
    auto row = [&](const char* templateName, sc::Object& under, const std::string& name, float y) -> sc::Object& {
        sc::Object& o = library.buildTemplate(e, "options", templateName, &under, {}, name);
        o.rect->y += y;
        return o;
    };
    // The option rows: label, less, value (a bar for the volumes), more, and when it waits
    // for a restart, a note saying so.
    std::vector<int> rowsOnPage(pageNames.size(), 0);
    for (const RowDef& d : rowDefs()) {
        const size_t p = static_cast<size_t>(std::find(pageNames.begin(), pageNames.end(), d.page) - pageNames.begin());
        const bool volume = d.page == std::string("Sound");
        sc::Object& r = row(volume ? "VolumeRow" : "Row", *screen.pages[p], d.name,
                            kRowPitch * static_cast<float>(rowsOnPage[p]++));
        wired<sc::Text>(r, "Label").text = d.label;
        const std::string key = d.key;
        wired<sc::Button>(r, "Less").addListener("OptionsScreen.change(" + key + ", -1)", [&e, s, key] {
            sounds::click(e.log());
            s->change(key, -1);
        });
        OptionsScreen::Row shown{key, nullptr, nullptr};
        if (volume) shown.bar = &wired<sc::Slider>(r, "Bar");
        shown.value = &wired<sc::Text>(r, "Value");
        wired<sc::Button>(r, "More").addListener("OptionsScreen.change(" + key + ", +1)", [&e, s, key] {
            sounds::click(e.log());
            s->change(key, 1);
        });
        if (const OptionField* f = findOptionField(key); f && f->applies == Applies::NextStart)
            library.buildTemplate(e, "options", "Note", &r);
        screen.rows.push_back(shown);
    }

    // The keys page: every action with its two keys and its pad button, in a list that
    // scrolls (focusing a slot out of sight scrolls to it).
    sc::Object* keysPage = screen.pages[static_cast<size_t>(std::find(pageNames.begin(), pageNames.end(), "Keys") - pageNames.begin())];
    sc::Object& content = wired(*keysPage, "Viewport/Content");
    for (int i = 0; i < kActionCount; ++i) {
        const auto a = static_cast<Action>(i);
        sc::Object& r = row("KeyRow", content, std::string(actionKeyName(a)), kRowPitch * static_cast<float>(i));
        wired<sc::Text>(r, "Label").text = std::string(actionLabel(a));
        const char* names[3] = {"Key1", "Key2", "Pad"};
        for (int slot = 0; slot <= kPadSlot; ++slot) {
            sc::Button& b = wired<sc::Button>(r, names[slot]);
            b.addListener("OptionsScreen.listen(" + std::string(actionKeyName(a)) + ", " + names[slot] + ")",
                          [&e, s, a, slot] {
                              sounds::click(e.log());
                              s->listen(a, slot);
                          });
            screen.slots.push_back({a, slot, b.object().getInChildren<sc::Text>(true)});
        }
    }

    screen.message = &wired<sc::Text>(panel, "Message");
    sc::Object* self = &panel;
    wired<sc::Button>(panel, "DefaultsButton").addListener("OptionsScreen.restoreDefaults", [&e, s] {
        sounds::click(e.log());
        s->restoreDefaults();
    });
    wired<sc::Button>(panel, "BackButton").addListener("click sound + hide OptionsPanel (saves the options)", [&e, self] {
        sounds::click(e.log());
        self->setActive(false);
    });
    return panel;
}

}  // namespace game
