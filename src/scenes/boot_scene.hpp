#pragma once
#include "ads/ad_settings.hpp"

namespace sc {
class Engine;
}

namespace game {

// Object paths of the boot scene, for the scene map and the automation interface.
namespace boot_paths {
inline constexpr const char* kAdManager = "AdManager";
inline constexpr const char* kCanvas = "ConsentCanvas";
inline constexpr const char* kConsentDialog = "ConsentCanvas/ConsentDialog";
inline constexpr const char* kAcceptButton = "ConsentCanvas/ConsentDialog/AcceptButton";
inline constexpr const char* kDeclineButton = "ConsentCanvas/ConsentDialog/DeclineButton";
inline constexpr const char* kPrivacyPolicyButton = "ConsentCanvas/ConsentDialog/PrivacyPolicyButton";
}  // namespace boot_paths

// Builds the boot scene (build index 0): the advertising manager with the per-build
// settings, which survives every later load, and its consent dialog (hidden until the
// manager asks) with accept, decline and privacy-policy buttons. Answering loads build
// index 1. The engine must already provide the advertising SDK (installAdSim).
void buildBootScene(sc::Engine& engine, const AdSettings& settings);

}  // namespace game
