#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/options.hpp"
#include "platform/behaviour.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

// Object paths of the options screen, for tests and the automation interface. A page's row
// is kPagePrefix + page + "/" + row ("…/Pages/Sound/Master") with the buttons "Less" and
// "More" and the text "Value"; the keys page's rows are kKeyRowPrefix + action
// ("…/Pages/Keys/Viewport/Content/Throttle") with the buttons "Key1", "Key2" and "Pad".
namespace options_paths {
inline constexpr const char* kOptionsButton = "Canvas/MainMenuPanel/SettingsPanel/OptionsButton";
inline constexpr const char* kPanel = "Canvas/MainMenuPanel/OptionsPanel";
inline constexpr const char* kTabPrefix = "Canvas/MainMenuPanel/OptionsPanel/Tabs/";
inline constexpr const char* kPagePrefix = "Canvas/MainMenuPanel/OptionsPanel/Pages/";
inline constexpr const char* kKeyRowPrefix = "Canvas/MainMenuPanel/OptionsPanel/Pages/Keys/Viewport/Content/";
inline constexpr const char* kMessage = "Canvas/MainMenuPanel/OptionsPanel/Message";
inline constexpr const char* kBackButton = "Canvas/MainMenuPanel/OptionsPanel/BackButton";
inline constexpr const char* kDefaultsButton = "Canvas/MainMenuPanel/OptionsPanel/DefaultsButton";
}  // namespace options_paths

// The pages of the screen, in tab order: "Graphics", "Camera", "Sound", "Controls", "Keys",
// "Access".
const std::vector<std::string>& optionPages();

// The options screen. Opened, it takes a copy of the options the game runs on; every change
// is handed to the game at once (volumes, camera, field of view, bindings take effect while
// the screen is up; the rest says "next start"), and leaving it writes them all in one
// transaction. A binding slot pressed listens for the next key (a pad button for the pad
// slot): Backspace empties the slot, Tab gives up; a key another action holds trades places.
class OptionsScreen : public sc::Behaviour {
public:
    // Wired by the builder.
    std::vector<sc::Object*> pages;  // in optionPages() order
    std::vector<sc::Button*> tabs;
    sc::Text* message = nullptr;
    struct Row {
        std::string key;  // the option's saved key ("Options.Sound.Master"); WindowWidth for the size
        sc::Text* value = nullptr;
        sc::Slider* bar = nullptr;
    };
    std::vector<Row> rows;
    struct Slot {
        Action action;
        int slot;
        sc::Text* label = nullptr;
    };
    std::vector<Slot> slots;

    void showPage(int page);
    int page() const { return page_; }
    // A row's less (-1) or more (+1) button.
    void change(const std::string& key, int direction);
    void listen(Action action, int slot);
    bool listening() const { return listening_.has_value(); }
    void restoreDefaults();
    const Options& editing() const { return edit_; }

protected:
    void onEnabled() override;
    void onDisabled() override;
    void onFrame() override;

private:
    void publish();
    void refresh();
    void say(std::string text);
    Options edit_;
    int page_ = 0;
    bool open_ = false;
    std::optional<std::pair<Action, int>> listening_;
    std::vector<int> ignored_;  // keys already down when the listening began
};

// The text a row shows for an option's value ("ON", "75 %", "1600 x 900", "HIGH").
std::string optionValueText(const Options& options, const std::string& key);
// The option's next value one step down (-1) or up (+1), within its range (flags toggle).
void stepOption(Options& options, const std::string& key, int direction);

// Builds the screen under `parent` (the main menu's panel), hidden, and returns it.
sc::Object& buildOptionsScreen(sc::Engine& engine, sc::Object& parent);

}  // namespace game
