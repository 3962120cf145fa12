/*
 * Runs small scenes on an engine and checks when its behaviours' hooks fire: on load, activation,
 * enabling, destruction, setting aside and engine shutdown. Recorder behaviours append each hook
 * to a shared journal, and many tests compare that whole list, so an extra hook fails a test as
 * surely as a missing one. Tests usually clear the list after the setup, so the comparison covers
 * one action alone. Where the subject is memory rather than hooks, the tests count constructor and
 * destructor runs instead. Frames are stepped by hand, which pins down the frame in which each
 * effect shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_engine.hpp"

namespace {

using sc::Engine;
using sc::Object;

// Null except while a LifecycleTest is running; put() then drops the entry, so a Recorder can
// outlive the list it wrote to.
std::vector<std::string>* journal = nullptr;

// Writes every hook it receives to the journal as "name:hook".
class Recorder : public sc::Behaviour {
public:
    explicit Recorder(std::string n) : name(std::move(n)) {}
    std::string name;
    // Off by default, so that a test may run any number of frames without per-frame entries
    // getting into its expected list.
    bool recordTicks = false;
    // Each callback runs after its own hook is in the journal, so whatever it causes is listed
    // behind that hook. onFrameDo runs whether or not recordTicks is set.
    std::function<void(Recorder&)> onCreatedDo, onStartDo, onFrameDo;

    void put(const char* hook) {
        if (journal) journal->push_back(name + ":" + hook);
    }
    void onCreated() override {
        put("created");
        if (onCreatedDo) onCreatedDo(*this);
    }
    void onEnabled() override { put("enabled"); }
    void onStart() override {
        put("start");
        if (onStartDo) onStartDo(*this);
    }
    void onFrame() override {
        if (recordTicks) put("frame");
        if (onFrameDo) onFrameDo(*this);
    }
    void onPhysicsTick() override {
        if (recordTicks) put("physics");
    }
    void onLateFrame() override {
        if (recordTicks) put("late");
    }
    void onDisabled() override { put("disabled"); }
    void onDestroyed() override { put("destroyed"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &events; }
    // Runs before the fixture's members are destroyed. The hooks that fire while the engine member
    // shuts down therefore find a null journal and write nothing.
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> events;
    sc::test::TestEngine t;
};

// B is a child of A and C is a root of its own, so the list covers both nesting and siblings. All
// six created and enabled entries must come before the first start, which means a start hook can
// rely on every other object of the scene being awake.
TEST_F(LifecycleTest, EveryObjectIsCreatedAndEnabledBeforeAnyStarts) {
    t.loadScene("s", [](Engine& e) {
        Object& a = e.create("A");
        a.add<Recorder>("a");
        Object& b = e.create("B", &a);
        b.add<Recorder>("b");
        e.create("C").add<Recorder>("c");
    });
    std::vector<std::string> expected{"a:created", "a:enabled", "b:created", "b:enabled", "c:created",
                                      "c:enabled", "a:start",   "b:start",   "c:start"};
    EXPECT_EQ(events, expected);
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedAtItsFirstActivationAndStartsOnce) {
    // Taken out of the builder by reference because the test goes on switching the object after
    // the load.
    Object* hidden = nullptr;
    t.loadScene("s", [&](Engine& e) {
        hidden = &e.create("Hidden");
        hidden->setActive(false);
        hidden->add<Recorder>("h");
    });
    EXPECT_TRUE(events.empty());
    hidden->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"h:created", "h:enabled"}));
    // This frame delivers the one start. The off and on that follow add a disabled and an enabled
    // entry, and the second frame adds nothing: neither created nor start is repeated.
    t.engine.frame();
    hidden->setActive(false);
    hidden->setActive(true);
    t.engine.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"h:created", "h:enabled", "h:start", "h:disabled", "h:enabled"}));
}

TEST_F(LifecycleTest, ActivationCascadesOnlyToChildrenThatAreThemselvesActive) {
    Object *root = nullptr, *on = nullptr, *off = nullptr;
    t.loadScene("s", [&](Engine& e) {
        root = &e.create("Root");
        on = &e.create("On", root);
        off = &e.create("Off", root);
        // Clears the object's own flag, which is separate from its parent's. Root can go off and
        // on again without changing it, so "off" stays silent in both directions.
        off->setActive(false);
        on->add<Recorder>("on");
        off->add<Recorder>("off");
    });
    events.clear();
    root->setActive(false);
    EXPECT_FALSE(on->activeInHierarchy());
    // The child's own flag stays true while its parent is off; that is how the engine knows to
    // enable it again when the parent returns.
    EXPECT_TRUE(on->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"on:disabled"}));
    events.clear();
    root->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"on:enabled"}));
    EXPECT_FALSE(off->activeInHierarchy());
}

TEST_F(LifecycleTest, FrameOrderIsPhysicsThenFrameThenLate) {
    Recorder* r = nullptr;
    t.loadScene("s", [&](Engine& e) { r = &e.create("R").add<Recorder>("r"); });
    // Set after the load, so the frames that brought the scene up leave no tick entries; the clear
    // below drops the created, enabled and start entries.
    r->recordTicks = true;
    events.clear();
    // At 60 frames a second the 0.02 s physics step runs on 5 of every 6 frames.
    t.engine.runFrames(6);
    // Six frames of 1/60 s make 0.1 s, which is five steps of 0.02 s.
    int physics = 0, frames = 0;
    // Counts both hooks in one pass: each comparison adds 0 or 1, and the comma keeps the two sums
    // in one statement.
    for (auto& e : events) physics += e == "r:physics", frames += e == "r:frame";
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(physics, 5);
    // The first of the six frames has to be one with a physics step, since the order within a
    // frame is read from the first three entries.
    EXPECT_EQ(events[0], "r:physics");
    EXPECT_EQ(events[1], "r:frame");
    EXPECT_EQ(events[2], "r:late");
}

TEST_F(LifecycleTest, DisabledComponentGetsNoTicksButKeepsItsObjectAlive) {
    Recorder* r = nullptr;
    t.loadScene("s", [&](Engine& e) { r = &e.create("R").add<Recorder>("r"); });
    r->recordTicks = true;
    // Writes a disabled entry of its own, which the clear removes so that the list shows just what
    // the three frames add.
    r->setEnabled(false);
    events.clear();
    t.engine.runFrames(3);
    EXPECT_TRUE(events.empty());
    r->setEnabled(true);
    // Enabled comes alone: the component was switched off, not rebuilt, so it is not created a
    // second time, and the pointer taken at the load still reaches it.
    EXPECT_EQ(events, (std::vector<std::string>{"r:enabled"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndExpiresRefs) {
    Object* victim = nullptr;
    Recorder* killer = nullptr;
    t.loadScene("s", [&](Engine& e) {
        victim = &e.create("Victim");
        e.create("Child", victim).add<Recorder>("child");
        killer = &e.create("Killer").add<Recorder>("killer");
    });
    // Taken before the destroy, so it shows both halves of the rule: readable for the rest of the
    // frame, empty after it.
    sc::Ref<Object> ref(victim);
    bool seenAfterDestroy = false;
    killer->onFrameDo = [&](Recorder& self) {
        if (!self.onFrameDo) return;
        self.engine().destroy(*victim);
        // Two things hold at the same moment: lookups by path stop finding the doomed tree at
        // once, although the object itself can still be reached through a reference.
        seenAfterDestroy = self.engine().find("Victim/Child") == nullptr && ref.get() != nullptr;
        // Makes the callback a one-shot. It has to be the last statement, because the assignment
        // destroys the closure that is running, together with its captures.
        self.onFrameDo = nullptr;
    };
    events.clear();
    t.engine.frame();
    EXPECT_TRUE(seenAfterDestroy) << "the object must stay readable until the frame ends";
    EXPECT_FALSE(ref) << "a reference to a destroyed object reads as empty";
    // Destroying the parent takes the child with it, and the child is disabled before it is
    // destroyed. The killer adds nothing because its ticks are not recorded.
    EXPECT_EQ(events, (std::vector<std::string>{"child:disabled", "child:destroyed"}));
}

// An object's life token is made when something first refers to it: one first referred to
// by its own destruction hooks expires all the same.
TEST_F(LifecycleTest, ARefFirstTakenInADestroyHookReadsEmptyOnceTheFrameEnds) {
    Object* victim = nullptr;
    Recorder* hook = nullptr;
    t.loadScene("s", [&](Engine& e) {
        victim = &e.create("Victim");
        hook = &e.create("Child", victim).add<Recorder>("child");
    });
    // Both start empty, and nothing else in the test refers to the victim or its child, so the
    // first reference is made inside the destroy hook.
    sc::Ref<Object> toObject;
    sc::Ref<sc::Component> toComponent;
    // Recorder has no callback for destruction, so this class supplies one. The callback must be
    // set before the object is destroyed, as calling an empty std::function throws.
    class Taker : public sc::Behaviour {
    public:
        std::function<void()> onDestroyedDo;
        void onDestroyed() override { onDestroyedDo(); }
    };
    auto& taker = victim->add<Taker>();
    taker.onDestroyedDo = [&] {
        toObject.reset(victim);
        toComponent.reset(hook);
        EXPECT_TRUE(toObject && toComponent) << "alive while its hooks run";
    };
    // Called between frames, this just marks the victim; the end of the next frame carries it out
    // and runs the hooks.
    t.engine.destroy(*victim);
    t.engine.frame();
    EXPECT_FALSE(toObject);
    EXPECT_FALSE(toComponent);
}

// A load's frame builds the new scene and the next one sets it going: the old scene's
// memory goes back from the frame after those on, its hooks having run at the load.
TEST_F(LifecycleTest, TheOldScenesMemoryGoesBackFromTheSecondFrameAfterTheLoad) {
    // Counts instances through constructor and destructor, so it follows the memory and not the
    // hooks. The fixture's engine outlives the test's locals, so the last instance must be gone
    // before the counter goes out of scope.
    struct Counted : sc::Behaviour {
        explicit Counted(int& n) : alive(n) { ++alive; }
        ~Counted() override { --alive; }
        int& alive;
    };
    int alive = 0;
    t.loadScene("old", [&](Engine& e) {
        for (int i = 0; i < 3; ++i) e.create("O" + std::to_string(i)).add<Counted>(alive);
    });
    ASSERT_EQ(alive, 3);
    t.engine.scenes().add("new", [](Engine& e) { e.create("N"); });
    t.engine.scenes().load("new");
    // The first of three frames: the load happens here and the old objects can no longer be found,
    // yet all three instances remain. They remain through the second frame too, and the third
    // brings the count from 3 to 0.
    t.engine.frame();
    EXPECT_EQ(t.engine.find("O0"), nullptr) << "destroyed at the load";
    EXPECT_EQ(alive, 3) << "the load's frame";
    t.engine.frame();
    EXPECT_EQ(alive, 3) << "the frame after it";
    t.engine.frame();
    EXPECT_EQ(alive, 0);
}

// Scenes loaded one right after another (an automation loading scene after scene) never
// pile up the memory of the old ones: what waits goes a quarter at a time, and no more
// than a few thousand objects ever wait, not even in loads' frames.
TEST_F(LifecycleTest, ScenesLoadedBackToBackHoldOnlyABoundedBacklogOfFreedObjects) {
    struct Counted : sc::Behaviour {
        explicit Counted(int& n) : alive(n) { ++alive; }
        ~Counted() override { --alive; }
        int& alive;
    };
    constexpr int kObjects = 1500;  // more than a frame's usual release of 300
    int alive = 0;
    // The scene is loaded over itself again and again, each load adding 1500 new instances and
    // leaving 1500 old ones to release.
    t.engine.scenes().add("big", [&](Engine& e) {
        for (int i = 0; i < kObjects; ++i) e.create("O" + std::to_string(i)).add<Counted>(alive);
    });
    struct Case {
        int framesBetweenLoads;
        // For no frames between loads the limit is 1500 + 4000 = 5500, and for three it is 1500 +
        // 2500 = 4000. Without any release, 40 loads would reach 60000.
        int mostAlive;  // the scene in play and the backlog still waiting
    } cases[] = {
        {0, kObjects + 4000},  // every frame a load's frame: the hard bound
        {1, kObjects + 4000},
        {3, kObjects + 2500},  // release frames between loads: a quarter of the backlog each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.framesBetweenLoads) + " frames between loads");
        int most = 0;
        for (int load = 0; load < 40; ++load) {
            t.engine.scenes().load("big");
            t.engine.frame();
            for (int f = 0; f < c.framesBetweenLoads; ++f) t.engine.frame();
            // Sampled once per load, after the frames in between, so the peak includes the new
            // scene and whatever of the old ones still waits.
            most = std::max(most, alive);
        }
        EXPECT_LE(most, c.mostAlive);
        // Drains the backlog, so the next case starts with the 1500 objects of the scene in play
        // and nothing left over from this one.
        for (int f = 0; f < 40; ++f) t.engine.frame();
        EXPECT_EQ(alive, kObjects) << "the backlog is gone after a few quiet frames";
    }
    // Nothing of the test's scene outlives the counter it counts in.
    t.engine.scenes().add("empty", [](Engine&) {});
    t.engine.scenes().load("empty");
    for (int f = 0; f < 40; ++f) t.engine.frame();
    EXPECT_EQ(alive, 0);
}

TEST(Lifetime, TokensAskedForAfterTheEndAreEmptyAndBeforeItAllEndTogether) {
    struct Thing : sc::Lifetime {
        using Lifetime::expireRefs;
    };
    Thing never;
    never.expireRefs();
    EXPECT_TRUE(never.lifeToken().expired()) << "a token first asked for after the end";

    Thing thing;
    // Two tokens of one object: both must expire from the single call below. They are weak, so
    // holding them does not keep the thing's life going.
    std::weak_ptr<void> first = thing.lifeToken(), second = thing.lifeToken();
    EXPECT_FALSE(first.expired());
    thing.expireRefs();
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(thing.lifeToken().expired());
}

TEST_F(LifecycleTest, SceneLoadDestroysTheOldSceneButNotPersistentObjects) {
    t.engine.scenes().add("one", [](Engine& e) {
        Object& keep = e.create("Keep");
        keep.add<Recorder>("keep");
        e.dontDestroyOnLoad(keep);
        e.create("Gone").add<Recorder>("gone");
    });
    t.engine.scenes().add("two", [](Engine& e) { e.create("New").add<Recorder>("new"); });
    t.engine.scenes().load("one");
    // One frame to carry out the load and one for the starts, so no start of scene "one" is left
    // to turn up after the clear.
    t.engine.runFrames(2);
    events.clear();
    t.engine.scenes().load("two");
    EXPECT_EQ(t.engine.scenes().activeName(), "one") << "a load takes effect at the end of the frame";
    t.engine.frame();
    EXPECT_EQ(t.engine.scenes().activeName(), "two");
    // The index follows the order in which scenes were added: "one" is 0 and "two" is 1.
    EXPECT_EQ(t.engine.scenes().activeIndex(), 1);
    EXPECT_NE(t.engine.find("Keep"), nullptr);
    EXPECT_EQ(t.engine.find("Gone"), nullptr);
    // The old scene is taken apart completely before the new one wakes. "keep" has no entry at
    // all: surviving a load neither disables nor re-creates it. The new start is missing because
    // it belongs to the next frame.
    EXPECT_EQ(events, (std::vector<std::string>{"gone:disabled", "gone:destroyed", "new:created", "new:enabled"}));
    t.engine.frame();
    EXPECT_EQ(events.back(), "new:start");
}

TEST_F(LifecycleTest, UnknownSceneIsLoggedAndIgnored) {
    t.loadScene("s", [](Engine&) {});
    t.engine.scenes().load("nope");
    // The overload by number takes a position in the list of scenes, and 42 is past its end. Both
    // bad requests leave a log line and the scene in play unchanged.
    t.engine.scenes().load(42);
    t.engine.frame();
    EXPECT_EQ(t.engine.scenes().activeName(), "s");
    EXPECT_TRUE(t.engine.log().contains("Scene 'nope' couldn't be loaded"));
    EXPECT_TRUE(t.engine.log().contains("build index 42"));
}

TEST_F(LifecycleTest, AsyncLoadReportsProgressUpToPointNineThenActivates) {
    t.loadScene("a", [](Engine&) {});
    t.engine.scenes().add("b", [](Engine& e) { e.create("InB"); });
    auto op = t.engine.scenes().loadAsync("b");
    ASSERT_TRUE(op);
    std::vector<float> progress;
    // Four frames are expected; the bound of six ends the loop with a failed comparison, not a
    // hang, if the load never finishes.
    for (int i = 0; i < 6 && !op->isDone(); ++i) {
        t.engine.frame();
        progress.push_back(op->progress());
    }
    // The vectors compare floats exactly with ==, so the reported steps must equal these literals
    // to the last bit.
    EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.6f, 0.9f, 1.0f}));
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(t.engine.scenes().activeName(), "b");
}

TEST_F(LifecycleTest, AsyncLoadWaitsForActivationWhenHeldBack) {
    t.loadScene("a", [](Engine&) {});
    t.engine.scenes().add("b", [](Engine&) {});
    auto op = t.engine.scenes().loadAsync("b");
    // Set before the first frame, so the load cannot activate ahead of the flag. Ten frames are
    // well past the three that bring progress to 0.9, where it must stay.
    op->allowSceneActivation = false;
    t.engine.runFrames(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(t.engine.scenes().activeName(), "a");
    op->allowSceneActivation = true;
    // A single frame is enough once the flag is back, as the loading itself was already finished.
    t.engine.frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(t.engine.scenes().activeName(), "b");
}

TEST_F(LifecycleTest, FindBehaviourSkipsInactiveObjects) {
    t.loadScene("s", [](Engine& e) {
        Object& off = e.create("Off");
        off.add<Recorder>("off");
        // The inactive object comes first in the scene, so a search that ignored activity would
        // return "off" here.
        off.setActive(false);
        e.create("On").add<Recorder>("on");
    });
    auto* found = t.engine.findBehaviour<Recorder>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "on");
    // Passing true takes in inactive objects as well, hence two.
    EXPECT_EQ(t.engine.findAll<Recorder>(true).size(), 2u);
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeWakesAtOnceAndStartsNextFrame) {
    Object* o = nullptr;
    t.loadScene("s", [&](Engine& e) { o = &e.create("O"); });
    events.clear();
    // Outside a scene's builder, created and enabled have both run by the time add returns; just
    // the start waits for a frame.
    o->add<Recorder>("late");
    EXPECT_EQ(events, (std::vector<std::string>{"late:created", "late:enabled"}));
    t.engine.frame();
    EXPECT_EQ(events.back(), "late:start");
}

TEST_F(LifecycleTest, CreatedHookMayDeactivateItsOwnObject) {
    t.loadScene("s", [](Engine& e) {
        auto& r = e.create("Shy").add<Recorder>("shy");
        // Assigned after add has returned and still called: inside a builder, created does not run
        // at once, which leaves time to set the behaviour up first.
        r.onCreatedDo = [](Recorder& self) { self.object().setActive(false); };
        e.create("Child", &r.object());
    });
    // Created is the only entry: the object went inactive inside that hook, so neither enabled nor
    // start may follow.
    EXPECT_EQ(events, (std::vector<std::string>{"shy:created"}));
    EXPECT_FALSE(t.engine.find("Shy")->activeInHierarchy());
}

}  // namespace

namespace {

class AsksItsEngineOnTheWayOut : public sc::Behaviour {
public:
    // Must be set before the object goes, since the hook writes through it without a check.
    int* seen = nullptr;
    // Reads the frame count through the engine, so the hook adds 1 only if the clock still answers
    // with the frames that were run.
    void onDestroyed() override { *seen += engine().time().frameCount() > 0 ? 1 : 0; }
};

// Needs no fixture: the engine lives in an inner block, so it is gone, hooks included, before the
// counter is checked. The counter is declared outside the block because the hook still writes to
// it.
TEST(EngineTeardown, HooksMayStillUseTheirEngineWhileItShutsDown) {
    int seen = 0;
    {
        sc::test::TestEngine t;
        t.loadScene("s", [&](sc::Engine& e) { e.create("A").add<AsksItsEngineOnTheWayOut>().seen = &seen; });
    }
    EXPECT_EQ(seen, 1);
}

}  // namespace

namespace {

// Hears of the start of every scene unload, with what the old scene still holds.
struct UnloadWatch : sc::EngineSystem {
    // Registers its own address with the engine, so it must not be copied or moved and has to be
    // destroyed before the engine.
    explicit UnloadWatch(Engine& e) : engine(e) { engine.addSystem(this); }
    ~UnloadWatch() override { engine.removeSystem(this); }
    // Adds one entry per unload: true while an object named "Old" can still be found.
    void beforeSceneUnload() override { seen.push_back(engine.find("Old") != nullptr); }
    Engine& engine;
    std::vector<bool> seen;
};

// Behaviours waiting for their start that are taken apart first (with their object or
// alone, live or switched off again) never start; the others start in the order they woke.
TEST_F(LifecycleTest, BehavioursTakenApartBeforeTheirStartNeverStart) {
    t.loadScene("s", [](Engine& e) {
        e.create("A").add<Recorder>("a");
        Object& doomed = e.create("Doomed");
        doomed.add<Recorder>("doomed");
        Object& b = e.create("B");
        Recorder& lone = b.add<Recorder>("lone");
        b.add<Recorder>("b");
        Recorder& off = e.create("C").add<Recorder>("off");
        // The last to wake, when all the others are awake and waiting for their starts.
        e.create("D").add<Recorder>("d").onCreatedDo = [doomed = &doomed, lone = &lone, off = &off](Recorder& self) {
            self.engine().destroy(*doomed);
            lone->object().destroyComponent(*lone);
            off->setEnabled(false);
            off->setEnabled(true);  // woken twice: starts once, where it first woke
        };
    });
    // Filters out the other hooks, as the disabled and destroyed entries written along the way
    // don't matter here. "off:start" has 9 characters, so the last 6 are compared from position 3.
    std::vector<std::string> starts;
    for (const std::string& e : events)
        if (e.size() > 6 && e.compare(e.size() - 6, 6, ":start") == 0) starts.push_back(e);
    // "doomed" and "lone" are missing, while "b" starts although its neighbour on the same object
    // was removed. "off" keeps its place ahead of "d" despite being switched off and on again.
    EXPECT_EQ(starts, (std::vector<std::string>{"a:start", "b:start", "off:start", "d:start"}));
    EXPECT_EQ(t.engine.find("Doomed"), nullptr);
}

TEST_F(LifecycleTest, ObjectsSetAsideAreOutOfEverySceneUntilBroughtBack) {
    Object *spare = nullptr, *inner = nullptr;
    t.loadScene("first", [&](Engine& e) {
        e.create("Old");
        spare = &e.create("Spare");
        // Only an inactive object can be set aside. Inner keeps its own flag on, so it wakes as
        // soon as Spare is activated.
        spare->setActive(false);
        inner = &e.create("Inner", spare);
        inner->add<Recorder>("inner");
        e.create("Live").add<Recorder>("live");
    });
    Object* live = t.engine.find("Live");
    EXPECT_FALSE(t.engine.setAside(*live)) << "an active object stays where it is";
    ASSERT_TRUE(t.engine.setAside(*spare));
    EXPECT_FALSE(t.engine.setAside(*spare)) << "once is enough";
    EXPECT_EQ(t.engine.find("Spare"), nullptr);
    EXPECT_EQ(t.engine.findAll<Recorder>(true).size(), 1u) << "no walk sees it";

    // Created after the first load, so the first unload it hears of is the one that load of
    // "second" causes.
    UnloadWatch watch(t.engine);
    events.clear();
    Object* root = nullptr;
    t.loadScene("second", [&](Engine& e) {
        root = &e.create("Root");
        e.bringBack(*spare, root);
    });
    EXPECT_EQ(watch.seen, std::vector<bool>{true}) << "told before the old scene goes";
    EXPECT_EQ(events, (std::vector<std::string>{"live:disabled", "live:destroyed"})) << "the spare survived the load";
    // The same object as before, not a copy: its address is unchanged, and its path now runs
    // through the new parent.
    EXPECT_EQ(t.engine.find("Root/Spare/Inner"), inner);
    EXPECT_EQ(inner->sceneHandle(), root->sceneHandle()) << "in the scene it was brought into";
    EXPECT_EQ(spare->parent(), root);
    EXPECT_FALSE(inner->activeInHierarchy());
    spare->setActive(true);
    EXPECT_EQ(events.back(), "inner:enabled");

    // Unloaded with the scene it was brought into, like any of its objects.
    t.engine.frame();
    events.clear();
    t.loadScene("third", [](Engine&) {});
    // Inner is active by now, so it is disabled before it is destroyed.
    EXPECT_EQ(events, (std::vector<std::string>{"inner:disabled", "inner:destroyed"}));
}

TEST_F(LifecycleTest, AnObjectSetAsideGoesWithTheEngineAndBackAsARoot) {
    {
        // An engine of its own, not the fixture's: it ends inside the test body, while the journal
        // still points at the list, so its last hooks are recorded.
        sc::test::TestEngine own;
        Object* spare = nullptr;
        own.loadScene("s", [&](Engine& e) {
            spare = &e.create("Spare");
            spare->add<Recorder>("spare");
        });
        // Done after the load, so the Recorder has already been created and enabled, and its
        // disabled hook runs here, ahead of the clear.
        spare->setActive(false);
        ASSERT_TRUE(own.engine.setAside(*spare));
        events.clear();
        own.loadScene("t", [&](Engine& e) { e.bringBack(*spare, nullptr); });
        EXPECT_EQ(own.engine.find("Spare"), spare);
        EXPECT_TRUE(own.engine.roots().back() == spare) << "the last root of the scene being built";
        spare->setActive(false);
        ASSERT_TRUE(own.engine.setAside(*spare));
        events.clear();
    }
    // No disabled entry comes first, because the behaviour was already off when it was set aside.
    EXPECT_EQ(events, (std::vector<std::string>{"spare:destroyed"})) << "its destroyed hook still runs";
}

}  // namespace
