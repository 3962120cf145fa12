#include "scenes/main_menu_scene.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_hooks.hpp"
#include "core/ghost_setting.hpp"
#include "core/screen_library.hpp"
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

constexpr int kLevelButtons = 15;
constexpr float kLevelStep = 170;
constexpr int kModeCount = 5;

// The parts of the scene the behaviours are wired to, filled as the builder goes.
struct Menu {
    Menu(sc::Engine& engine, const FrontendSettings& s, const CarRoster& r) : e(engine), settings(s), roster(r) {}
    sc::Engine& e;
    const FrontendSettings& settings;
    const CarRoster& roster;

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
    std::vector<sc::Object*> carBodies;
    std::vector<carspecifications*> carSpecs;

    MainMenuScript* menuScript = nullptr;
    CarSelectionScript* carScript = nullptr;
    LevelSelection* levelScript = nullptr;
};

void click(sc::Engine& e) { sounds::click(e.log()); }

void buildWorld(Menu& m) {
    sc::Engine& e = m.e;
    sc::Object& cam = e.create("Main Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 2.2f, -7});
    cam.lookAt({0, 0.8f, 0});
    cam.add<sc::Camera>();
    cam.add<sc::AudioListener>();

    createAudioScript(e);
    createMusic(e, "MenuMusic", "music/menu", 95);

    sc::Object& stand = e.create("CarStand");
    sc::Object& platform = e.create("Platform", &stand);
    platform.visual = sc::Visual{sc::Shape::Cylinder, {6, 0.3f, 6}, {0.25f, 0.25f, 0.30f, 1}};
    m.standParticles = &e.create("StandParticles", &stand);
    m.standParticles->setLocalPosition({0, 0.2f, 0});
    m.standParticles->visual = sc::Visual{sc::Shape::Torus, {6.4f, 0.1f, 6.4f}, ui::colour::gold};

    sc::Object& cars = e.create("Cars", &stand);
    cars.add<StandTurner>();
    sc::Object& rosterRoot = e.create("Roster");
    for (size_t i = 0; i < m.roster.cars.size(); ++i) {
        const CarSpec& car = m.roster.cars[i];
        sc::Vec3 size{1.8f, 1.0f, 4.0f};
        float wheel = 0.38f;
        if (car.tuning.contains("size") && car.tuning["size"].is_array() && car.tuning["size"].size() == 3)
            size = {car.tuning["size"][0].get<float>(), car.tuning["size"][1].get<float>(),
                    car.tuning["size"][2].get<float>()};
        if (car.tuning.contains("wheelRadius") && car.tuning["wheelRadius"].is_number())
            wheel = car.tuning["wheelRadius"].get<float>();

        // The stand's car is the one driven in the levels: the same shapes and colours.
        sc::Object& model = e.create("Car" + std::to_string(i) + "_" + car.name, &cars);
        model.setLocalPosition({0, 0.15f + wheel + size.y * 0.3f, 0});
        model.setLocalEulerAngles({0, 35, 0});
        sc::Object& body = model;
        buildCarModel(e, model, size, car.color, i);
        const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        for (int w = 0; w < 4; ++w) {
            sc::Object& wh = e.create(wheelNames[w], &body);
            wh.setLocalPosition({(w % 2 ? 0.5f : -0.5f) * size.x, -size.y * 0.3f, (w < 2 ? 0.32f : -0.32f) * size.z});
            wh.setLocalEulerAngles({0, 0, 90});
            wh.visual =
                sc::Visual{sc::Shape::Cylinder, {wheel * 2, 0.3f, wheel * 2}, {0.08f, 0.08f, 0.08f, 1}, sc::Look::Wheel};
        }
        if (i != 0) body.setActive(false);
        m.carBodies.push_back(&body);

        auto& entry = e.create(car.name, &rosterRoot).add<carspecifications>();
        entry.carAcceleration = car.acceleration;
        entry.carSpeed = car.speed;
        entry.carHandling = car.handling;
        entry.carsbrake = car.brake;
        entry.carsbody = &body;
        m.carSpecs.push_back(&entry);
    }
}

sc::Button& buttonOf(sc::Object& screen, std::string_view path) { return wired<sc::Button>(screen, path); }

void buildMainMenu(Menu& m) {
    sc::Engine& e = m.e;
    // The canvas and the menu's own buttons (data/screens/main_menu.json).
    m.canvas = &screens(e).build(e, "main_menu", nullptr);
    m.mainMenu = &wired(*m.canvas, "MainMenuPanel");
    m.menuScript = &m.mainMenu->add<MainMenuScript>();
    MainMenuScript* menu = m.menuScript;

    m.mainMenu->add<MedalTotalsDisplay>().text = &wired<sc::Text>(*m.mainMenu, "MedalTotals");
    buttonOf(*m.mainMenu, "PlayButton").addListener("MainMenuScript.PlayButton", [menu] { menu->PlayButton(); });
    // SettingsButton's listener is added once the settings panel exists.
    const std::string url = m.settings.rateUsUrl;
    sc::Button& rate = buttonOf(*m.mainMenu, "RateButton");
    rate.addListener("MainMenuScript.RateUsButton(store page)", [menu, url] { menu->RateUsButton(url); });
    // Rated once is enough: the button stays pressed out from then on.
    rate.object().add<OnEnableDisableButton>().prefVariable = std::string(keys::rateUs);
    buttonOf(*m.mainMenu, "PrivacyButton")
        .addListener("MainMenuScript.OpenPrivacyPolicy", [menu] { menu->OpenPrivacyPolicy(); });
    sc::Button& home = buttonOf(*m.mainMenu, "HomeButton");
    home.addListener("load scene Home", [&e] {
        click(e);
        e.scenes().load("Home");
    });
    if (!m.settings.homeSceneButton) home.object().setActive(false);
    buttonOf(*m.mainMenu, "ExitButton").addListener("MainMenuScript.Exitbtn", [menu] { menu->Exitbtn(); });
    // The player's own levels, made in the editor.
    buttonOf(*m.mainMenu, "MyLevelsButton").addListener("load scene MyLevels", [&e] {
        click(e);
        e.scenes().load("MyLevels");
    });
}

// A settings switch: its ON / OFF marks follow the saved key; a press runs `press`.
SwitchMark& settingsSwitch(sc::Object& panel, const char* name, std::string_view key, std::function<void()> press,
                           const char* description) {
    sc::Button& b = buttonOf(panel, name);
    auto& mark = b.object().add<SwitchMark>();
    mark.prefKey = std::string(key);
    mark.onMark = &wired(b.object(), "On");
    mark.offMark = &wired(b.object(), "Off");
    b.addListener(description, std::move(press));
    return mark;
}

void buildSettingsAndDialogues(Menu& m) {
    sc::Engine& e = m.e;
    MainMenuScript* menu = m.menuScript;
    ScreenLibrary& library = screens(e);

    // Three switches and OPTIONS beside CLOSE (data/screens/settings.json).
    m.settingsPanel = &library.build(e, "settings", m.mainMenu);
    m.settingsPanel->add<ShowHideRectangleAds>();
    settingsSwitch(
        *m.settingsPanel, "SoundButton", keys::sound, [menu] { menu->SoundButton(); }, "MainMenuScript.SoundButton");
    settingsSwitch(
        *m.settingsPanel, "VibrationButton", keys::vibration, [menu] { menu->VibrateButton(); },
        "MainMenuScript.VibrateButton");
    // Saved the other way round from the two above: 1 (or nothing saved) shows the ghost.
    settingsSwitch(
        *m.settingsPanel, "GhostCarButton", keys::ghostCar, [&e] { toggleGhostCar(e.prefs()); },
        "toggle GhostCar (the best run's ghost car shown or hidden)")
        .isOn = [](sc::Prefs& prefs) { return ghostCarShown(prefs); };
    sc::Object& options = buildOptionsScreen(e, *m.mainMenu);
    buttonOf(*m.settingsPanel, "OptionsButton").addListener("click sound + show OptionsPanel", [&e, &options] {
        click(e);
        options.setActive(true);
    });
    buttonOf(*m.settingsPanel, "CloseButton")
        .addListener("MainMenuScript.SettingsCloseButton + hide SettingsPanel", [menu, panel = m.settingsPanel] {
            menu->SettingsCloseButton();
            panel->setActive(false);
        });

    // The quit question and the rating prompt (data/screens/menu_dialogues.json).
    library.buildAll(e, "menu_dialogues", m.mainMenu);
    m.exitDialogue = &wired(*m.mainMenu, "ExitDialogue");
    m.exitDialogue->add<ShowHideRectangleAds>();
    buttonOf(*m.exitDialogue, "YesButton").addListener("MainMenuScript.YesButton", [menu] { menu->YesButton(); });
    buttonOf(*m.exitDialogue, "NoButton").addListener("MainMenuScript.NoButton", [menu] { menu->NoButton(); });

    m.rateUsPanel = &wired(*m.mainMenu, "RateUsPanel");
    m.rateUsPanel->add<ShowHideRectangleAds>();
    // Once answered with a rating the prompt never stays up, whoever shows it.
    m.rateUsPanel->add<OnEnableDisableDialogues>().prefVariable = std::string(keys::rateUs);
    const std::string url = m.settings.rateUsUrl;
    buttonOf(*m.rateUsPanel, "RateButton")
        .addListener("MainMenuScript.RateUsButton(store page)", [menu, url] { menu->RateUsButton(url); });
    sc::Object* rate = m.rateUsPanel;
    buttonOf(*m.rateUsPanel, "LaterButton").addListener("click sound + hide RateUsPanel", [&e, rate] {
        click(e);
        rate->setActive(false);
    });
}

void buildCarSelection(Menu& m) {
    sc::Engine& e = m.e;
    // The car shop (data/screens/shop.json), with its buy and not-enough-coins dialogues.
    m.carSelection = &screens(e).build(e, "shop", m.canvas);
    m.carScript = &m.carSelection->add<CarSelectionScript>();
    CarSelectionScript* shop = m.carScript;
    sc::Object& panel = *m.carSelection;

    buttonOf(panel, "BackButton").addListener("CarSelectionScript.Back", [shop] { shop->Back(); });
    sc::Text& name = wired<sc::Text>(panel, "CarName");
    name.text = m.roster.cars.empty() ? "" : m.roster.cars[0].name;
    auto& nameLabel = name.object().add<CarNameLabel>();
    for (const CarSpec& c : m.roster.cars) nameLabel.names.push_back(c.name);
    nameLabel.label = &name;

    sc::Button& left = buttonOf(panel, "LeftArrow");
    left.addListener("CarSelectionScript.LeftButtonFun", [shop] { shop->LeftButtonFun(); });
    sc::Button& right = buttonOf(panel, "RightArrow");
    right.addListener("CarSelectionScript.RightButtonFun", [shop] { shop->RightButtonFun(); });

    sc::Object& price = wired(panel, "Price");
    const int firstPrice = m.roster.cars.empty() ? 0 : m.roster.cars[0].price;
    sc::Text& cash = wired<sc::Text>(price, "Cash");
    cash.text = std::to_string(firstPrice) + "$";

    sc::Object& buy = wired(panel, "BuyControls");
    sc::Button& watch = buttonOf(buy, "WatchAdButton");
    watch.addListener("click sound + AdManager.ShowRewardedAd", [&e] {
        click(e);
        ads::showRewardedAd();
    });
    watch.object().add<CarAdsProgressLabel>().label = &wired<sc::Text>(watch.object(), "Label");

    sc::Button& next = buttonOf(panel, "NextButton");
    next.addListener("CarSelectionScript.Next", [shop] { shop->Next(); });

    for (carspecifications* s : m.carSpecs) shop->Cars.push_back(s);
    for (const CarSpec& c : m.roster.cars) shop->prices.push_back(c.price);
    shop->timeToLoad = m.settings.carSelectionTimeToLoad;
    shop->price = &price;
    shop->lockedImage = &wired(panel, "LockedImage");
    shop->buyButton = &buy;
    shop->nextbutton = &next;
    shop->leftArrow = &left.object();
    shop->rightArrow = &right.object();
    shop->car_particles = m.standParticles;
    shop->carsAcceleration = &wired<sc::Slider>(panel, "Specs/Acceleration/Bar");
    shop->carsSpeed = &wired<sc::Slider>(panel, "Specs/Speed/Bar");
    shop->carsHandling = &wired<sc::Slider>(panel, "Specs/Handling/Bar");
    shop->carsBrake = &wired<sc::Slider>(panel, "Specs/Brake/Bar");
    shop->Earning = &wired<sc::Text>(panel, "Coins/Earning");
    shop->Cash = &cash;

    m.unlockPanel = &wired(panel, "UnlockPanel");
    m.unlockPanel->add<ShowHideRectangleAds>();
    buttonOf(*m.unlockPanel, "YesButton").addListener("CarSelectionScript.Yes", [shop] { shop->Yes(); });
    buttonOf(*m.unlockPanel, "NoButton").addListener("CarSelectionScript.NO", [shop] { shop->NO(); });
    m.insufficientCash = &wired(panel, "InsufficientCashPanel");
    m.insufficientCash->add<ShowHideRectangleAds>();
    buttonOf(*m.insufficientCash, "OkButton").addListener("CarSelectionScript.OK", [shop] { shop->OK(); });
    buttonOf(buy, "BuyButton").addListener("click sound + show UnlockPanel", [&e, dialogue = m.unlockPanel] {
        click(e);
        dialogue->setActive(true);
    });
    shop->unlockPanel = m.unlockPanel;
    shop->insufficientCashPanel = m.insufficientCash;
}

// The level selection and the mode picker (data/screens/level_selection.json).
void buildLevelSelection(Menu& m) {
    sc::Engine& e = m.e;
    ScreenLibrary& library = screens(e);
    library.buildAll(e, "level_selection", m.canvas);
    m.levelSelection = &wired(*m.canvas, "LevelSelectionPanel");
    m.levelScript = &m.levelSelection->add<LevelSelection>();
    LevelSelection* levels = m.levelScript;

    buttonOf(*m.levelSelection, "BackButton").addListener("LevelSelection.BackButton", [levels] { levels->BackButton(); });
    for (int i = 1; i <= kModeCount; ++i) {
        sc::Button& b = buttonOf(*m.levelSelection, "Modes/Mode" + std::to_string(i));
        b.addListener("LevelSelection.ModeSelection(" + std::to_string(i) + ")", [levels, i] { levels->ModeSelection(i); });
        levels->modes.push_back(&b);
    }

    // A row of level cards, each the file's card moved one step right of the last; its best
    // and medal lines are under the card, not in it, so the lock stays the card's child 1.
    auto& bests = m.levelSelection->add<LevelBestsDisplay>();
    sc::ScrollView& scroll = wired<sc::ScrollView>(*m.levelSelection, "LevelScroll");
    sc::Object& content = wired(*m.levelSelection, "LevelScroll/Viewport/Content");
    for (int n = 1; n <= kLevelButtons; ++n) {
        const std::string number = std::to_string(n);
        const float step = (n - 1) * kLevelStep;
        auto place = [&](const char* templateName, const std::string& name) -> sc::Object& {
            sc::Object& o = library.buildTemplate(e, "level_selection", templateName, &content, {}, name);
            o.rect->x += step;
            return o;
        };
        sc::Object& card = place("LevelButton", "Level" + number);
        wired<sc::Text>(card, "Number").text = number;
        sc::Button& b = wired<sc::Button>(card);
        b.addListener("LevelSelection.LoadLevel(" + number + ")", [levels, n] { levels->LoadLevel(n); });
        levels->levelButton.push_back(&b);
        bests.levelButton.push_back(&b);
        bests.bestTexts.push_back(&wired<sc::Text>(place("Best", "Best" + number)));
        bests.medalTexts.push_back(&wired<sc::Text>(place("Medal", "Medal" + number)));
    }
    bests.modes = levels->modes;

    sc::Object& tip = wired(*m.levelSelection, "TipDialogue");
    sc::Object* tipObj = &tip;
    buttonOf(tip, "OkButton").addListener("LevelSelection.OkButtonClick + hide TipDialogue", [levels, tipObj] {
        levels->OkButtonClick();
        tipObj->setActive(false);
    });
    auto& counted = m.levelSelection->add<OnEnableDisableEventHandler>();
    counted.counter = m.settings.levelTipEvery;
    counted.dialogue = &tip;

    levels->scroll = &scroll;
    levels->previousPanel = m.carSelection;
    levels->timeToLoad = m.settings.levelSelectionTimeToLoad;

    m.modePicker = &wired(*m.canvas, "ModeSelectionPanel");
    auto& picker = m.modePicker->add<ModeSelectionScript>();
    ModeSelectionScript* p = &picker;
    buttonOf(*m.modePicker, "BackButton").addListener("ModeSelectionScript.BackButton", [p] { p->BackButton(); });
    for (int i = 1; i <= kModeCount; ++i)
        buttonOf(*m.modePicker, "Modes/Mode" + std::to_string(i))
            .addListener("ModeSelectionScript.SelectTheMode(" + std::to_string(i) + ")", [p, i] { p->SelectTheMode(i); });
    // The menu has one level selection panel; it serves both groups of modes.
    picker.LevelSelection = {m.levelSelection, m.levelSelection};
    picker.previouspanel = m.carSelection;
}

void buildLoading(Menu& m) {
    sc::Engine& e = m.e;
    m.loading = &screens(e).build(e, "menu_loading", m.canvas);
    m.loading->add<ShowHideRectangleAds>();
    m.loadingBar = &wired<sc::Slider>(*m.loading, "LoadingBar");
}

}  // namespace

void buildMainMenuScene(sc::Engine& engine, const FrontendSettings& settings, const CarRoster& roster) {
    // Listeners capture the objects and behaviours they act on (which live as long as the
    // scene), never this builder state.
    Menu menu{engine, settings, roster};
    auto* m = &menu;
    buildWorld(*m);
    // Children draw in order: later panels lie on top of earlier ones.
    buildMainMenu(*m);
    buildCarSelection(*m);
    buildLevelSelection(*m);
    buildDailyRewardScreen(engine, *m->mainMenu, settings.dailyReward);
    buildSettingsAndDialogues(*m);
    buildLoading(*m);
    buildDeveloperPanel(engine, *m->canvas);

    engine.find(menu_paths::kSettingsButton)
        ->get<sc::Button>()
        ->addListener("MainMenuScript.SettingsButton + show SettingsPanel",
                      [script = m->menuScript, panel = m->settingsPanel] {
                          script->SettingsButton();
                          panel->setActive(true);
                      });

    m->menuScript->nextPanel = m->carSelection;
    m->menuScript->loading = m->loading;
    m->menuScript->loadingbar = m->loadingBar;
    m->menuScript->timeToLoad = settings.mainMenuTimeToLoad;
    m->menuScript->exitDialogue = m->exitDialogue;
    m->menuScript->rateUsPanel = m->rateUsPanel;
    m->carScript->mainMenu = m->mainMenu;
    auto& stand = m->mainMenu->add<StandShowsSelectedCar>();
    for (sc::Object* body : m->carBodies) stand.bodies.push_back(body);
    m->carScript->levelSelection = m->levelSelection;
    m->carScript->loadingPanel = m->loading;
    m->carScript->loadingBar = m->loadingBar;
    m->levelScript->loading = m->loading;
    m->levelScript->loadingbar = m->loadingBar;
}

void buildMainMenuScene(sc::Engine& engine, const std::filesystem::path& contentDir) {
    buildMainMenuScene(engine, FrontendSettings::load(contentDir / "frontend.json"),
                       CarRoster::load(contentDir / "cars.json"));
}

}  // namespace game
