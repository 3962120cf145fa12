#include "scenes/boot_scene.hpp"

#include "ads/ad_manager.hpp"
#include "core/screen_library.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

void buildBootScene(sc::Engine& engine, const AdSettings& settings) {
    sc::Object& managerObject = engine.create(boot_paths::kAdManager);
    auto& manager = managerObject.add<AdManager>();
    manager.applySettings(settings);
    sc::Ref<AdManager> ref(&manager);

    // The consent dialogue (data/screens/consent.json): a dimmed screen that catches every
    // touch, with the question in a window on top. Return alone, unread, gives the less
    // personal answer: the dialogue focuses Decline.
    auto call = [ref](void (AdManager::*answer)()) {
        return [ref, answer] {
            if (AdManager* m = ref.get()) (m->*answer)();
        };
    };
    screens(engine).build(engine, "consent", nullptr,
                          {{"AdManager.ShowPrivacy", call(&AdManager::ShowPrivacy)},
                           {"AdManager.DoNotAcceptGDPRConsenet", call(&AdManager::DoNotAcceptGDPRConsenet)},
                           {"AdManager.AcceptGDPRConsent", call(&AdManager::AcceptGDPRConsent)}});
    manager.consentDialog = sc::Ref<sc::Object>(engine.find(boot_paths::kConsentDialog));
}

}  // namespace game
