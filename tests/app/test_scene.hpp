#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "engine/prefs/memory_prefs.hpp"
#include "platform/audio.hpp"
#include "platform/behaviour.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "prefs/temp_dir.hpp"
#include "host/game_host.hpp"

namespace sc::test {

inline constexpr const char* kTestScene = "AutomationTest";
// 2024-06-15 15:04:05 UTC
inline const SystemTime kClockStart{std::chrono::seconds{1718463845}};

// What the test scene's controls did.
struct SceneProbe {
    int plays = 0;
    int backKeys = 0;
};

// Counts the frames on which the back key went down.
class BackKeyWatcher : public Behaviour {
public:
    explicit BackKeyWatcher(SceneProbe& probe) : probe_(probe) {}
    void onFrame() override {
        if (engine().input().keyDown(key::Escape)) ++probe_.backKeys;
    }

private:
    SceneProbe& probe_;
};

// A small menu to drive while the game's own scenes are placeholders:
//   Canvas                       a rect, the whole screen (a root: never a panel)
//     Menu        panel, image
//       Play      button "Test.Play" (counts, vibrates, logs, plays "click"), text "Play"
//       Link      button "Test.OpenStore" (opens an address, shows a toast, keeps the screen on)
//       Locked    button, not interactable
//       Off       button, component disabled
//       Volume    slider 0..1 at 0.25
//       Title     text "Stunt | Car"
//       Footer    image (a UI object inside a panel is not a panel)
//     Hidden      panel, inactive
//       Secret    button
//     Blocked     panel, a group that takes no touches
//       Behind    button
//   World
//     Car         at (1, 2, 3), turned 90 degrees about Y
inline void buildTestScene(Engine& e, SceneProbe& probe) {
    // Each element gets a row of its own, so none lies over another.
    float nextRow = 0;
    auto uiObject = [&e, &nextRow](const std::string& name, Object* parent) -> Object& {
        Object& o = e.create(name, parent);
        o.rect = UiRect{0, nextRow, 200, 20};
        nextRow += 20;
        return o;
    };
    Object& canvas = e.create("Canvas");
    canvas.rect = UiRect{0, 0, 1280, 720};
    canvas.add<BackKeyWatcher>(probe);

    Object& menu = uiObject("Menu", &canvas);
    menu.add<Image>().color = Color{0.1f, 0.2f, 0.3f, 1};

    Object& play = uiObject("Play", &menu);
    AudioSource& source = play.add<AudioSource>();
    play.add<Button>().addListener("Test.Play", [&e, &probe, &source] {
        ++probe.plays;
        e.device().vibrate();
        e.log().info("play pressed");
        source.playOneShot(makeClip("click", 0.2f));
    });
    play.add<Text>().text = "Play";

    Object& link = uiObject("Link", &menu);
    link.add<Button>().addListener("Test.OpenStore", [&e] {
        e.device().openUrl("https://example.com/store");
        e.toast().showLong("Thanks for rating", e.time().unscaledTime());
        e.device().setSleepTimeout(Device::kSleepNever);
    });

    Object& locked = uiObject("Locked", &menu);
    Button& lockedButton = locked.add<Button>();
    lockedButton.interactable = false;
    lockedButton.addListener("Test.Locked", [&probe] { ++probe.plays; });

    Object& off = uiObject("Off", &menu);
    off.add<Button>().addListener("Test.Off", [&probe] { ++probe.plays; });
    off.get<Button>()->setEnabled(false);

    Object& volume = uiObject("Volume", &menu);
    volume.add<Slider>().setValue(0.25f);

    uiObject("Title", &menu).add<Text>().text = "Stunt | Car";
    uiObject("Footer", &menu).add<Image>();

    Object& hidden = uiObject("Hidden", &canvas);
    uiObject("Secret", &hidden).add<Button>().addListener("Test.Secret", [&probe] { ++probe.plays; });
    hidden.setActive(false);

    Object& blocked = uiObject("Blocked", &canvas);
    blocked.add<Group>().interactable = false;
    uiObject("Behind", &blocked).add<Button>().addListener("Test.Behind", [&probe] { ++probe.plays; });

    Object& world = e.create("World");
    Object& car = e.create("Car", &world);
    car.setPosition(Vec3{1, 2, 3});
    car.setEulerAngles(Vec3{0, 90, 0});
}

// The game on an in-memory store and a fake clock, started on the test scene.
struct TestGame {
    TempDir dir;
    MemoryPrefs prefs;
    SceneProbe probe;
    std::unique_ptr<game::GameHost> host;

    explicit TestGame(float frameTime = 1.0f / 60.0f, bool fakeClock = true) {
        game::GameOptions options;
        options.dataDir = dir / "data";
        options.seed = 7;
        options.culture = "en-US";
        options.frameTime = frameTime;
        options.startScene = kTestScene;
        if (fakeClock) options.fakeClockStart = kClockStart;
        options.prefsOverride = &prefs;
        host = std::make_unique<game::GameHost>(std::move(options));
        host->engine().scenes().add(kTestScene, [this](Engine& e) { buildTestScene(e, probe); });
        host->start();
    }
    Engine& engine() { return host->engine(); }
};

}  // namespace sc::test
