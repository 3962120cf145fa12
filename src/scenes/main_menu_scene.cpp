/*
 * Builds the whole main menu scene from code: a 3D car stand behind a canvas of panels for the
 * menu, car shop, level choice, mode choice, settings, dialogues and loading. Each builder step
 * records what it creates in one temporary struct, and later steps read it from there, so their
 * order matters. Behaviours and listeners receive direct pointers to the panels, buttons and texts
 * they act on. Links to panels that come later in the build are made at the end, once both sides
 * exist. Roster order is the shared index: car models, specs, names and prices are all filled in
 * that order.
 */
#include "scenes/main_menu_scene.hpp"

#include <string>

#include "ads/ad_hooks.hpp"
#include "core/ghost_setting.hpp"
#include "core/pref_keys.hpp"
#include "frontend/ad_calls.hpp"
#include "frontend/car_selection_script.hpp"
#include "scenes/car_model.hpp"
#include "frontend/level_selection.hpp"
#include "frontend/main_menu_script.hpp"
#include "frontend/menu_displays.hpp"
#include "frontend/options_screen.hpp"
#include "frontend/panel_behaviours.hpp"
#include "level/sounds.hpp"
#include "frontend/ui_layout.hpp"
#include "scenes/developer_panel.hpp"
#include "stunts/level_bests_display.hpp"
#include "level/audio_script.hpp"
#include "scenes/daily_reward_screen.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {

using ui::at;
namespace colour = ui::colour;

// The coordinate space of the canvas: full-screen panels are kW by kH, and the dialogues are
// centred within it.
constexpr float kW = 1280, kH = 720;
// One row of buttons serves whichever mode is selected. The width of the scrolled content follows
// from this number.
constexpr int kLevelButtons = 15;
// Used by the mode row of the level screen and by the mode picker, which number their buttons 1 to
// kModeCount.
constexpr int kModeCount = 5;

// The parts of the scene the behaviours are wired to, filled as the builder goes.
struct Menu {
    Menu(sc::Engine& engine, const FrontendSettings& s, const CarRoster& r) : e(engine), settings(s), roster(r) {}
    sc::Engine& e;
    // Both references are good only while the scene is being built; whatever a listener needs
    // later has to be copied out of them.
    const FrontendSettings& settings;
    const CarRoster& roster;

    // Each pointer below stays null until the build step that makes its object has run, so a step
    // may read only what earlier steps have filled.
    sc::Object* canvas = nullptr;
    sc::Object* mainMenu = nullptr;
    sc::Object* settingsPanel = nullptr;
    sc::Object* exitDialogue = nullptr;
    sc::Object* rateUsPanel = nullptr;
    sc::Object* carSelection = nullptr;
    sc::Object* unlockPanel = nullptr;
    sc::Object* insufficientCash = nullptr;
    sc::Object* levelSelection = nullptr;
    sc::Object* modePicker = nullptr;
    sc::Object* loading = nullptr;
    sc::Slider* loadingBar = nullptr;
    sc::Object* standParticles = nullptr;
    // Parallel to the roster and to carSpecs: index i is the model of car i.
    std::vector<sc::Object*> carBodies;
    std::vector<carspecifications*> carSpecs;

    MainMenuScript* menuScript = nullptr;
    CarSelectionScript* carScript = nullptr;
    LevelSelection* levelScript = nullptr;
};

// A modal dialogue box centred on the screen with a message; `screen` is the panel it
// belongs to (it closes when that screen is left).
sc::Object& dialogueBox(sc::Engine& e, sc::Object* screen, const char* name, float w, float h, const char* message) {
    // Starts switched off. The message box ends 115 units above the bottom edge, which leaves room
    // for the buttons the caller adds: with h = 280 the text spans y 25 to 165 and the buttons
    // start at 180.
    sc::Object& d = ui::panel(e, screen, name, ui::centred(kW, kH, w, h), colour::dialogue, false);
    d.add<sc::Modal>();
    ui::text(e, &d, "Message", at(20, 25, w - 40, h - 140), message, 32);
    return d;
}

// For listeners that do their work in place, such as loading a scene or hiding a panel, instead of
// handing it to a method of a menu script.
void click(sc::Engine& e) { sounds::click(e.log()); }

// Makes the part of the scene outside the canvas: camera, audio, stand, car models and their
// specs. It has to run before buildCarSelection, which reads carSpecs and standParticles, and
// before the final wiring, which reads carBodies.
void buildWorld(Menu& m) {
    sc::Engine& e = m.e;
    sc::Object& cam = e.create("Main Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 2.2f, -7});
    // The direction depends on where the camera stands, so the position is set first.
    cam.lookAt({0, 0.8f, 0});
    cam.add<sc::Camera>();
    cam.add<sc::AudioListener>();

    createAudioScript(e);
    createMusic(e, "MenuMusic", "music/menu", 95);

    sc::Object& stand = e.create("CarStand");
    sc::Object& platform = e.create("Platform", &stand);
    platform.visual = sc::Visual{sc::Shape::Cylinder, {6, 0.3f, 6}, {0.25f, 0.25f, 0.30f, 1}};
    // Remembered because the car selection script is given this ring as its car_particles.
    m.standParticles = &e.create("StandParticles", &stand);
    m.standParticles->setLocalPosition({0, 0.2f, 0});
    m.standParticles->visual = sc::Visual{sc::Shape::Torus, {6.4f, 0.1f, 6.4f}, colour::gold};

    sc::Object& cars = e.create("Cars", &stand);
    // The turner sits on the parent of the models alone, so the platform and the ring are outside
    // what it turns.
    cars.add<StandTurner>();
    // The specs live on objects of their own, away from the stand: switching a car's model off
    // leaves its spec object active.
    sc::Object& rosterRoot = e.create("Roster");
    for (size_t i = 0; i < m.roster.cars.size(); ++i) {
        const CarSpec& car = m.roster.cars[i];
        // Size and wheel radius start from defaults. The roster's tuning replaces the size only if
        // it is an array of exactly three entries, and the radius only if it is a number.
        sc::Vec3 size{1.8f, 1.0f, 4.0f};
        float wheel = 0.38f;
        if (car.tuning.contains("size") && car.tuning["size"].is_array() && car.tuning["size"].size() == 3)
            size = {car.tuning["size"][0].get<float>(), car.tuning["size"][1].get<float>(),
                    car.tuning["size"][2].get<float>()};
        if (car.tuning.contains("wheelRadius") && car.tuning["wheelRadius"].is_number())
            wheel = car.tuning["wheelRadius"].get<float>();

        // The stand's car is the one driven in the levels: the same shapes and colours.
        sc::Object& model = e.create("Car" + std::to_string(i) + "_" + car.name, &cars);
        // Puts the wheels on the platform. The platform is 0.3 high and centred on 0, so its top
        // is at 0.15; the wheel centres hang size.y * 0.3 below the model's origin. With the
        // defaults the origin is at 0.15 + 0.38 + 0.3 = 0.83, the wheel centres at 0.53 and their
        // lowest points at 0.15.
        model.setLocalPosition({0, 0.15f + wheel + size.y * 0.3f, 0});
        model.setLocalEulerAngles({0, 35, 0});
        sc::Object& body = model;
        buildCarModel(e, model, size, car.color, i);
        const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        for (int w = 0; w < 4; ++w) {
            sc::Object& wh = e.create(wheelNames[w], &body);
            // Follows the order of wheelNames: odd w is the right side (+x), and w below 2 is the
            // front (+z). For the default size, w = 1 (WheelFR) lands at x = 0.9, y = -0.3, z =
            // 1.28.
            wh.setLocalPosition({(w % 2 ? 0.5f : -0.5f) * size.x, -size.y * 0.3f, (w < 2 ? 0.32f : -0.32f) * size.z});
            // A cylinder stands along y; the quarter turn about z lays it along x, the axle. That
            // is why the visual's size has the diameter in x and z and the wheel's width, 0.3, in
            // y.
            wh.setLocalEulerAngles({0, 0, 90});
            wh.visual =
                sc::Visual{sc::Shape::Cylinder, {wheel * 2, 0.3f, wheel * 2}, {0.08f, 0.08f, 0.08f, 1}, sc::Look::Wheel};
        }
        // All the models stand in the same place, so only the first car starts switched on.
        if (i != 0) body.setActive(false);
        m.carBodies.push_back(&body);

        // The spec holds the figures the shop shows and a pointer to the model on the stand. It is
        // appended in the same pass as the model, which keeps both lists in roster order.
        auto& entry = e.create(car.name, &rosterRoot).add<carspecifications>();
        entry.carAcceleration = car.acceleration;
        entry.carSpeed = car.speed;
        entry.carHandling = car.handling;
        entry.carsbrake = car.brake;
        entry.carsbody = &body;
        m.carSpecs.push_back(&entry);
    }
}

// Makes the first screen, the only full-screen panel that starts switched on, and menuScript,
// which buildSettingsAndDialogues needs for its own buttons. The faint background, alpha 0.15,
// leaves the car stand visible behind it.
void buildMainMenu(Menu& m) {
    sc::Engine& e = m.e;
    m.mainMenu = &ui::panel(e, m.canvas, "MainMenuPanel", at(0, 0, kW, kH), {0, 0, 0, 0.15f});
    m.mainMenu->add<sc::Group>();
    m.menuScript = &m.mainMenu->add<MainMenuScript>();
    MainMenuScript* menu = m.menuScript;

    ui::text(e, m.mainMenu, "Title", at(340, 40, 600, 100), "STUNT CAR", 72, sc::TextAlign::Center, colour::gold);
    m.mainMenu->add<MedalTotalsDisplay>().text =
        &ui::text(e, m.mainMenu, "MedalTotals", at(40, 30, 420, 50), "", 26, sc::TextAlign::Left, colour::gold);
    ui::button(e, m.mainMenu, "PlayButton", at(490, 470, 300, 100), colour::primary, "PLAY", 44)
        .addListener("MainMenuScript.PlayButton", [menu] { menu->PlayButton(); });
    // Its listener is added once the settings panel exists.
    ui::button(e, m.mainMenu, "SettingsButton", at(40, 592, 200, 70), colour::neutral, "SETTINGS");
    // Copied into a string of its own, and from there into the listener, because the settings may
    // be gone by the time the button is pressed.
    const std::string url = m.settings.rateUsUrl;
    sc::Button& rate = ui::button(e, m.mainMenu, "RateButton", at(260, 592, 200, 70), colour::secondary, "RATE US");
    rate.addListener("MainMenuScript.RateUsButton(store page)", [menu, url] { menu->RateUsButton(url); });
    // Rated once is enough: the button stays pressed out from then on.
    rate.object().add<OnEnableDisableButton>().prefVariable = std::string(keys::rateUs);
    ui::button(e, m.mainMenu, "PrivacyButton", at(480, 592, 200, 70), colour::neutral, "PRIVACY")
        .addListener("MainMenuScript.OpenPrivacyPolicy", [menu] { menu->OpenPrivacyPolicy(); });
    sc::Button& home =
        ui::button(e, m.mainMenu, "HomeButton", at(820, 592, 220, 70), colour::secondary, "TIMED LEVELS");
    // The engine is captured by reference, as it outlives the scene. The same holds for the other
    // listeners that take &e.
    home.addListener("load scene Home", [&e] {
        click(e);
        e.scenes().load("Home");
    });
    // The button is created either way and only switched off by the setting, so the panel has the
    // same children in both cases.
    if (!m.settings.homeSceneButton) home.object().setActive(false);
    ui::button(e, m.mainMenu, "ExitButton", at(1140, 30, 110, 60), colour::danger, "EXIT")
        .addListener("MainMenuScript.Exitbtn", [menu] { menu->Exitbtn(); });
    // The player's own levels, made in the editor.
    ui::button(e, m.mainMenu, "MyLevelsButton", at(1060, 592, 200, 70), colour::secondary, "MY LEVELS")
        .addListener("load scene MyLevels", [&e] {
            click(e);
            e.scenes().load("MyLevels");
        });
}

// A settings switch: the button, its name, and the ON / OFF mark that follows the key.
constexpr float kSwitchHeight = 72;
// `y` is the top edge within the parent panel. `description` labels the listener, while `press` is
// what a press does; changing the saved value is left to it, as the mark only displays it.
SwitchMark& settingsSwitch(sc::Engine& e, sc::Object* parent, const char* name, float y, const char* label,
                           std::string_view key, std::function<void()> press, const char* description) {
    const float h = kSwitchHeight;
    sc::Button& b = ui::button(e, parent, name, at(100, y, 400, h), colour::secondary);
    ui::text(e, &b.object(), "Label", at(20, 0, 240, h), label, 32, sc::TextAlign::Left);
    // ON and OFF fill the same rectangle, so just one of them should be visible at a time. The
    // mark below is given both objects for that.
    sc::Text& on =
        ui::text(e, &b.object(), "On", at(280, 0, 100, h), "ON", 32, sc::TextAlign::Center, {0.3f, 1, 0.3f, 1});
    sc::Text& off =
        ui::text(e, &b.object(), "Off", at(280, 0, 100, h), "OFF", 32, sc::TextAlign::Center, {1, 0.35f, 0.35f, 1});
    auto& mark = b.object().add<SwitchMark>();
    mark.prefKey = std::string(key);
    mark.onMark = &on.object();
    mark.offMark = &off.object();
    b.addListener(description, std::move(press));
    // Returned so that the caller can replace the way the mark reads its state. The ghost car
    // switch does so through isOn, because its key counts as on when nothing has been saved.
    return mark;
}

// Everything here hangs under the main menu panel and so is hidden along with it. It needs
// mainMenu and menuScript from buildMainMenu.
void buildSettingsAndDialogues(Menu& m) {
    sc::Engine& e = m.e;
    MainMenuScript* menu = m.menuScript;

    m.settingsPanel =
        &ui::panel(e, m.mainMenu, "SettingsPanel", ui::centred(kW, kH, 600, 440), colour::dialogue, false);
    m.settingsPanel->add<sc::Modal>();
    m.settingsPanel->add<ShowHideRectangleAds>();
    // Three switches and the close button between the menu's title and its bottom row.
    ui::text(e, m.settingsPanel, "Title", at(0, 16, 600, 56), "SETTINGS", 40);
    // The switches are 72 high and 82 apart, which leaves gaps of 10: they start at 82, 164 and
    // 246, and the last ends at 318, above the bottom row at 344. A fourth would need a taller
    // panel.
    settingsSwitch(
        e, m.settingsPanel, "SoundButton", 82, "SOUND", keys::sound, [menu] { menu->SoundButton(); },
        "MainMenuScript.SoundButton");
    settingsSwitch(
        e, m.settingsPanel, "VibrationButton", 164, "VIBRATION", keys::vibration, [menu] { menu->VibrateButton(); },
        "MainMenuScript.VibrateButton");
    // Saved the other way round from the two above: 1 (or nothing saved) shows the ghost.
    settingsSwitch(
        e, m.settingsPanel, "GhostCarButton", 246, "GHOST CAR", keys::ghostCar, [&e] { toggleGhostCar(e.prefs()); },
        "toggle GhostCar (the best run's ghost car shown or hidden)")
        .isOn = [](sc::Prefs& prefs) { return ghostCarShown(prefs); };
    // A child of the main menu, not of the settings panel, so hiding the settings does not by
    // itself hide the options.
    sc::Object& options = buildOptionsScreen(e, *m.mainMenu);
    // The bottom row: OPTIONS (the options screen) beside CLOSE.
    ui::button(e, m.settingsPanel, "OptionsButton", at(100, 344, 190, 70), colour::secondary, "OPTIONS")
        .addListener("click sound + show OptionsPanel", [&e, &options] {
            click(e);
            options.setActive(true);
        });
    sc::Button& close = ui::button(e, m.settingsPanel, "CloseButton", at(310, 344, 190, 70), colour::neutral, "CLOSE");
    // The modal was added when the panel was made; it can be given its first focus only now that
    // the button exists.
    m.settingsPanel->get<sc::Modal>()->focusFirst = &close.object();
    // The panel is hidden here, after the script's method has run. The pointer is copied into the
    // listener because `m` is gone once the build ends.
    close.addListener("MainMenuScript.SettingsCloseButton + hide SettingsPanel", [menu, panel = m.settingsPanel] {
            menu->SettingsCloseButton();
            panel->setActive(false);
        });

    // YES and NO both go to the menu script, which receives this dialogue as exitDialogue in the
    // final wiring.
    m.exitDialogue = &dialogueBox(e, m.mainMenu, "ExitDialogue", 520, 280, "Do you really want to quit?");
    m.exitDialogue->add<ShowHideRectangleAds>();
    ui::button(e, m.exitDialogue, "YesButton", at(60, 180, 180, 70), colour::danger, "YES")
        .addListener("MainMenuScript.YesButton", [menu] { menu->YesButton(); });
    sc::Button& stay = ui::button(e, m.exitDialogue, "NoButton", at(280, 180, 180, 70), colour::primary, "NO");
    stay.addListener("MainMenuScript.NoButton", [menu] { menu->NoButton(); });
    // The first focus goes to the answer that keeps the player in the game. The unlock dialogue
    // does the same with the answer that spends nothing.
    m.exitDialogue->get<sc::Modal>()->focusFirst = &stay.object();

    m.rateUsPanel = &dialogueBox(e, m.mainMenu, "RateUsPanel", 560, 300, "Enjoying Stunt Car? Rate us on the store!");
    m.rateUsPanel->add<ShowHideRectangleAds>();
    // Once answered with a rating the prompt never stays up, whoever shows it.
    m.rateUsPanel->add<OnEnableDisableDialogues>().prefVariable = std::string(keys::rateUs);
    const std::string url = m.settings.rateUsUrl;
    ui::button(e, m.rateUsPanel, "RateButton", at(60, 200, 200, 70), colour::primary, "RATE")
        .addListener("MainMenuScript.RateUsButton(store page)", [menu, url] { menu->RateUsButton(url); });
    // A local copy of the pointer, so that the listener captures the panel itself and not the
    // builder's struct.
    sc::Object* rate = m.rateUsPanel;
    ui::button(e, m.rateUsPanel, "LaterButton", at(300, 200, 200, 70), colour::neutral, "LATER")
        .addListener("click sound + hide RateUsPanel", [&e, rate] {
            click(e);
            rate->setActive(false);
        });
}

// Builds the shop: title, coins, name, arrows, spec bars, price and buy controls, then hands the
// parts to CarSelectionScript. It uses the models' specs and the ring from buildWorld. The panel
// is nearly transparent so that the car on the stand shows through.
void buildCarSelection(Menu& m) {
    sc::Engine& e = m.e;
    m.carSelection = &ui::panel(e, m.canvas, "CarSelectionPanel", at(0, 0, kW, kH), {0, 0, 0, 0.1f}, false);
    m.carScript = &m.carSelection->add<CarSelectionScript>();
    CarSelectionScript* shop = m.carScript;

    ui::text(e, m.carSelection, "Title", at(390, 20, 500, 70), "SELECT YOUR CAR", 40);
    ui::button(e, m.carSelection, "BackButton", at(30, 20, 150, 60), colour::neutral, "BACK")
        .addListener("CarSelectionScript.Back", [shop] { shop->Back(); });
    sc::Object& coinBox = ui::panel(e, m.carSelection, "Coins", at(1000, 20, 250, 60), colour::dialogue);
    ui::image(e, &coinBox, "CoinIcon", at(5, 5, 50, 50), colour::gold, "coin");
    sc::Text& earning = ui::text(e, &coinBox, "Earning", at(60, 0, 185, 60), "0$", 30, sc::TextAlign::Left);

    // Starts with the first car's name. The check for an empty roster keeps cars[0] from being
    // read when there is none; the price below is guarded in the same way.
    sc::Text& name = ui::text(e, m.carSelection, "CarName", at(390, 100, 500, 60),
                              m.roster.cars.empty() ? "" : m.roster.cars[0].name, 36);
    // The label gets its own copy of the names, in roster order, so it does not depend on the
    // roster after the build.
    auto& nameLabel = name.object().add<CarNameLabel>();
    for (const CarSpec& c : m.roster.cars) nameLabel.names.push_back(c.name);
    nameLabel.label = &name;

    sc::Button& left = ui::button(e, m.carSelection, "LeftArrow", at(40, 280, 110, 110), colour::secondary, "<", 60);
    left.addListener("CarSelectionScript.LeftButtonFun", [shop] { shop->LeftButtonFun(); });
    sc::Button& right =
        ui::button(e, m.carSelection, "RightArrow", at(1130, 280, 110, 110), colour::secondary, ">", 60);
    right.addListener("CarSelectionScript.RightButtonFun", [shop] { shop->RightButtonFun(); });
    sc::Image& lock = ui::image(e, m.carSelection, "LockedImage", at(590, 280, 100, 100), sc::Color::white(), "lock");

    sc::Object& specs = ui::panel(e, m.carSelection, "Specs", at(40, 430, 460, 260), colour::dialogue);
    // The order is fixed by `rows` and `labels` and relied on further down, where bars[0] to
    // bars[3] are handed out as acceleration, speed, handling and brake. Reorder all of them
    // together.
    sc::Slider* bars[4];
    const char* rows[4] = {"Acceleration", "Speed", "Handling", "Brake"};
    const char* labels[4] = {"ACCELERATION", "SPEED", "HANDLING", "BRAKE"};
    for (int i = 0; i < 4; ++i) {
        // Rows are 50 high and 60 apart: the fourth starts at 20 + 3 * 60 = 200 and ends at 250,
        // just inside the panel's 260.
        sc::Object& row = ui::group(e, &specs, rows[i], at(20, 20 + i * 60.0f, 420, 50));
        ui::text(e, &row, "Label", at(0, 0, 180, 50), labels[i], 22, sc::TextAlign::Left);
        bars[i] = &ui::slider(e, &row, "Bar", at(192, 12, 228, 26), 0, 100, true);
    }

    sc::Object& price = ui::panel(e, m.carSelection, "Price", at(860, 430, 380, 70), colour::dialogue);
    ui::image(e, &price, "CoinIcon", at(10, 10, 50, 50), colour::gold, "coin");
    const int firstPrice = m.roster.cars.empty() ? 0 : m.roster.cars[0].price;
    sc::Text& cash = ui::text(e, &price, "Cash", at(70, 0, 300, 70), std::to_string(firstPrice) + "$", 34,
                              sc::TextAlign::Left, colour::gold);

    // Groups BUY and WATCH VIDEO so that the script can show or hide both through one object.
    sc::Object& buy = ui::group(e, m.carSelection, "BuyControls", at(860, 510, 380, 170));
    sc::Button& buyButton = ui::button(e, &buy, "BuyButton", at(0, 0, 380, 75), colour::primary, "BUY");
    sc::Button& watch =
        ui::button(e, &buy, "WatchAdButton", at(0, 90, 380, 75), colour::secondary, "WATCH VIDEO 0/3", 26);
    watch.addListener("click sound + AdManager.ShowRewardedAd", [&e] {
        click(e);
        ads::showRewardedAd();
    });
    auto& progress = watch.object().add<CarAdsProgressLabel>();
    // Relies on the button naming its text child "Label"; the result of the search is used
    // directly, so the name has to match.
    progress.label = watch.object().find("Label")->get<sc::Text>();

    // Takes the place of the WATCH VIDEO button, which sits at 510 + 90 = 600 on the screen with
    // the same x and width. The two overlap if both are on, which is why the script is handed the
    // buy group as well as this button.
    sc::Button& next = ui::button(e, m.carSelection, "NextButton", at(860, 600, 380, 80), colour::primary, "NEXT", 36);
    next.addListener("CarSelectionScript.Next", [shop] { shop->Next(); });

    // Cars and prices are read by the same index, so both are filled in roster order and must stay
    // the same length.
    for (carspecifications* s : m.carSpecs) shop->Cars.push_back(s);
    for (const CarSpec& c : m.roster.cars) shop->prices.push_back(c.price);
    shop->timeToLoad = m.settings.carSelectionTimeToLoad;
    // This is the whole price box with its icon; the number inside it goes to the script
    // separately as Cash.
    shop->price = &price;
    shop->lockedImage = &lock.object();
    shop->buyButton = &buy;
    shop->nextbutton = &next;
    shop->leftArrow = &left.object();
    shop->rightArrow = &right.object();
    shop->car_particles = m.standParticles;
    shop->carsAcceleration = bars[0];
    shop->carsSpeed = bars[1];
    shop->carsHandling = bars[2];
    shop->carsBrake = bars[3];
    shop->Earning = &earning;
    shop->Cash = &cash;

    // The two dialogues are added after the rest of the shop so that they draw on top of it.
    m.unlockPanel = &dialogueBox(e, m.carSelection, "UnlockPanel", 520, 280, "Buy this car?");
    m.unlockPanel->add<ShowHideRectangleAds>();
    ui::button(e, m.unlockPanel, "YesButton", at(60, 180, 180, 70), colour::primary, "YES")
        .addListener("CarSelectionScript.Yes", [shop] { shop->Yes(); });
    sc::Button& keep = ui::button(e, m.unlockPanel, "NoButton", at(280, 180, 180, 70), colour::neutral, "NO");
    keep.addListener("CarSelectionScript.NO", [shop] { shop->NO(); });
    m.unlockPanel->get<sc::Modal>()->focusFirst = &keep.object();
    m.insufficientCash =
        &dialogueBox(e, m.carSelection, "InsufficientCashPanel", 520, 280, "Not enough coins! Win levels to earn more.");
    m.insufficientCash->add<ShowHideRectangleAds>();
    ui::button(e, m.insufficientCash, "OkButton", at(170, 180, 180, 70), colour::primary, "OK")
        .addListener("CarSelectionScript.OK", [shop] { shop->OK(); });
    // Added this late because the listener needs the unlock dialogue, which did not exist when the
    // button was made. The purchase itself waits for the dialogue's YES.
    buyButton.addListener("click sound + show UnlockPanel", [&e, dialogue = m.unlockPanel] {
        click(e);
        dialogue->setActive(true);
    });
    shop->unlockPanel = m.unlockPanel;
    shop->insufficientCashPanel = m.insufficientCash;
}

// Builds the mode row and the scrolling level row, and fills the button lists that LevelSelection
// and LevelBestsDisplay work on. It comes after buildCarSelection because its previousPanel is
// that screen.
void buildLevelSelection(Menu& m) {
    sc::Engine& e = m.e;
    m.levelSelection = &ui::panel(e, m.canvas, "LevelSelectionPanel", at(0, 0, kW, kH), colour::panel, false);
    m.levelScript = &m.levelSelection->add<LevelSelection>();
    LevelSelection* levels = m.levelScript;

    ui::text(e, m.levelSelection, "Title", at(390, 20, 500, 70), "SELECT LEVEL", 40);
    ui::button(e, m.levelSelection, "BackButton", at(30, 20, 150, 60), colour::neutral, "BACK")
        .addListener("LevelSelection.BackButton", [levels] { levels->BackButton(); });

    sc::Object& modes = ui::group(e, m.levelSelection, "Modes", at(90, 110, 1100, 120));
    // Modes count from 1 while the list counts from 0: mode i is at modes[i - 1]. With a step of
    // 220 the fifth button spans 890 to 1090 of the group's 1100.
    for (int i = 1; i <= kModeCount; ++i) {
        sc::Button& b = ui::button(e, &modes, "Mode" + std::to_string(i), at((i - 1) * 220.0f + 10, 0, 200, 120),
                                   colour::secondary);
        // The frame stands out 6 units on every side of the 200 by 120 button, hence 212 by 132.
        // Only mode 1 starts out marked.
        sc::Image& mark = ui::image(e, &b.object(), "Selected", at(-6, -6, 212, 132), colour::gold, "selection_frame");
        if (i != 1) mark.object().setActive(false);
        // Added second, after the frame, which gives the lock the same child position as on the
        // level buttons below. Keep this order when adding children.
        ui::image(e, &b.object(), "Lock", at(0, 0, 200, 120), {0, 0, 0, 0.65f}, "lock");
        ui::text(e, &b.object(), "Label", at(0, 0, 200, 120), "MODE " + std::to_string(i), 32);
        b.addListener("LevelSelection.ModeSelection(" + std::to_string(i) + ")",
                      [levels, i] { levels->ModeSelection(i); });
        levels->modes.push_back(&b);
    }

    auto& bests = m.levelSelection->add<LevelBestsDisplay>();
    sc::Object& scrollObj = ui::group(e, m.levelSelection, "LevelScroll", at(90, 260, 1100, 320));
    auto& scroll = scrollObj.add<sc::ScrollView>();
    scroll.horizontal = true;
    scroll.vertical = false;
    scroll.horizontalPosition = 0;
    sc::Object& viewport = ui::group(e, &scrollObj, "Viewport", at(0, 0, 1100, 320));
    // As wide as the whole row: 20 + 15 * 170 = 2570 against a viewport of 1100, so 1470 units can
    // be scrolled.
    sc::Object& content = ui::group(e, &viewport, "Content", at(0, 0, 20 + kLevelButtons * 170.0f, 320));
    scroll.content = &content;
    for (int n = 1; n <= kLevelButtons; ++n) {
        sc::Button& b = ui::button(e, &content, "Level" + std::to_string(n), at(20 + (n - 1) * 170.0f, 85, 150, 150),
                                   sc::Color::white());
        ui::text(e, &b.object(), "Number", at(0, 0, 150, 150), std::to_string(n), 52, sc::TextAlign::Center,
                 sc::Color::black());
        ui::image(e, &b.object(), "Lock", at(0, 0, 150, 150), {0, 0, 0, 0.7f}, "lock");
        // Passes the number printed on the button, counted from 1, whereas the lists below hold
        // level n at index n - 1.
        b.addListener("LevelSelection.LoadLevel(" + std::to_string(n) + ")", [levels, n] { levels->LoadLevel(n); });
        levels->levelButton.push_back(&b);
        // The display gets the same button along with its two texts. The three lists grow together
        // in this loop, so one index refers to one level in all of them.
        bests.levelButton.push_back(&b);
        // Under the button, so the lock (child 1) stays where the screen expects it.
        bests.bestTexts.push_back(&ui::text(e, &content, "Best" + std::to_string(n),
                                            at(20 + (n - 1) * 170.0f, 240, 150, 30), "", 16));
        bests.medalTexts.push_back(&ui::text(e, &content, "Medal" + std::to_string(n),
                                             at(20 + (n - 1) * 170.0f, 270, 150, 30), "", 20));
    }
    // Copies the list, so it has to come after the loop that fills levels->modes; a mode button
    // added later would be missing here.
    bests.modes = levels->modes;

    sc::Object& tip =
        ui::panel(e, m.levelSelection, "TipDialogue", ui::centred(kW, kH, 600, 300), colour::dialogue, false);
    tip.add<sc::Modal>();
    ui::text(e, &tip, "Message", at(20, 25, 560, 140), "Tip: win five levels of a mode to open the next mode.", 30);
    sc::Object* tipObj = &tip;
    ui::button(e, &tip, "OkButton", at(210, 200, 180, 70), colour::primary, "OK")
        .addListener("LevelSelection.OkButtonClick + hide TipDialogue", [levels, tipObj] {
            levels->OkButtonClick();
            tipObj->setActive(false);
        });
    // Nothing in this function opens the tip. The handler is given the dialogue and, from the
    // settings, the count that governs it.
    auto& counted = m.levelSelection->add<OnEnableDisableEventHandler>();
    counted.counter = m.settings.levelTipEvery;
    counted.dialogue = &tip;

    levels->scroll = &scroll;
    // Loading panel and bar are still missing at this point; the script gets them in the final
    // wiring.
    levels->previousPanel = m.carSelection;
    levels->timeToLoad = m.settings.levelSelectionTimeToLoad;
}

// A plain screen of mode buttons, without the locks and marks of the level screen's mode row. It
// points at the level and car selection panels, so both must have been built.
void buildModePicker(Menu& m) {
    sc::Engine& e = m.e;
    m.modePicker = &ui::panel(e, m.canvas, "ModeSelectionPanel", at(0, 0, kW, kH), colour::panel, false);
    auto& picker = m.modePicker->add<ModeSelectionScript>();
    ModeSelectionScript* p = &picker;
    ui::text(e, m.modePicker, "Title", at(390, 20, 500, 70), "SELECT MODE", 40);
    ui::button(e, m.modePicker, "BackButton", at(30, 20, 150, 60), colour::neutral, "BACK")
        .addListener("ModeSelectionScript.BackButton", [p] { p->BackButton(); });
    sc::Object& modes = ui::group(e, m.modePicker, "Modes", at(90, 300, 1100, 120));
    for (int i = 1; i <= kModeCount; ++i)
        ui::button(e, &modes, "Mode" + std::to_string(i), at((i - 1) * 220.0f + 10, 0, 200, 120), colour::secondary,
                   "MODE " + std::to_string(i), 32)
            .addListener("ModeSelectionScript.SelectTheMode(" + std::to_string(i) + ")",
                         [p, i] { p->SelectTheMode(i); });
    // The menu has one level selection panel; it serves both groups of modes.
    picker.LevelSelection = {m.levelSelection, m.levelSelection};
    // The same previous screen as the level selection has.
    picker.previouspanel = m.carSelection;
}

// One loading screen for the whole menu, handed to the menu, car and level scripts alike. Its
// background is opaque, and it is built after the other screens so that it covers them.
void buildLoading(Menu& m) {
    sc::Engine& e = m.e;
    m.loading = &ui::panel(e, m.canvas, "LoadingPanel", at(0, 0, kW, kH), {0.05f, 0.06f, 0.10f, 1}, false);
    m.loading->add<ShowHideRectangleAds>();
    ui::text(e, m.loading, "Title", at(340, 280, 600, 80), "LOADING...", 48);
    m.loadingBar = &ui::slider(e, m.loading, "LoadingBar", at(240, 560, 800, 36), 0, 100, true);
}

}  // namespace

// Runs the build steps in the order their results are needed, then makes the links that point
// forward, to objects a step could not yet see. `settings` and `roster` need to live only until
// this returns.
void buildMainMenuScene(sc::Engine& engine, const FrontendSettings& settings, const CarRoster& roster) {
    // Listeners capture the objects and behaviours they act on (which live as long as the
    // scene), never this builder state.
    Menu menu{engine, settings, roster};
    auto* m = &menu;
    buildWorld(*m);
    // Children draw in order: later panels lie on top of earlier ones.
    m->canvas = &ui::group(engine, nullptr, "Canvas", at(0, 0, kW, kH));
    buildMainMenu(*m);
    buildCarSelection(*m);
    buildLevelSelection(*m);
    buildModePicker(*m);
    buildDailyRewardScreen(engine, *m->mainMenu, settings.dailyReward);
    buildSettingsAndDialogues(*m);
    buildLoading(*m);
    buildDeveloperPanel(engine, *m->canvas);

    // The button was made before the settings panel existed, so it is looked up again here. The
    // path has to match the button's place and name in the hierarchy, since the result is used
    // without a check.
    engine.find(menu_paths::kSettingsButton)
        ->get<sc::Button>()
        ->addListener("MainMenuScript.SettingsButton + show SettingsPanel",
                      [script = m->menuScript, panel = m->settingsPanel] {
                          script->SettingsButton();
                          panel->setActive(true);
                      });

    // From here on the screens are chained: the main menu leads to car selection, and car
    // selection to level selection. All three scripts share the one loading panel and bar.
    m->menuScript->nextPanel = m->carSelection;
    m->menuScript->loading = m->loading;
    m->menuScript->loadingbar = m->loadingBar;
    m->menuScript->timeToLoad = settings.mainMenuTimeToLoad;
    m->menuScript->exitDialogue = m->exitDialogue;
    m->menuScript->rateUsPanel = m->rateUsPanel;
    m->carScript->mainMenu = m->mainMenu;
    // Sits on the main menu panel and receives the models in roster order, so an index into bodies
    // is a car's index in the roster.
    auto& stand = m->mainMenu->add<StandShowsSelectedCar>();
    for (sc::Object* body : m->carBodies) stand.bodies.push_back(body);
    m->carScript->levelSelection = m->levelSelection;
    m->carScript->loadingPanel = m->loading;
    m->carScript->loadingBar = m->loadingBar;
    m->levelScript->loading = m->loading;
    m->levelScript->loadingbar = m->loadingBar;
}

// Reads both files and builds the scene from them. The loaded objects are temporaries that end
// with this statement, so nothing in the scene may keep a reference into them; names, prices and
// the store address are copied for this reason.
void buildMainMenuScene(sc::Engine& engine, const std::filesystem::path& contentDir) {
    buildMainMenuScene(engine, FrontendSettings::load(contentDir / "frontend.json"),
                       CarRoster::load(contentDir / "cars.json"));
}

}  // namespace game
