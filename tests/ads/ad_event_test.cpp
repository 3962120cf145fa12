/*
 * Pins down how ad events treat their listeners: call order, changes made during a raise,
 * listeners bound to an object's lifetime, and removal tokens.
 */
#include <gtest/gtest.h>

#include "platform/ads.hpp"
#include "support/test_engine.hpp"

namespace {

TEST(AdEvent, RaisesInSubscriptionOrderAndHonoursRemovalsMadeDuringTheRaise) {
    sc::AdEvent<int> event;
    std::vector<std::string> calls;
    sc::AdSubscription second = 0, added = 0;
    // Captures by reference because second gets its token only after this listener is added. Each
    // raise would add one more listener, so the test raises once.
    event.add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.remove(second);  // removed mid-raise: skipped in this very raise
        added = event.add([&](int) { calls.push_back("added"); });
    });
    second = event.add([&](int) { calls.push_back("second"); });
    event.add([&](int) { calls.push_back("third"); });
    event.raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "third"})) << "added listeners wait for the next raise";
    // Already removed during the raise, so a second removal reports false.
    EXPECT_FALSE(event.remove(second));
    EXPECT_TRUE(event.remove(added));
    EXPECT_EQ(event.size(), 2u);
}

TEST(AdEvent, AListenerTiedToAnOwnerIsNeverCalledOnceTheOwnerIsDestroyed) {
    sc::test::TestEngine t;
    t.loadScene("s", [](sc::Engine& e) { e.create("Owner"); });
    sc::Object* owner = t.engine.find("Owner");
    sc::AdEvent<> event;
    int calls = 0;
    event.add(*owner, [&] { ++calls; });
    event.raise();
    EXPECT_EQ(calls, 1);
    t.engine.destroy(*owner);
    // A frame runs between the destroy and the raise, so a raise within the same frame is not
    // covered here.
    t.engine.frame();
    event.raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.size(), 0u);
}

// If each event numbered its own listeners, both tokens could be equal and removing ta from b
// would silently drop b's listener.
TEST(AdEvent, TokensAreUniqueAcrossEvents) {
    sc::AdEvent<> a, b;
    auto ta = a.add([] {});
    auto tb = b.add([] {});
    EXPECT_NE(ta, tb);
    EXPECT_FALSE(b.remove(ta));
    EXPECT_EQ(a.size(), 1u);
}

}  // namespace
