#include "frontend/help_screen.hpp"

#include <string>

#include "core/key_names.hpp"
#include "core/options.hpp"
#include "core/screen_library.hpp"
#include "level/sounds.hpp"
#include "frontend/ui_layout.hpp"

namespace game {

namespace {

using ui::at;
namespace colour = ui::colour;

constexpr float kRowH = 32;

const Options& currentOptions(sc::Engine& e) {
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
    shown_ = engine().input().padLayout();
    if (padName)
        padName->text = shown_ == sc::PadLayout::None
                            ? std::string("No pad in use: its buttons as on an Xbox pad")
                            : std::string("Pad in use: ") + padLayoutName(shown_);
    for (int i = 0; i < kActionCount && i < static_cast<int>(keyTexts.size()); ++i) {
        const Binding& b = o.bindings[static_cast<Action>(i)];
        std::string keys;
        for (int k : b.keys)
            if (k != kNoKey) keys += (keys.empty() ? "" : "  or  ") + keyName(k);
        keyTexts[static_cast<size_t>(i)]->text = keys.empty() ? "-" : keys;
        if (i < static_cast<int>(padTexts.size()))
            padTexts[static_cast<size_t>(i)]->text = b.pad == kNoKey ? "-" : padGlyph(b.pad, shown_);
    }
}

sc::Object& helpScreen(sc::Engine& e) {
    if (sc::Object* existing = e.find(help_paths::kHelpScreen)) return *existing;
    // The controls card (data/screens/help.json), kept across scenes; a row per action.
    ScreenLibrary& library = screens(e);
    sc::Object& root = library.build(e, "help", nullptr);
    e.dontDestroyOnLoad(root);
    auto& screen = root.add<HelpScreen>();
    sc::Object& box = wired(root, "Box");
    screen.padName = &wired<sc::Text>(box, "PadName");
    sc::Object& rows = wired(box, "Rows");
    for (int i = 0; i < kActionCount; ++i) {
        const auto a = static_cast<Action>(i);
        sc::Object& row = library.buildTemplate(e, "help", "Row", &rows, {}, std::string(actionKeyName(a)));
        row.rect->y += kRowH * static_cast<float>(i);
        wired<sc::Text>(row, "Action").text = std::string(actionLabel(a));
        screen.keyTexts.push_back(&wired<sc::Text>(row, "Keys"));
        screen.padTexts.push_back(&wired<sc::Text>(row, "Pad"));
    }
    sc::Object* self = &root;
    wired<sc::Button>(box, "CloseButton").addListener("click sound + hide HelpScreen", [&e, self] {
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
