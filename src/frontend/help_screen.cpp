/*
 * Builds the controls screen on first request and fills its table from the player's current
 * bindings. Showing, toggling and the pause panel's button go through one find-or-build function,
 * so they act on the same object tree. That function creates the empty texts and hands their
 * pointers to the behaviour; enabling the screen then makes the behaviour write the key and pad
 * names. While the screen is up, the behaviour compares the pad layout with the one last written
 * and rewrites the texts when they differ.
 */
#include "frontend/help_screen.hpp"

#include <string>

#include "core/key_names.hpp"
#include "core/options.hpp"
#include "level/sounds.hpp"
#include "frontend/ui_layout.hpp"

namespace game {

namespace {

using ui::at;
namespace colour = ui::colour;

constexpr float kBoxW = 940, kBoxH = 650;
// The rows start at 150 and the close button at 650 - 52 = 598, so 448 / 32 = 14 rows fit between
// them. A longer action list needs a taller box or lower rows.
constexpr float kRowsTop = 150, kRowH = 32;

const Options& currentOptions(sc::Engine& e) {
    // Static because the function returns a reference, which would dangle if the defaults were an
    // ordinary local of the call.
    static const Options kDefaults;
    const PlayerOptions* options = e.service<PlayerOptions>();
    return options ? options->values : kDefaults;
}

}  // namespace

void HelpScreen::onEnabled() { refresh(); }

void HelpScreen::onFrame() {
    if (engine().input().padLayout() != shown_) refresh();
}

void HelpScreen::refresh() {
    const Options& o = currentOptions(engine());
    // Recorded on each refresh, which stops onFrame from refreshing again until the layout next
    // changes.
    shown_ = engine().input().padLayout();
    if (padName)
        padName->text = shown_ == sc::PadLayout::None
                            ? std::string("No pad in use: its buttons as on an Xbox pad")
                            : std::string("Pad in use: ") + padLayoutName(shown_);
    for (int i = 0; i < kActionCount && i < static_cast<int>(keyTexts.size()); ++i) {
        const Binding& b = o.bindings[static_cast<Action>(i)];
        std::string keys;
        // Unset keys are skipped and the others joined, so keys named W and Up read "W  or  Up";
        // with no key set the text is a dash.
        for (int k : b.keys)
            if (k != kNoKey) keys += (keys.empty() ? "" : "  or  ") + keyName(k);
        keyTexts[static_cast<size_t>(i)]->text = keys.empty() ? "-" : keys;
        if (i < static_cast<int>(padTexts.size()))
            padTexts[static_cast<size_t>(i)]->text = b.pad == kNoKey ? "-" : padGlyph(b.pad, shown_);
    }
}

sc::Object& helpScreen(sc::Engine& e) {
    if (sc::Object* existing = e.find(help_paths::kHelpScreen)) return *existing;
    sc::Object& root = ui::panel(e, nullptr, help_paths::kHelpScreen, at(0, 0, ui::kReferenceWidth, ui::kReferenceHeight),
                                 colour::backdrop, false);
    e.dontDestroyOnLoad(root);
    root.add<sc::Modal>();
    root.add<sc::Unrecorded>();
    auto& screen = root.add<HelpScreen>();
    sc::Object& box = ui::panel(e, &root, "Box", ui::centred(ui::kReferenceWidth, ui::kReferenceHeight, kBoxW, kBoxH),
                                colour::dialogue);
    ui::text(e, &box, "Title", at(0, 14, kBoxW, 56), "CONTROLS", 40);
    screen.padName = &ui::text(e, &box, "PadName", at(0, 70, kBoxW, 30), "", 22, sc::TextAlign::Center, colour::gold);
    ui::text(e, &box, "ActionHeading", at(40, 108, 300, 34), "ACTION", 24, sc::TextAlign::Left, colour::gold);
    ui::text(e, &box, "KeysHeading", at(340, 108, 320, 34), "KEYBOARD", 24, sc::TextAlign::Left, colour::gold);
    ui::text(e, &box, "PadHeading", at(680, 108, 240, 34), "PAD", 24, sc::TextAlign::Left, colour::gold);
    sc::Object& rows = ui::group(e, &box, "Rows", at(0, kRowsTop, kBoxW, kRowH * kActionCount));
    for (int i = 0; i < kActionCount; ++i) {
        const auto a = static_cast<Action>(i);
        sc::Object& row = ui::group(e, &rows, std::string(actionKeyName(a)), at(0, kRowH * static_cast<float>(i), kBoxW, kRowH));
        ui::text(e, &row, "Action", at(40, 0, 300, kRowH), std::string(actionLabel(a)), 22, sc::TextAlign::Left);
        screen.keyTexts.push_back(&ui::text(e, &row, "Keys", at(340, 0, 320, kRowH), "", 22, sc::TextAlign::Left));
        screen.padTexts.push_back(&ui::text(e, &row, "Pad", at(680, 0, 240, kRowH), "", 22, sc::TextAlign::Left));
    }
    sc::Object* self = &root;
    ui::button(e, &box, "CloseButton", at(kBoxW / 2 - 110, kBoxH - 52, 220, 44), colour::neutral, "CLOSE", 26)
        .addListener("click sound + hide HelpScreen", [&e, self] {
            sounds::click(e.log());
            self->setActive(false);
        });
    return root;
}

void showHelp(sc::Engine& e) { helpScreen(e).setActive(true); }

void toggleHelp(sc::Engine& e) {
    sc::Object& help = helpScreen(e);
    help.setActive(!help.activeSelf());
}

sc::Button& addHelpButton(sc::Engine& e, sc::Object& pausePanel) {
    sc::Button& b = ui::button(e, &pausePanel, "HelpButton", at(796, 154, 110, 48), colour::secondary, "HELP", 26);
    b.object().add<sc::Unrecorded>();
    b.addListener("click sound + show HelpScreen", [&e] {
        sounds::click(e.log());
        showHelp(e);
    });
    return b;
}

}  // namespace game
