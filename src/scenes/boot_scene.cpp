#include "scenes/boot_scene.hpp"

#include "ads/ad_manager.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

namespace {

sc::UiRect centred(float x, float y, float width, float height) {
    sc::UiRect r;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.anchorX = 0.5f;
    r.anchorY = 0.5f;
    return r;
}

sc::UiRect fill() {
    sc::UiRect r;
    r.width = 1280;
    r.height = 720;
    return r;
}

sc::Object& label(sc::Engine& e, sc::Object& parent, const char* name, std::string text, int fontSize,
                  sc::UiRect rect, sc::TextAlign align = sc::TextAlign::Center) {
    sc::Object& o = e.create(name, &parent);
    o.rect = rect;
    auto& t = o.add<sc::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.align = align;
    return o;
}

sc::Object& button(sc::Engine& e, sc::Object& parent, const char* name, const char* caption, sc::Color colour,
                   sc::UiRect rect, std::string description, std::function<void()> call) {
    sc::Object& o = e.create(name, &parent);
    o.rect = rect;
    o.add<sc::Image>().color = colour;
    o.add<sc::Button>().addListener(std::move(description), std::move(call));
    sc::UiRect inner;
    inner.width = rect.width;
    inner.height = rect.height;
    label(e, o, "Label", caption, 28, inner);
    return o;
}

}  // namespace

void buildBootScene(sc::Engine& engine, const AdSettings& settings) {
    sc::Object& managerObject = engine.create(boot_paths::kAdManager);
    auto& manager = managerObject.add<AdManager>();
    manager.applySettings(settings);
    sc::Ref<AdManager> ref(&manager);

    sc::Object& canvas = engine.create(boot_paths::kCanvas);
    canvas.rect = fill();

    // A dimmed screen that catches every touch, with the question in a window on top.
    sc::Object& dialog = engine.create("ConsentDialog", &canvas);
    dialog.rect = fill();
    dialog.add<sc::Image>().color = sc::Color{0, 0, 0, 0.65f};
    dialog.add<sc::Group>().blocksTouches = true;
    dialog.add<sc::Modal>();
    dialog.setActive(false);
    manager.consentDialog = sc::Ref<sc::Object>(&dialog);

    sc::Object& window = engine.create("Window", &dialog);
    window.rect = centred(-340, -220, 680, 440);
    window.add<sc::Image>().color = sc::Color{0.12f, 0.16f, 0.26f, 1};

    label(engine, dialog, "Title", "Your privacy matters", 40, centred(-320, -200, 640, 60));
    label(engine, dialog, "Message",
          "Adverts keep this game free. May our advertising partner use data from this device "
          "to show you adverts that suit you? If you decline, you still see adverts, only less "
          "personal ones. Our privacy policy tells how we use data.",
          24, centred(-300, -130, 600, 170));

    button(engine, dialog, "PrivacyPolicyButton", "Privacy policy", sc::Color{0.22f, 0.36f, 0.62f, 1},
           centred(-130, 50, 260, 48), "AdManager.ShowPrivacy", [ref] {
               if (AdManager* m = ref.get()) m->ShowPrivacy();
           });
    // Return alone, unread, gives the less personal answer.
    dialog.get<sc::Modal>()->focusFirst = &button(engine, dialog, "DeclineButton", "Decline", sc::Color{0.45f, 0.47f, 0.52f, 1},
           centred(-300, 120, 280, 72), "AdManager.DoNotAcceptGDPRConsenet", [ref] {
               if (AdManager* m = ref.get()) m->DoNotAcceptGDPRConsenet();
           });
    button(engine, dialog, "AcceptButton", "Accept", sc::Color{0.16f, 0.62f, 0.32f, 1},
           centred(20, 120, 280, 72), "AdManager.AcceptGDPRConsent", [ref] {
               if (AdManager* m = ref.get()) m->AcceptGDPRConsent();
           });
}

}  // namespace game
