#pragma once
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

namespace help_paths {
inline constexpr const char* kHelpScreen = "HelpScreen";
inline constexpr const char* kPadName = "HelpScreen/Box/PadName";
inline constexpr const char* kCloseButton = "HelpScreen/Box/CloseButton";
// Row of an action: kRowPrefix + its saved name ("HelpScreen/Box/Rows/Throttle"), with
// the texts "Keys" and "Pad".
inline constexpr const char* kRowPrefix = "HelpScreen/Box/Rows/";
}  // namespace help_paths

// The controls screen: every action with its keys and its pad button, the pad's written
// as the pad in use prints it (its layout as SDL reports it). Filled from the player's
// bindings each time it opens, and again when another kind of pad takes over.
class HelpScreen : public sc::Behaviour {
public:
    std::vector<sc::Text*> keyTexts, padTexts;  // one per action, in action order
    sc::Text* padName = nullptr;

    void refresh();

protected:
    void onEnabled() override;
    void onFrame() override;

private:
    sc::PadLayout shown_ = sc::PadLayout::None;
};

// The help screen, built on first use as a screen of its own that scene loads leave alone;
// hidden until shown. Modal while up.
sc::Object& helpScreen(sc::Engine& engine);
void showHelp(sc::Engine& engine);
// Shows it, or hides it when it is up (F1, the pad's back button).
void toggleHelp(sc::Engine& engine);

// The pause panel's HELP button (in the top right corner of its 560 x 440 box, centred on
// the screen): shows the help screen over it. Its presses are left out of recorded runs.
sc::Button& addHelpButton(sc::Engine& engine, sc::Object& pausePanel);

}  // namespace game
