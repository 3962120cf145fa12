// The parts of a built screen a scene wires to: found by path below the screen's root, and a
// file that lost one stops the build with its file and path rather than a null pointer.
#include "core/screen_parts.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/screen_file.hpp"
#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

// The shape serves the error cases: Clock has a text but no children, and Pause has a button while
// its text sits on the child Label.
const char* kHud = R"({
  "screen": {
    "name": "Canvas",
    "children": [
      { "name": "HUD", "children": [
        { "name": "Clock", "text": { "text": "0:00" } },
        { "name": "Pause", "button": {}, "children": [ { "name": "Label", "text": { "text": "II" } } ] } ] }
    ]
  }
})";

// Keeps the engine beside the screen built in it, so root stays usable as long as the fixture. The
// engine is a member and thus ready before the constructor body builds into it.
struct Built {
    sc::test::TestEngine t;
    sc::Object* root = nullptr;
    Built() { root = game::ScreenFile::parse("screens/hud.json", kHud).build(t.engine, nullptr, {}).front(); }
};

TEST(ScreenParts, FindsPartsByTheirPathBelowTheRoot) {
    Built b;
    const game::ScreenParts parts(*b.root, "screens/hud.json");
    EXPECT_EQ(&parts.object(""), b.root);
    // The path given to parts starts below the root, while the engine's path begins with the
    // root's own name, Canvas.
    EXPECT_EQ(&parts.object("HUD/Pause/Label"), b.t.engine.find("Canvas/HUD/Pause/Label"));
    EXPECT_EQ(parts.get<sc::Text>("HUD/Clock").text, "0:00");
    // For optional parts: find answers null where object throws, as the next test shows.
    EXPECT_EQ(parts.find("HUD/Speed"), nullptr) << "a part a level kind does without is no error";
    EXPECT_EQ(parts.find("HUD/Clock/Deeper"), nullptr);
}

TEST(ScreenParts, APartTheSceneWiresButTheFileLacksNamesTheFileAndThePath) {
    Built b;
    const game::ScreenParts parts(*b.root, "screens/hud.json");
    struct Case {
        const char* what;
        // Held as a function so that the error is thrown inside the try below and not while the
        // table is being filled.
        std::function<void()> wire;
        const char* path;
        const char* problem;
    };
    // Pause fails for a text although its child Label has one: get looks at the named object
    // alone.
    const Case cases[] = {
        {"a missing object", [&] { parts.object("HUD/Speed"); }, "HUD/Speed", "no such object below Canvas"},
        {"a missing child of a leaf", [&] { parts.object("HUD/Clock/Label"); }, "HUD/Clock/Label", "no such object"},
        {"a text without its block", [&] { parts.get<sc::Text>("HUD/Pause"); }, "HUD/Pause", "lacks the block"},
        {"a slider without its block", [&] { parts.get<sc::Slider>("HUD/Clock"); }, "HUD/Clock", "lacks the block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.wire();
            ADD_FAILURE() << "no error";
        } catch (const game::ContentError& e) {
            // The path must match in full, while the problem may carry more words than the case
            // lists.
            EXPECT_EQ(e.field(), c.path);
            EXPECT_NE(std::string(e.what()).find("screens/hud.json"), std::string::npos) << e.what();
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
        }
    }
}

}  // namespace
