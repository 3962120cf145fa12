/*
 * Shows the player's options as pages of rows and edits a private copy of them. One table
 * describes the rows, and the value texts, the stepping and the builder work from it. A press on a
 * row's button changes the copy, publishes it to the running game and rewrites the texts; saving
 * waits until the screen is disabled. Key slots work in two steps: a press on the slot starts a
 * wait, and the frame handler takes the next fresh key or pad button. The builder creates the
 * objects and fills the lists that these steps write to.
 */
#include "frontend/options_screen.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/key_names.hpp"
#include "level/sounds.hpp"
#include "frontend/ui_layout.hpp"

namespace game {

namespace {

using ui::at;
namespace colour = ui::colour;

constexpr float kW = ui::kReferenceWidth, kH = ui::kReferenceHeight;
constexpr float kRowsTop = 136, kRowPitch = 52, kRowH = 46;
// The pages end at 136 + 460 = 596, where the message line begins, so a change to their top or
// height has to move that line too.
constexpr float kPagesX = 120, kPagesW = 1040, kPagesH = 460;
// One row stands for two fields: the width is found by this key, and stepping sets the height with
// it.
constexpr const char* kWindowSize = "Options.Graphics.WindowWidth";
// Over the whole screen: nothing of the menu behind shows through its rows.
constexpr sc::Color kOpaque{0.12f, 0.14f, 0.21f, 1};

// How a row writes its value and how far one press moves it.
enum class Kind { Flag, Quality, Percent, Degrees, FrameCap, WindowSize, Rate, Curve };
struct RowDef {
    // Has to be one of optionPages(), because the builder uses the name's position there as an
    // index.
    const char* page;
    const char* name;  // the row's object
    const char* label;
    // Has to be known to findOptionField; otherwise the row reads "?" and its buttons change
    // nothing.
    const char* key;
    Kind kind;
    // Added to the stored number in stepOption; Flag, FrameCap and WindowSize rows move by their
    // own rules and ignore it.
    int step;
};
// Rows appear on their page in the order given here. Being static, the table stays in place, so
// rowFor can hand out pointers into it.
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
// Has to stay in order of rising width, since one press moves to the neighbouring element.
constexpr std::array<Size, 6> kWindowSizes = {{{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}}};

// Compares widths only, and a tie keeps the smaller size: 1700 is 100 from 1600 and 220 from 1920,
// so it counts as 1600 x 900, while 1323 is 43 from both 1280 and 1366 and counts as 1280 x 720.
size_t nearestSize(const Options& o) {
    size_t best = 0;
    for (size_t i = 1; i < kWindowSizes.size(); ++i)
        if (std::abs(kWindowSizes[i].w - o.windowWidth) < std::abs(kWindowSizes[best].w - o.windowWidth)) best = i;
    return best;
}

// 0 stands for no cap and comes first, so one step down from 30 removes the cap.
constexpr std::array<int, 6> kFrameCaps = {0, 30, 60, 90, 120, 144};

// Writes a number of tenths with whole-number arithmetic: 35 gives "3.5". It expects 0 or more, as
// the remainder of a negative number would bring its own minus sign.
std::string tenths(int n) { return std::to_string(n / 10) + "." + std::to_string(n % 10); }

}  // namespace

// The order here is the page number that showPage takes and the order of the tabs, the page
// objects and the builder's tabLabels, so the lists have to change together.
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
        // The curve is stored in hundredths: 150 / 10 = 15 reads "x 1.5".
        case Kind::Curve: return "x " + tenths(v / 10);
    }
    return "?";
}

void stepOption(Options& o, const std::string& key, int direction) {
    const RowDef* row = rowFor(key);
    const OptionField* field = findOptionField(key);
    if (!row || !field || direction == 0) return;
    // Only the sign counts, so one call is one step whatever the size of direction.
    const int dir = direction > 0 ? 1 : -1;
    int& v = o.*field->member;
    switch (row->kind) {
        case Kind::Flag: v = v ? 0 : 1; return;
        case Kind::WindowSize: {
            const size_t i = nearestSize(o);
            // The ends hold and do not wrap. The test for 0 is needed because i is unsigned and 0
            // - 1 would become a huge index. From a width of 1700, up gives 1920 x 1080 and down
            // gives 1366 x 768.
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
        // The limit cuts a step short: with a maximum of 100 and a step of 10, 95 goes up to 100
        // and from there down to 90.
        default: v = std::clamp(v + dir * row->step, field->min, field->max); return;
    }
}

// ---------------------------------------------------------------- the behaviour

void OptionsScreen::onEnabled() {
    const PlayerOptions* options = engine().service<PlayerOptions>();
    // Works on a copy, so edits reach the game only through publish. Without the service the
    // defaults are shown.
    edit_ = options ? options->values : Options{};
    open_ = true;
    listening_.reset();
    say("");
    showPage(page_);
}

void OptionsScreen::onDisabled() {
    // Saves once for each opening; a disable with no onEnabled before it must not write an
    // unfilled edit_ over the player's options.
    if (!open_) return;
    open_ = false;
    listening_.reset();
    // Leaving the screen, however it is left, keeps what the player set: one transaction.
    saveOptions(engine().prefs(), edit_);
    publish();
}

void OptionsScreen::showPage(int page) {
    // page_ is kept when the screen closes, so it reopens on the page last shown.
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
    // A repeated press on the waiting slot must not rebuild ignored_: if the key offered as the
    // answer also presses the focused button, it would land on the ignored list.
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
    // An ignored key counts again once it has been released, so Return can be bound by letting go
    // and pressing it a second time.
    std::erase_if(ignored_, [&in](int code) { return !in.keyHeld(code); });
    for (int code = 1; code < sc::key::Count; ++code) {
        if (!in.keyDown(code) || std::find(ignored_.begin(), ignored_.end(), code) != ignored_.end()) continue;
        // A copy, because the resets below empty listening_ while the action is still needed for
        // the message.
        const auto [action, slot] = *listening_;
        // Tab and Backspace are taken as commands first, so they cannot be bound from this screen.
        if (code == sc::key::Tab) {
            listening_.reset();
            say("Nothing changed");
        } else if (code == sc::key::Backspace) {
            bind(edit_.bindings, action, slot, kNoKey);
            listening_.reset();
            say(std::string(actionLabel(action)) + ": slot emptied");
        } else {
            // True when a pad button is pressed for a key slot or a key for the pad slot. The text
            // from bind is then shown and the wait goes on, so the player can try again.
            const bool wrongKind = sc::key::isPadKey(code) != (slot == kPadSlot);
            const std::string told = bind(edit_.bindings, action, slot, code);
            if (!wrongKind) {
                listening_.reset();
                say(told.empty() ? std::string(actionLabel(action)) + ": " + keyName(code) : told);
            } else {
                say(told);
            }
        }
        // Reached after a cancelled wait too, since refresh is what replaces the "..." in the
        // slot.
        publish();
        refresh();
        // One press is handled per frame; of several in the same frame, the lowest code that is
        // not ignored wins.
        return;
    }
}

void OptionsScreen::restoreDefaults() {
    // This covers the key bindings as well, since they are part of Options. The saved settings
    // follow when the screen closes.
    edit_ = Options{};
    listening_.reset();
    say("Every option is back to its default");
    publish();
    refresh();
}

void OptionsScreen::publish() {
    // Hands over the whole edited set, and does nothing when no PlayerOptions service is
    // registered; onDisabled still saves in that case.
    if (PlayerOptions* options = engine().service<PlayerOptions>()) options->set(edit_);
}

void OptionsScreen::say(std::string text) {
    if (message) message->text = std::move(text);
}

void OptionsScreen::refresh() {
    // Covers the rows of hidden pages too, so switching pages does not bring up an old value.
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
    sc::Object& panel = ui::panel(e, &parent, "OptionsPanel", at(0, 0, kW, kH), kOpaque, false);
    panel.add<sc::Modal>();
    auto& screen = panel.add<OptionsScreen>();
    // The listeners run long after this builder has returned, so they hold this pointer and the
    // row's key, page or slot by value; only the engine is held by reference.
    OptionsScreen* s = &screen;
    ui::text(e, &panel, "Title", at(0, 8, kW, 56), "OPTIONS", 44);

    const std::vector<std::string>& pageNames = optionPages();
    const char* tabLabels[] = {"GRAPHICS", "CAMERA", "SOUND", "CONTROLS", "KEYS", "ACCESS"};
    sc::Object& tabs = ui::group(e, &panel, "Tabs", at(40, 70, kW - 80, 54));
    // Six tabs with five gaps of 12 between them: a group 1200 wide gives (1200 - 60) / 6 = 190
    // each.
    const float tabW = (kW - 80 - 5 * 12) / 6;
    for (size_t i = 0; i < pageNames.size(); ++i) {
        sc::Button& tab = ui::button(e, &tabs, pageNames[i], at(static_cast<float>(i) * (tabW + 12), 0, tabW, 54),
                                     colour::secondary, tabLabels[i], 26);
        const int page = static_cast<int>(i);
        tab.addListener("OptionsScreen.showPage(" + pageNames[i] + ")", [&e, s, page] {
            sounds::click(e.log());
            s->showPage(page);
        });
        screen.tabs.push_back(&tab);
    }

    // The pages share one area between the tabs and the message line: as one element of the
    // screen, it grows with the interface scale as far as the screen has room.
    sc::Object& pages = ui::group(e, &panel, "Pages", at(kPagesX, kRowsTop, kPagesW, kPagesH));
    for (const std::string& name : pageNames) {
        sc::Object& page = ui::group(e, &pages, name, at(0, 0, kPagesW, kPagesH));
        screen.pages.push_back(&page);
    }
    // The option rows: label, less, value (a bar for the volumes), more, and when it waits
    // for a restart, a note saying so.
    std::vector<int> rowsOnPage(pageNames.size(), 0);
    for (const RowDef& d : rowDefs()) {
        const size_t p = static_cast<size_t>(std::find(pageNames.begin(), pageNames.end(), d.page) - pageNames.begin());
        // Counted per page, so rows of different pages may be mixed in the table: a page's first
        // row is at 0, its second at 52.
        const float y = kRowPitch * static_cast<float>(rowsOnPage[p]++);
        sc::Object& row = ui::group(e, screen.pages[p], d.name, at(0, y, kPagesW, kRowH));
        ui::text(e, &row, "Label", at(0, 0, 400, kRowH), d.label, 28, sc::TextAlign::Left);
        const std::string key = d.key;
        ui::button(e, &row, "Less", at(420, 0, 70, kRowH), colour::neutral, "<", 30)
            .addListener("OptionsScreen.change(" + key + ", -1)", [&e, s, key] {
                sounds::click(e.log());
                s->change(key, -1);
            });
        OptionsScreen::Row r{key, nullptr, nullptr};
        // The std::string makes this compare the letters; two char pointers would compare
        // addresses.
        if (d.page == std::string("Sound")) {
            r.bar = &ui::slider(e, &row, "Bar", at(505, 8, 230, kRowH - 16), 0, 100, true);
            r.value = &ui::text(e, &row, "Value", at(505, 0, 230, kRowH), "", 26);
        } else {
            r.value = &ui::text(e, &row, "Value", at(505, 0, 230, kRowH), "", 28);
        }
        ui::button(e, &row, "More", at(750, 0, 70, kRowH), colour::neutral, ">", 30)
            .addListener("OptionsScreen.change(" + key + ", +1)", [&e, s, key] {
                sounds::click(e.log());
                s->change(key, 1);
            });
        if (const OptionField* f = findOptionField(key); f && f->applies == Applies::NextStart)
            ui::text(e, &row, "Note", at(835, 0, 205, kRowH), "next start", 22, sc::TextAlign::Left, colour::gold);
        screen.rows.push_back(r);
    }

    // The keys page: every action with its two keys and its pad button, in a list that
    // scrolls (focusing a slot out of sight scrolls to it).
    sc::Object* keysPage = screen.pages[static_cast<size_t>(std::find(pageNames.begin(), pageNames.end(), "Keys") - pageNames.begin())];
    ui::text(e, keysPage, "KeysHeading", at(400, 0, 400, 30), "KEYS", 22, sc::TextAlign::Left, colour::gold);
    ui::text(e, keysPage, "PadHeading", at(820, 0, 200, 30), "PAD", 22, sc::TextAlign::Left, colour::gold);
    sc::Object& viewport = ui::group(e, keysPage, "Viewport", at(0, 32, kPagesW, kPagesH - 32));
    auto& scroll = viewport.add<sc::ScrollView>();
    scroll.horizontal = false, scroll.vertical = true;
    // The content is as tall as its rows, 52 for each action, while the viewport shows 460 - 32 =
    // 428, about eight rows.
    sc::Object& content = ui::group(e, &viewport, "Content", at(0, 0, kPagesW, kRowPitch * kActionCount));
    scroll.content = &content;
    for (int i = 0; i < kActionCount; ++i) {
        const auto a = static_cast<Action>(i);
        sc::Object& row = ui::group(e, &content, std::string(actionKeyName(a)), at(0, kRowPitch * static_cast<float>(i), kPagesW, kRowH));
        ui::text(e, &row, "Label", at(0, 0, 380, kRowH), std::string(actionLabel(a)), 28, sc::TextAlign::Left);
        const char* names[3] = {"Key1", "Key2", "Pad"};
        const float xs[3] = {400, 610, 820};
        // names and xs have three entries, so kPadSlot may not go above 2.
        for (int slot = 0; slot <= kPadSlot; ++slot) {
            sc::Button& b = ui::button(e, &row, names[slot], at(xs[slot], 0, 200, kRowH), colour::neutral, "-", 26);
            b.addListener("OptionsScreen.listen(" + std::string(actionKeyName(a)) + ", " + names[slot] + ")",
                          [&e, s, a, slot] {
                              sounds::click(e.log());
                              s->listen(a, slot);
                          });
            // refresh writes the key name or the waiting dots through this label pointer and skips
            // a slot without one.
            screen.slots.push_back({a, slot, b.object().getInChildren<sc::Text>(true)});
        }
    }

    screen.message = &ui::text(e, &panel, "Message", at(60, 596, kW - 120, 40), "", 24, sc::TextAlign::Center, colour::gold);
    sc::Object* self = &panel;
    ui::button(e, &panel, "DefaultsButton", at(340, 644, 280, 62), colour::neutral, "DEFAULTS", 30)
        .addListener("OptionsScreen.restoreDefaults", [&e, s] {
            sounds::click(e.log());
            s->restoreDefaults();
        });
    ui::button(e, &panel, "BackButton", at(660, 644, 280, 62), colour::primary, "BACK", 30)
        .addListener("click sound + hide OptionsPanel (saves the options)", [&e, self] {
            sounds::click(e.log());
            self->setActive(false);
        });
    return panel;
}

}  // namespace game
