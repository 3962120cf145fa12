// How a level controller's offered view comes and goes with the controller, as the
// process-wide instance references do: the last one offered wins, and a destroyed
// controller's view reads as none, never as a dangling pointer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "level/nitro_view.hpp"
#include "level/offer_service.hpp"
#include "platform/behaviour.hpp"
#include "support/test_engine.hpp"

namespace {

// A controller as the level kinds write theirs: offers its view when created, withdraws
// it when destroyed.
class Controller : public sc::Behaviour, public game::NitroView {
public:
    sc::Object* nitroVignette() const override { return nullptr; }
    sc::Camera* nitroCamera() const override { return nullptr; }

protected:
    void onCreated() override { game::offerService<game::NitroView>(engine(), *this); }
    void onDestroyed() override { game::withdrawService<game::NitroView>(engine(), *this); }
};

struct Case {
    const char* name;
    std::vector<std::string> destroyed;  // in this order, one frame each
    const char* offered;                 // whose view the engine gives after them; null for none
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class OfferService : public ::testing::TestWithParam<Case> {};

TEST_P(OfferService, TheLastOfferedWinsAndAGoneOneReadsAsNone) {
    sc::test::TestEngine t;
    Controller* older = nullptr;
    Controller* newer = nullptr;
    t.loadScene("level", [&](sc::Engine& e) {
        older = &e.create("Older").add<Controller>();
        newer = &e.create("Newer").add<Controller>();
    });
    ASSERT_EQ(t.engine.service<game::NitroView>(), newer) << "the one offered last";

    for (const std::string& name : GetParam().destroyed) {
        t.engine.destroy(*t.engine.find(name));
        t.engine.frame();
    }
    const game::NitroView* expected = nullptr;
    if (GetParam().offered) expected = std::string(GetParam().offered) == "Older" ? older : newer;
    EXPECT_EQ(t.engine.service<game::NitroView>(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, OfferService,
    ::testing::Values(Case{"NothingDestroyed", {}, "Newer"},
                      // The scene before a reload goes after the new one registered: it must
                      // not take the new controller's view with it.
                      Case{"TheOlderGoes", {"Older"}, "Newer"},
                      // As with an instance reference, the older one does not come back.
                      Case{"TheNewerGoes", {"Newer"}, nullptr},
                      Case{"BothGo", {"Older", "Newer"}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OfferService, AHiddenControllerKeepsItsOffer) {
    sc::test::TestEngine t;
    Controller* controller = nullptr;
    t.loadScene("level", [&](sc::Engine& e) { controller = &e.create("Controller").add<Controller>(); });
    t.engine.find("Controller")->setActive(false);
    t.engine.frame();
    EXPECT_EQ(t.engine.service<game::NitroView>(), controller);
}

TEST(OfferService, ASceneLoadTakesTheOldScenesViewAway) {
    sc::test::TestEngine t;
    t.loadScene("level", [](sc::Engine& e) { e.create("Controller").add<Controller>(); });
    ASSERT_NE(t.engine.service<game::NitroView>(), nullptr);
    t.loadScene("menu", [](sc::Engine& e) { e.create("Menu"); });
    EXPECT_EQ(t.engine.service<game::NitroView>(), nullptr);
}

}  // namespace
