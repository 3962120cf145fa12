/*
 * Runs the boot scene from a first start with its consent dialog to later starts that replay the
 * saved answer. Two saved keys steer it: consentShown decides between dialog and replay, and
 * consent sets the npa extra on ad requests, "0" when accepted and "1" otherwise. On both paths
 * the manager starts the SDK and the game moves to build index 1 without waiting for it. Each
 * AdsWorld models one process start, and boot() must run before scene objects are looked up.
 */
#include <gtest/gtest.h>

#include "ads_world.hpp"
#include "platform/ui.hpp"

namespace {

using adtest::AdsWorld;
using game::AdManager;
namespace paths = game::boot_paths;
namespace keys = game::keys;

// Returns false when the path or its button is missing, so asserting on the result also catches a
// renamed object.
bool press(AdsWorld& w, const char* path) {
    sc::Object* o = w.engine.find(path);
    if (!o || !o->get<sc::Button>()) return false;
    return o->get<sc::Button>()->click();
}

TEST(BootScene, FirstStartShowsTheDialogAndSavesConsentShownBeforeAnyAnswer) {
    AdsWorld w;
    w.boot();
    sc::Object* dialog = w.engine.find(paths::kConsentDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->activeInHierarchy());
    // The flag is saved once the dialog is up, not when it is answered. A player who quits here is
    // not asked again, and the next start treats the missing answer as declined.
    EXPECT_EQ(w.prefs->getInt(keys::consentShown), 1);
    w.seconds(30);  // nothing happens until the player answers
    EXPECT_EQ(w.engine.scenes().activeIndex(), 0);
    EXPECT_EQ(w.prefs->getInt(keys::consent), 0);
    EXPECT_TRUE(w.sim->requests().empty());
    EXPECT_FALSE(w.sim->initializing() || w.sim->initialized());
    EXPECT_TRUE(dialog->activeInHierarchy());
}

TEST(BootScene, AnsweringSavesTheChoiceStartsTheSdkAndLoadsBuildIndexOne) {
    struct Case {
        const char* button;
        int saved;
        const char* npa;
    };
    for (const Case& c : {Case{paths::kAcceptButton, 1, "0"}, Case{paths::kDeclineButton, 0, "1"}}) {
        SCOPED_TRACE(c.button);
        // A new world for each answer starts with empty prefs and resets the static
        // AdManager::consent, so the first case cannot affect the second.
        AdsWorld w;
        w.boot();
        sc::Object* dialog = w.engine.find(paths::kConsentDialog);
        ASSERT_TRUE(press(w, c.button));
        // The click takes effect at once, before any frame runs. The dialog is read here because
        // the next frame replaces the boot scene.
        EXPECT_FALSE(dialog->activeSelf());
        EXPECT_EQ(w.prefs->getInt(keys::consent), c.saved);
        EXPECT_TRUE(w.sim->initializing());
        // One frame is 0.125 s and initialisation takes 0.25 s, so the scene changes with the SDK
        // still a frame short of ready.
        w.engine.frame();
        EXPECT_EQ(w.engine.scenes().activeIndex(), 1) << "the scene changes before the SDK is ready";
        EXPECT_FALSE(w.sim->initialized());
        EXPECT_NE(w.engine.find("NextSceneMarker"), nullptr);
        ASSERT_NE(w.engine.find(paths::kAdManager), nullptr) << "the manager survives the load";

        w.runUntil([&] { return w.sim->initialized(); });
        ASSERT_EQ(w.sim->requests().size(), 4u);
        for (auto& r : w.sim->requests()) {
            if (r.kind == sc::AdSimKind::Banner) continue;
            EXPECT_EQ(r.extras.at("npa"), c.npa);
        }
    }
}

TEST(BootScene, ALaterStartReplaysTheSavedAnswerWithoutTheDialog) {
    struct Case {
        const char* name;
        int consentShown;
        std::optional<int> consent;
        const char* npa;
    };
    // The last row has no saved consent, the state left by quitting with the dialog open. It reads
    // as 0 and so gives the same npa as a declined answer.
    const Case cases[] = {
        {"accepted before", 1, 1, "0"},
        {"declined before", 1, 0, "1"},
        {"dialog left unanswered", 1, std::nullopt, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto saved = std::make_shared<sc::MemoryPrefs>();
        saved->setInt(keys::consentShown, c.consentShown);
        if (c.consent) saved->setInt(keys::consent, *c.consent);
        AdsWorld w(adtest::rotationSettings(), adtest::simConfig(), saved);
        w.boot();
        // The probe counts activations during boot. Looking for the dialog now would not show
        // whether it had appeared, since build index 1 is already active.
        EXPECT_EQ(w.dialogShown, 0);
        EXPECT_EQ(w.engine.scenes().activeIndex(), 1);
        EXPECT_EQ(w.prefs->getInt(keys::consent), c.consent.value_or(0));
        w.runUntil([&] { return w.sim->initialized(); });
        EXPECT_EQ(w.sim->requestsOf(sc::AdSimKind::Interstitial).at(0).extras.at("npa"), c.npa);
    }
}

TEST(BootScene, AFirstRunLeftUnansweredIsReplayedAsDeclinedOnTheNextStart) {
    auto saved = std::make_shared<sc::MemoryPrefs>();
    {
        // The two runs share only the saved prefs. The scope tears the first world down before the
        // second starts, so their engines do not overlap.
        AdsWorld first(adtest::rotationSettings(), adtest::simConfig(), saved);
        first.boot();
        ASSERT_EQ(first.dialogShown, 1);
    }
    AdsWorld second(adtest::rotationSettings(), adtest::simConfig(), saved);
    second.boot();
    EXPECT_EQ(second.dialogShown, 0);
    EXPECT_EQ(second.engine.scenes().activeIndex(), 1);
    EXPECT_FALSE(AdManager::consent);
}

TEST(BootScene, ThePrivacyButtonOpensThePolicyAndKeepsTheDialogUp) {
    AdsWorld w;
    w.boot();
    // Reading the policy does not count as an answer: the link from the settings is opened, no
    // scene is loaded and the dialog keeps waiting.
    ASSERT_TRUE(press(w, paths::kPrivacyPolicyButton));
    EXPECT_EQ(w.engine.device().openedUrls(), (std::vector<std::string>{"https://stuntcar.example.org/privacy"}));
    EXPECT_TRUE(w.engine.find(paths::kConsentDialog)->activeInHierarchy());
    EXPECT_EQ(w.engine.scenes().activeIndex(), 0);
}

TEST(BootScene, ControlsAreLaidOutOnTheReferenceScreenAndBoundByName) {
    AdsWorld w;
    w.boot();
    struct Control {
        const char* path;
        const char* binding;
        const char* caption;
    };
    const Control controls[] = {
        {paths::kAcceptButton, "AdManager.AcceptGDPRConsent", "Accept"},
        {paths::kDeclineButton, "AdManager.DoNotAcceptGDPRConsenet", "Decline"},
        {paths::kPrivacyPolicyButton, "AdManager.ShowPrivacy", "Privacy policy"},
    };
    sc::Object* dialog = w.engine.find(paths::kConsentDialog);
    ASSERT_TRUE(dialog->rect);
    for (const Control& c : controls) {
        SCOPED_TRACE(c.path);
        sc::Object* o = w.engine.find(c.path);
        ASSERT_NE(o, nullptr);
        auto* b = o->get<sc::Button>();
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->listeners().size(), 1u);
        // The binding text is compared letter for letter, so a change in its spelling fails here.
        EXPECT_EQ(b->listeners()[0].description, c.binding);
        EXPECT_EQ(b->whyNotClickable(), "");
        ASSERT_NE(o->get<sc::Image>(), nullptr);
        ASSERT_NE(o->find("Label"), nullptr);
        EXPECT_EQ(o->find("Label")->get<sc::Text>()->text, c.caption);
        ASSERT_TRUE(o->rect);
        // Anchored at the dialog's centre, which fills the 1280x720 screen.
        const sc::UiRect& r = *o->rect;
        // x and y are offsets from the anchor point to the control's top left corner: with anchorX
        // 0.5 and x -100, left is 640 - 100 = 540.
        float left = r.anchorX * 1280 + r.x, top = r.anchorY * 720 + r.y;
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + r.width, 1280);
        EXPECT_LE(top + r.height, 720);
    }
    EXPECT_NE(w.engine.find("ConsentCanvas/ConsentDialog/Title")->get<sc::Text>(), nullptr);
    EXPECT_NE(w.engine.find("ConsentCanvas/ConsentDialog/Message")->get<sc::Text>(), nullptr);
}

}  // namespace
