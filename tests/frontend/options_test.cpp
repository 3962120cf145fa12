// The player's options as saved settings: every one persists, bad stored values fall back
// to their defaults once with a log line, bindings trade places on a conflict, pad buttons
// read as the pad in use prints them, and the keyboard's steering ramp.
#include <gtest/gtest.h>

#include "core/key_names.hpp"
#include "core/options.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "support/test_engine.hpp"

namespace {

using game::Action;
using game::Options;

// A missing key is not a bad value: loading from an empty store gives the defaults without a log
// line and without saving them, so the store stays empty. A bad value, tested further down, is
// logged and written back.
TEST(Options, NothingSavedReadsTheDefaultsAndWritesNothing) {
    sc::MemoryPrefs prefs;
    sc::Log log;
    EXPECT_EQ(game::loadOptions(prefs, log), Options{});
    EXPECT_TRUE(prefs.entries().empty());
    EXPECT_TRUE(log.since(0).empty());
}

// Every option, set to a value that is not its default, is read back as set by the next
// run; all of them are written in one durable step, each under its own "Options." key.
TEST(Options, EveryOptionPersistsAcrossRunsWrittenInOneTransaction) {
    sc::MemoryPrefs prefs;
    Options changed;
    for (const game::OptionField& f : game::optionFields()) {
        // Steps one up from the default, or one down where the default already is the maximum, so
        // the value differs from the default yet stays in range. The master volume, 100 of 0 to
        // 100, becomes 99; the interface scale, 100 of 75 to 150, becomes 101. A value out of
        // range would be replaced on loading and the comparison below would fail.
        const int d = f.defaultValue();
        changed.*f.member = d < f.max ? d + 1 : d - 1;
    }
    // W already is Throttle's second key, so this call turns its pair from Up, W into W, Up, and
    // the next call empties the second slot. That is the W and kNoKey expected below, with the
    // right trigger left as it was.
    game::bind(changed.bindings, Action::Throttle, 0, sc::key::W);
    game::bind(changed.bindings, Action::Throttle, 1, game::kNoKey);
    game::bind(changed.bindings, Action::Nitro, game::kPadSlot, sc::key::PadX);
    const int before = prefs.commits();
    game::saveOptions(prefs, changed);
    EXPECT_EQ(prefs.commits(), before + 1);
    // With a start position of 0, rfind can match at the very beginning alone: it gives 0 for a
    // key with the prefix and npos for one without.
    for (const sc::PrefEntry& entry : prefs.entries()) EXPECT_EQ(entry.key.rfind("Options.", 0), 0u) << entry.key;
    // One entry for each known key, so a slot emptied with kNoKey is stored as well. If it were
    // left out, the next run would put the default key back into it.
    EXPECT_EQ(prefs.entries().size(), game::optionKeys().size());

    sc::Log log;
    const Options read = game::loadOptions(prefs, log);
    EXPECT_EQ(read, changed);
    EXPECT_TRUE(log.since(0).empty());
    EXPECT_EQ(read.bindings[Action::Throttle], (game::Binding{{sc::key::W, game::kNoKey}, sc::key::PadRightTrigger}));
    // These two read the store by the literal key names. A renamed key would still pass the round
    // trip above, but settings saved under the old name would no longer be found.
    EXPECT_EQ(prefs.getInt("Options.Bind.Throttle.Key1"), sc::key::W);
    EXPECT_EQ(prefs.getInt("Options.Sound.Master"), changed.masterVolume);
}

// A stored value the game cannot use is replaced by the default, told once in the log (the
// default is saved back), and never taken as it is.
TEST(Options, BadStoredValuesFallBackToTheirDefaultsWithOneLogLineEach) {
    struct Case {
        const char* key;
        std::optional<int> number;
        const char* text;
        const char* told;
    };
    // A binding is checked for its kind as well as its range. The pad buttons, 400 to 417, lie
    // inside the key codes' 1 to 511, so a range alone would let PadA into a key slot; W in the
    // pad slot is refused in the same way.
    const Case cases[] = {
        {"Options.Sound.Master", 250, nullptr, "Options.Sound.Master holds 250, expected 0 to 100: the default 100 is used"},
        {"Options.Access.UiScale", 50, nullptr, "Options.Access.UiScale holds 50, expected 75 to 150: the default 100 is used"},
        {"Options.Graphics.Quality", -1, nullptr, "holds -1, expected 0 to 2: the default 2 is used"},
        {"Options.Camera.Shake", std::nullopt, "yes", "Options.Camera.Shake holds a text, expected a whole number: the default 1 is used"},
        {"Options.Bind.Throttle.Key1", sc::key::PadA, nullptr, "expected 0 or a key code (1 to 511, not a pad button)"},
        {"Options.Bind.Throttle.Pad", sc::key::W, nullptr, "expected 0 or a pad button (400 to 417)"},
        {"Options.Bind.Help.Key2", 9000, nullptr, "Options.Bind.Help.Key2 holds 9000"},
    };
    for (const Case& c : cases) {
        // A new store for each case, so the single log line counted below can come from this key
        // alone.
        sc::MemoryPrefs prefs;
        if (c.number) prefs.setInt(c.key, *c.number);
        if (c.text) prefs.setString(c.key, c.text);
        sc::Log log;
        const Options read = game::loadOptions(prefs, log);
        EXPECT_EQ(read, Options{}) << c.key;
        ASSERT_EQ(log.since(0).size(), 1u) << c.key;
        EXPECT_EQ(log.since(0)[0].level, sc::LogLevel::Warning);
        EXPECT_NE(log.since(0)[0].text.find(c.told), std::string::npos) << log.since(0)[0].text;
        // Saved back as the default: the next start reads it without a word.
        sc::Log again;
        EXPECT_EQ(game::loadOptions(prefs, again), Options{});
        EXPECT_TRUE(again.since(0).empty()) << c.key;
        // For the stored text this shows that the type was mended too: "yes" has given way to the
        // whole number 1.
        EXPECT_TRUE(prefs.findInt(c.key).has_value()) << c.key << " saved back as a whole number";
    }
}

TEST(Bindings, TakingAKeyAnotherActionHoldsSwapsTheTwoAndSaysSo) {
    using namespace sc::key;
    struct Case {
        const char* what;
        Action action;
        int slot;
        int code;
        std::string told;
        game::Binding after;  // of `action`
        Action other;
        game::Binding otherAfter;
    };
    const game::Bindings d = game::defaultBindings();
    // The defaults behind these rows are Up and W for Throttle, Down and S for Brake. Giving S to
    // Throttle's slot 0 pushes Up out, and Up lands in the slot S came from: Throttle has S, W and
    // Brake has Down, Up. Nothing is lost and no key ends up on two driving actions. The text is
    // empty when no other action lost a key, and a refused code leaves both actions as they were.
    const Case cases[] = {
        {"a key of another driving action", Action::Throttle, 0, S, "S was Brake / reverse's: Brake / reverse now has Up",
         {{S, W}, PadRightTrigger}, Action::Brake, {{DownArrow, UpArrow}, PadLeftTrigger}},
        {"the action's own other key", Action::Throttle, 0, W, "", {{W, UpArrow}, PadRightTrigger}, Action::Brake,
         d[Action::Brake]},
        {"a free key", Action::Nitro, 1, LeftShift, "", {{N, LeftShift}, PadB}, Action::Throttle, d[Action::Throttle]},
        {"a pad button another action holds", Action::Nitro, game::kPadSlot, PadA,
         "Pad A was Handbrake's: Handbrake now has Pad B", {{N, game::kNoKey}, PadA}, Action::Handbrake,
         {{Space, game::kNoKey}, PadB}},
        {"a key a menu action holds: the groups never conflict", Action::Handbrake, 1, Return, "",
         {{Space, Return}, PadA}, Action::MenuConfirm, d[Action::MenuConfirm]},
        {"emptying a slot", Action::Throttle, 1, game::kNoKey, "", {{UpArrow, game::kNoKey}, PadRightTrigger},
         Action::Brake, d[Action::Brake]},
        {"a pad button in a key slot is refused", Action::Throttle, 0, PadA, "Pad A is a pad button: press a key",
         d[Action::Throttle], Action::Handbrake, d[Action::Handbrake]},
        {"a key in the pad slot is refused", Action::Throttle, game::kPadSlot, W, "W is a key: press a pad button",
         d[Action::Throttle], Action::Brake, d[Action::Brake]},
    };
    for (const Case& c : cases) {
        game::Bindings b = game::defaultBindings();
        // bind both changes the bindings and returns the text for the player, so it has to run
        // before the two comparisons. Each case starts from fresh defaults, or one swap would show
        // up in the next row.
        EXPECT_EQ(game::bind(b, c.action, c.slot, c.code), c.told) << c.what;
        EXPECT_EQ(b[c.action], c.after) << c.what;
        EXPECT_EQ(b[c.other], c.otherAfter) << c.what;
    }
}

TEST(Bindings, OnlyTheBoundKeysHoldAnAction) {
    game::Bindings b = game::defaultBindings();
    game::bind(b, Action::Throttle, 0, sc::key::W);
    game::bind(b, Action::Throttle, 1, game::kNoKey);
    sc::Input in;
    // Up is not released again in this test. When W comes down later both keys are down, and
    // Throttle is held because of W, since Up alone has just been shown not to hold it.
    in.press(sc::key::UpArrow);
    in.beginFrame();
    EXPECT_FALSE(b.held(in, Action::Throttle)) << "Up no longer drives";
    EXPECT_TRUE(b.held(in, Action::MenuUp)) << "it still moves the menus' focus";
    in.press(sc::key::W);
    in.beginFrame();
    EXPECT_TRUE(b.held(in, Action::Throttle));
    EXPECT_TRUE(b.wentDown(in, Action::Throttle));
    // drives asks about the key code itself, whatever is pressed at the moment: Up is still down
    // here, and still is no driving key.
    EXPECT_TRUE(b.drives(sc::key::W));
    EXPECT_FALSE(b.drives(sc::key::UpArrow));
}

TEST(KeyNames, PadButtonsReadAsThePadInUsePrintsThem) {
    using L = sc::PadLayout;
    using namespace sc::key;
    struct Case {
        int code;
        L layout;
        const char* glyph;
    };
    // The codes stand for positions on the pad, and the layout decides what is printed there. With
    // no layout known the south button reads as on an Xbox pad, and a code that is no pad button
    // keeps its key name under any layout, as W does.
    const Case cases[] = {
        {PadA, L::Xbox, "A"},          {PadB, L::Xbox, "B"},           {PadY, L::Xbox, "Y"},
        {PadA, L::PlayStation, "Cross"}, {PadB, L::PlayStation, "Circle"}, {PadX, L::PlayStation, "Square"},
        {PadY, L::PlayStation, "Triangle"}, {PadStart, L::PlayStation, "Options"}, {PadLeftTrigger, L::PlayStation, "L2"},
        // A Nintendo pad's south face is its B, its west face its Y.
        {PadA, L::Nintendo, "B"},      {PadB, L::Nintendo, "A"},       {PadX, L::Nintendo, "Y"},
        {PadY, L::Nintendo, "X"},      {PadStart, L::Nintendo, "Plus"}, {PadRightTrigger, L::Nintendo, "ZR"},
        {PadA, L::None, "A"},          {PadUp, L::PlayStation, "D-pad up"}, {W, L::PlayStation, "W"},
    };
    for (const Case& c : cases) EXPECT_EQ(game::padGlyph(c.code, c.layout), c.glyph) << c.code;
    EXPECT_EQ(game::keyName(sc::key::UpArrow), "Up");
    // keyName takes no layout, so its name for a pad button is the same whatever pad is in use; an
    // empty slot reads as a dash.
    EXPECT_EQ(game::keyName(sc::key::PadA), "Pad A");
    EXPECT_EQ(game::keyName(game::kNoKey), "-");
}

TEST(SteeringRamp, KeysTurnTheWheelAtTheRiseRateAndLetItGoAtTheFallRate) {
    Options o;
    o.steerRise = 50, o.steerFall = 100;  // 5 and 10 lock a second
    struct Case {
        float from, target, seconds, to;
    };
    // At 0.02 s a frame the rise rate moves the wheel by 0.1 and the fall rate by 0.2. A step
    // stops at its target: 0.95 goes to 1 and not 1.05, 0.1 goes to 0 and not -0.1. From 0.5
    // towards -1 the step is 0.1, because the player is steering the other way and not letting go.
    const Case cases[] = {
        {0, 1, 0.02f, 0.1f},    {0.1f, 1, 0.02f, 0.2f},  {0.95f, 1, 0.02f, 1},  // in, then held at full lock
        {1, 0, 0.02f, 0.8f},    {0.1f, 0, 0.02f, 0},                           // out at the fall rate
        {0.5f, -1, 0.02f, 0.4f},                                               // across centre: the rise rate
        {-0.3f, 0, 0.02f, -0.1f},
    };
    for (const Case& c : cases) EXPECT_NEAR(game::rampSteer(c.from, c.target, c.seconds, o), c.to, 1e-5f) << c.from;
}

TEST(SteeringRamp, TheLockShrinksWithSpeedByTheSensitivity) {
    Options o;
    o.speedSensitivity = 100;
    EXPECT_FLOAT_EQ(game::steerLimitAt(0, o), 1);
    // The lock lost grows evenly with speed, 0.015 for each unit: 20 takes 0.3 away and 40 takes
    // 0.6. Below 0.4 it does not shrink, so 90 gives the same as 40, and reversing at -40 counts
    // like driving forward at 40.
    EXPECT_FLOAT_EQ(game::steerLimitAt(20, o), 0.7f);
    EXPECT_FLOAT_EQ(game::steerLimitAt(-40, o), 0.4f);
    EXPECT_FLOAT_EQ(game::steerLimitAt(90, o), 0.4f);
    o.speedSensitivity = 0;
    EXPECT_FLOAT_EQ(game::steerLimitAt(90, o), 1);
}

TEST(Stick, TheDeadZoneAndTheCurveShapeTheStick) {
    Options o;
    // The dead zone is 0.2 of the travel and the curve an exponent of 2. What is left is stretched
    // back to the full range first: (0.6 - 0.2) / 0.8 = 0.5, then squared to 0.25 with the sign
    // kept. Full deflection therefore still gives 1, and a curve of 100 leaves the plain 0.5.
    o.stickDeadZone = 20, o.stickCurve = 200;
    EXPECT_EQ(game::shapeStick(0.15f, o), 0);
    EXPECT_NEAR(game::shapeStick(0.6f, o), 0.25f, 1e-5f);
    EXPECT_NEAR(game::shapeStick(-0.6f, o), -0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(game::shapeStick(1, o), 1);
    o.stickCurve = 100;
    EXPECT_NEAR(game::shapeStick(0.6f, o), 0.5f, 1e-5f);
}

// The sound switch keeps its meaning: the listener volume stays 0 or 1 and the player's
// levels scale what is under it.
TEST(Options, TheVolumesScaleEachGroupUnderTheSoundSwitch) {
    sc::test::TestEngine t;
    Options o;
    o.masterVolume = 50, o.musicVolume = 40, o.effectsVolume = 80;
    game::applyPresentation(t.engine, o);
    sc::Audio& audio = t.engine.audio();
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 1);
    // The gain is the switch times the master level, 1 x 0.5. The group levels are kept apart from
    // it, so music stays at 0.4 here and not 0.2.
    EXPECT_FLOAT_EQ(audio.listenerGain(), 0.5f);
    EXPECT_FLOAT_EQ(audio.groupLevel(sc::SoundGroup::Music), 0.4f);
    EXPECT_FLOAT_EQ(audio.groupLevel(sc::SoundGroup::Effects), 0.8f);
    audio.setListenerVolume(0);
    EXPECT_FLOAT_EQ(audio.listenerGain(), 0) << "muted stays silent";
}

// The colour-blind-safe palette: red and green, which the common deficiencies confuse,
// become vermillion and bluish green; greys and alpha stay.
TEST(Options, TheSafePaletteMovesRedAndGreenApart) {
    const sc::Color red = sc::colourSafe({0.85f, 0.12f, 0.12f, 1});
    const sc::Color green = sc::colourSafe({0.15f, 0.65f, 0.25f, 0.5f});
    // Compares the ratio of green to red, not the two values, so the shade is pinned while its
    // brightness may differ.
    EXPECT_NEAR(red.g / red.r, 0.37f / 0.84f, 1e-3f);
    EXPECT_FLOAT_EQ(red.b, 0);
    EXPECT_FLOAT_EQ(green.r, 0);
    EXPECT_GT(green.b, 0.3f) << "blue in it tells it from the vermillion";
    EXPECT_FLOAT_EQ(green.a, 0.5f);
    const sc::Color grey{0.35f, 0.35f, 0.40f, 1};
    EXPECT_EQ(sc::colourSafe(grey), grey);
}

TEST(Options, ThePresentationFollowsTheOptions) {
    sc::test::TestEngine t;
    Options o;
    // The scale and the distance are percentages and arrive as factors, 150 as 1.5, while the
    // field of view passes through unchanged. The camera shake is left at its default of on, so it
    // is reduced motion that turns it off below.
    o.uiScale = 150, o.fieldOfView = 75, o.reducedMotion = 1, o.highContrast = 1, o.chaseDistance = 150;
    game::applyPresentation(t.engine, o);
    const sc::Presentation& look = t.engine.presentation;
    EXPECT_FLOAT_EQ(look.uiScale, 1.5f);
    EXPECT_FLOAT_EQ(look.fieldOfView, 75);
    EXPECT_FALSE(look.cameraShake) << "reduced motion takes the shake away";
    EXPECT_TRUE(look.highContrast);
    EXPECT_FLOAT_EQ(look.chaseDistance, 1.5f);
}

}  // namespace
