// The lifecycle and the order of one frame.

#include "fixture.h"
#include "platform/ui/button.h"

#include <stdexcept>

using namespace sky;
using namespace sky::test;
using ::testing::ElementsAre;

namespace {

// A and B are active and C is an inactive child of B. The tests rely on A standing before B,
// because callbacks are expected in that order, and on C having had no callback until a test wakes
// it.
constexpr const char* two_objects = R"({
  "scene": "Order",
  "objects": [
    {"name": "A", "components": [{"type": "Recorder"}]},
    {"name": "B", "components": [{"type": "Recorder"}],
     "children": [{"name": "C", "active": false, "components": [{"type": "Recorder"}]}]}
  ]
})";

// Logs a sequence step, a delayed call and the physics step around the frame's own callbacks.
class FrameProbe : public Component {
    SKY_COMPONENT(FrameProbe)
public:
    void start() override {
        journal().push_back("start");
        start_sequence(Loop(), "Loop");
    }
    void fixed_update() override { journal().push_back("fixed_update"); }
    void update() override {
        journal().push_back("update");
        // The call is given by name, which is why `declare` registers `Call` as an op.
        invoke("Call", 0);
        // `victim` must be set before the flag is raised. The call only marks the object, so its
        // on_destroy is logged later in the frame than this update.
        if (destroy_in_update) engine().destroy(*victim);
    }
    void late_update() override { journal().push_back("late_update"); }
    void Call() { journal().push_back("delayed call"); }
    Sequence Loop() {
        for (;;) {
            // Waiting before logging keeps the first pass out of the frame that starts the
            // sequence; from then on it logs one step each time it resumes.
            co_await next_frame();
            journal().push_back("sequence step");
        }
    }
    bool destroy_in_update = false;
    GameObject* victim = nullptr;
    static void declare(TypeBuilder<FrameProbe>& t) { t.op("Call", &FrameProbe::Call); }
};

// Logs nothing but its destruction, so the victim adds exactly one entry to the frame order under
// test.
class Mourner : public Component {
    SKY_COMPONENT(Mourner)
public:
    void on_destroy() override { journal().push_back("on_destroy"); }
};

class Spawner : public Component {
    SKY_COMPONENT(Spawner)
public:
    void update() override {
        // Creates the object while the update pass is still going on; the flag keeps it to a
        // single object over several frames.
        if (!done) engine().create_object("Late").add_component<Recorder>();
        done = true;
    }
    bool done = false;
};

class Careless : public Component {
    SKY_COMPONENT(Careless)
public:
    // The tests leave this empty on purpose, so that using it in `update` throws between the two
    // journal entries.
    Ref<GameObject> target;
    void update() override {
        journal().push_back("before");
        target->set_active(false); // never set: throws
        journal().push_back("after");
    }
};
// A system that throws from one of its hooks.
class FaultySystem : public System {
public:
    // `hook` is the name of the one hook that will throw; the others do nothing.
    explicit FaultySystem(std::string hook) : hook_(std::move(hook)) {}
    void input() override { fail("input"); }
    void physics_step(double) override { fail("physics_step"); }
    void render() override { fail("render"); }
    void scene_unloading(Scene&) override { fail("scene_unloading"); }
    void scene_loaded(Scene&) override { fail("scene_loaded"); }

private:
    void fail(const char* hook) const {
        // `hook_` is a std::string, so this compares the text and not the pointers.
        if (hook_ == hook) throw std::runtime_error(std::string("broken ") + hook);
    }
    std::string hook_;
};
} // namespace

using LifecycleTest = SceneFixture;

TEST_F(LifecycleTest, SceneLoadAwakesAndEnablesEveryActiveObjectBeforeAnyStart) {
    // Loading applies the scene at once, and the expected entries include the starts although no
    // frame has been stepped. C is inactive and so leaves no entry.
    load_json(two_objects);
    EXPECT_THAT(journal(), ElementsAre("A.awake", "A.on_enable", "B.awake", "B.on_enable",
                                       "A.start", "B.start"));
    journal().clear();
    step();
    // Updates finish for both objects before the first late_update begins.
    EXPECT_THAT(journal(), ElementsAre("A.update", "B.update", "A.late_update", "B.late_update"));
}

TEST_F(LifecycleTest, ObjectActivatedLaterAwakesThenStartsBeforeItsNextUpdate) {
    load_json(two_objects);
    step();
    journal().clear();
    // awake and on_enable run inside this call, before any frame; start waits for the next frame.
    engine.find_path("B/C")->set_active(true);
    EXPECT_THAT(journal(), ElementsAre("C.awake", "C.on_enable"));
    journal().clear();
    step();
    EXPECT_THAT(entries("C."), ElementsAre("C.start", "C.update", "C.late_update"));
    // A second activation cycle runs on_enable again, but never awake or start.
    journal().clear();
    // Both switches happen between frames, yet each still gives its own callback rather than
    // cancelling out.
    engine.find_path("B/C")->set_active(false);
    engine.find_path("B/C")->set_active(true);
    step();
    EXPECT_THAT(entries("C."),
                ElementsAre("C.on_disable", "C.on_enable", "C.update", "C.late_update"));
}

TEST_F(LifecycleTest, DeactivatingAParentStopsItsActiveChildren) {
    load_json(two_objects);
    // C has to be active in its own right first, otherwise stopping B would have nothing to stop
    // in it.
    engine.find_path("B/C")->set_active(true);
    step();
    journal().clear();
    engine.find_path("B")->set_active(false);
    EXPECT_THAT(journal(), ElementsAre("B.on_disable", "C.on_disable"));
    // C keeps its own flag while its parent is off; only its state in the hierarchy changes. Its
    // on_disable comes after the parent's.
    EXPECT_TRUE(engine.find_path("B/C")->active_self());
    EXPECT_FALSE(engine.find_path("B/C")->active_in_hierarchy());
    journal().clear();
    step();
    EXPECT_THAT(journal(), ElementsAre("A.update", "A.late_update"));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsWhenFirstEnabled) {
    auto& r = add<Recorder>("R");
    // awake and on_enable already ran when the component was added. Disabling it before the first
    // frame holds back start, which then comes after the second on_enable.
    r.set_enabled(false);
    step();
    EXPECT_THAT(journal(), ElementsAre("R.awake", "R.on_enable", "R.on_disable"));
    journal().clear();
    r.set_enabled(true);
    step();
    EXPECT_THAT(journal(), ElementsAre("R.on_enable", "R.start", "R.update", "R.late_update"));
}

TEST_F(LifecycleTest, OneFrameRunsInTheWrittenOrder) {
    RecordingSystem sys;
    engine.add_system(&sys);
    auto& probe = add<FrameProbe>("P");
    auto& victim = object("Victim");
    victim.add_component<Mourner>();
    probe.victim = &victim;
    // Gets start and the first wait of the sequence out of the way, so that the measured frame
    // holds only what recurs, plus the destruction.
    step(); // start, first update
    journal().clear();
    probe.destroy_in_update = true;
    // 0.02 s frame at a 0.02 s physics step: exactly one physics step this frame.
    engine.frame(0.02);
    // The victim is destroyed during update, but on_destroy comes after late_update and before
    // render, so the object is gone by the time the frame is drawn.
    EXPECT_THAT(journal(), ElementsAre("system.input", "fixed_update", "system.physics_step",
                                       "update", "delayed call", "sequence step", "late_update",
                                       "on_destroy", "system.render"));
    // The engine belongs to the fixture and outlives this local system, so the system must be
    // taken out before it goes out of scope.
    engine.remove_system(&sys);
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
    auto& a = add<Recorder>("A");
    auto& b = add<Recorder>("B");
    step();
    journal().clear();
    // A Ref turns empty when its object is destroyed, so it can be tested afterwards, when `b`
    // itself may no longer be touched.
    Ref<GameObject> ref = &b.game_object();
    engine.destroy(b.game_object());
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    EXPECT_TRUE(b.game_object().marked_for_destruction());
    step();
    EXPECT_FALSE(ref);
    // Marked objects get no more updates, only the farewell callbacks.
    EXPECT_THAT(journal(),
                ElementsAre("A.update", "A.late_update", "B.on_disable", "B.on_destroy"));
    (void)a;
}

TEST_F(LifecycleTest, MarkedObjectNeverStarts) {
    auto& r = add<Recorder>("R");
    // Marked before its first frame: awake and on_enable ran on adding, and the frame goes
    // straight to the farewell callbacks without a start.
    engine.destroy(r.game_object());
    step();
    EXPECT_THAT(journal(), ElementsAre("R.awake", "R.on_enable", "R.on_disable", "R.on_destroy"));
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsInGameTime) {
    auto& r = add<Recorder>("R");
    Ref<GameObject> ref = &r.game_object();
    engine.destroy(r.game_object(), 0.5);
    // 0.45 s is 27 frames of 1/60 s, just short of the delay of 0.5.
    run_for(0.45);
    EXPECT_TRUE(ref);
    engine.clock().time_scale = 0;
    run_for(2.0);
    EXPECT_TRUE(ref) << "game time stands still at time scale 0";
    engine.clock().time_scale = 1;
    // With the 2 s at time scale 0 not counted, this brings game time to 0.55 s, past the delay.
    run_for(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildren) {
    auto& parent = object("P");
    auto& child = add<Recorder>("C", &parent);
    Ref<Recorder> ref = &child;
    engine.destroy(parent);
    step();
    EXPECT_FALSE(ref);
    // The count covers parent and child alike, so zero means that neither was left behind.
    EXPECT_EQ(engine.object_count(), 0u);
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartOnTheNextFrame) {
    add<Spawner>("S");
    // Late is created in the middle of this frame's updates. It awakes and is enabled at once but
    // gets no update or late_update yet.
    step();
    EXPECT_THAT(entries("Late."), ElementsAre("Late.awake", "Late.on_enable"));
    step();
    EXPECT_THAT(entries("Late."), ElementsAre("Late.awake", "Late.on_enable", "Late.start",
                                              "Late.update", "Late.late_update"));
}

TEST_F(LifecycleTest, MissingReferenceStopsOnlyThatHandler) {
    LogCapture log;
    add<Careless>("C");
    add<Recorder>("R");
    // Two frames, so that a handler that throws is seen to be called again and not switched off
    // after its first failure.
    step(2);
    EXPECT_THAT(entries("before"), ElementsAre("before", "before"))
        << "it keeps being called every frame";
    EXPECT_TRUE(entries("after").empty());
    EXPECT_EQ(entries("R.update").size(), 2u) << "other components run on";
    EXPECT_TRUE(log.contains("C:Careless")) << "the log names the object and component";
    EXPECT_TRUE(log.contains("missing reference"));
}

TEST_F(LifecycleTest, ASystemThatThrowsIsLoggedAndTheFrameGoesOn) {
    for (const char* hook :
         {"input", "physics_step", "render", "scene_unloading", "scene_loaded"}) {
        SCOPED_TRACE(hook);
        // Also drops the farewell entries left when the previous round's scene was replaced by the
        // empty one.
        journal().clear();
        LogCapture log;
        FaultySystem faulty(hook);
        RecordingSystem after;
        // The faulty system is added first, so an exception that got through would keep `after`
        // from being called.
        engine.add_system(&faulty);
        engine.add_system(&after);
        // Unloads the scene before it and loads a new one, so both scene hooks get their turn
        // while the faulty system is registered.
        load_json(two_objects);
        step(1, 0.02); // one physics step
        // Both systems are locals of this round and must leave the engine before they are
        // destroyed.
        engine.remove_system(&faulty);
        engine.remove_system(&after);
        EXPECT_THAT(entries("system."),
                    ElementsAre("system.input", "system.physics_step", "system.render"))
            << "the systems after it still run";
        EXPECT_THAT(entries("A."),
                    ElementsAre("A.awake", "A.on_enable", "A.start", "A.update", "A.late_update"));
        EXPECT_TRUE(log.contains(std::string("broken ") + hook));
        // Clears out the objects, so that the next round finds a single A, and leaves a scene for
        // the next load to unload.
        load_json(R"({"scene": "Empty", "objects": []})");
    }
}

TEST_F(LifecycleTest, ButtonClickCallsItsBindingsOnlyWhenInteractable) {
    auto& r = add<Recorder>("R");
    auto& b = add<Button>("B");
    // Bindings run in the order they are added. The one with no target stands between two good
    // ones, so the last entry shows that the walk went on past it.
    b.onClick.push_back(Binding{&r.game_object(), &type_of<Recorder>(), "PingInt", 7});
    b.onClick.push_back(Binding{nullptr, &type_of<Recorder>(), "Ping", {}}); // empty target
    b.onClick.push_back(Binding{&r.game_object(), &type_of<Recorder>(), "Ping", {}});
    LogCapture log;
    b.on_pointer_click();
    EXPECT_THAT(entries("R.P"), ElementsAre("R.PingInt 7", "R.Ping"))
        << "a broken binding does not stop the rest";
    journal().clear();
    // Two separate reasons to ignore a click. `interactable` is set back to true before the object
    // is deactivated, so that the second click is stopped by inactivity alone.
    b.interactable = false;
    b.on_pointer_click();
    b.interactable = true;
    b.game_object().set_active(false);
    b.on_pointer_click();
    EXPECT_TRUE(entries("R.P").empty());
}

namespace {
// Switches another object on or off from its update.
// Enables its target from start() or from fixed_update().
class Enabler : public Component {
    SKY_COMPONENT(Enabler)
public:
    void start() override {
        // `in_start` picks which of the two callbacks does the enabling; the other one then leaves
        // the target alone.
        if (target && in_start) target->set_enabled(true);
    }
    void fixed_update() override {
        if (target && !in_start) target->set_enabled(true);
    }
    Component* target = nullptr;
    bool in_start = true;
};

class Switcher : public Component {
    SKY_COMPONENT(Switcher)
public:
    void update() override {
        if (target) target->set_active(turn_on);
        // Makes the switch happen once. The following frame then shows only its lasting effect,
        // and the pointer is not kept after the target is destroyed.
        target = nullptr;
    }
    GameObject* target = nullptr;
    bool turn_on = true;
};
} // namespace

TEST_F(LifecycleTest, AComponentEnabledByAnotherStartsBeforeTheUpdateOfThatFrame) {
    // Enabled by the start of one that joined after it, or in a physics step: either way after
    // the frame's first start pass has gone by it, and after idle frames with nothing to start.
    for (const bool in_start : {true, false}) {
        // The objects of the first round stay in the scene, so each round needs its own name to
        // pick out its entries.
        const std::string name = in_start ? "ByStart" : "ByStep";
        SCOPED_TRACE(name);
        auto& r = add<Recorder>(name);
        r.set_enabled(false);
        // Idle frames with `r` disabled, so its start is still owed when the enabler arrives.
        step(3);
        journal().clear();
        // Joins after `r`, so when its start runs, the start pass has already gone past `r`.
        auto& e = add<Enabler>("E" + name);
        e.in_start = in_start;
        e.target = &r;
        // One frame must bring on_enable, start and update together. A 1/60 s frame is shorter
        // than the 0.02 s physics step, so not every frame has one; the by-step case needs one to
        // fall in this frame, and changing the number of idle frames can upset that.
        step();
        EXPECT_THAT(entries(name + "."), ElementsAre(name + ".on_enable", name + ".start",
                                                     name + ".update", name + ".late_update"));
    }
}

TEST_F(LifecycleTest, AnUpdateThatSwitchesAnObjectChangesWhoRunsInThatSamePass) {
    struct Case {
        const char* what;
        bool target_first; // the switched object joined before the switcher
        bool turn_on;
        // `frame` lists what the target logs in the frame of the switch, and `next` what it logs
        // in the one after.
        std::vector<std::string> frame, next;
    };
    const std::vector<Case> cases = {
        {"a later object woken runs its update at once",
         false,
         true,
         {"T.on_enable", "T.update", "T.late_update"},
         {"T.update", "T.late_update"}},
        {"an earlier object woken waits for the next update",
         true,
         true,
         {"T.on_enable", "T.late_update"},
         {"T.update", "T.late_update"}},
        {"a later object stopped misses its update", false, false, {"T.on_disable"}, {}},
        {"an earlier object stopped has had its update",
         true,
         false,
         {"T.update", "T.on_disable"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* target = nullptr;
        Switcher* s = nullptr;
        // Order of creation is order of update. With the target first, its turn has passed when
        // the switcher runs: waking it gives only late_update that frame, and stopping it comes
        // after its update. With the target second, its turn is still to come, so it gains or
        // loses its update in the same pass.
        if (c.target_first) target = &add<Recorder>("T").game_object();
        s = &add<Switcher>("S");
        if (!c.target_first) target = &add<Recorder>("T").game_object();
        // Gets the starts over with, which is why no case lists T.start.
        step(); // both start
        // A target that is to be woken must be asleep first; the journal is cleared afterwards, so
        // this on_disable is not counted.
        if (c.turn_on) target->set_active(false);
        journal().clear();
        s->target = target;
        s->turn_on = c.turn_on;
        step();
        EXPECT_EQ(entries("T."), c.frame);
        journal().clear();
        step();
        EXPECT_EQ(entries("T."), c.next);
        // The next round uses the names T and S again, so both objects have to be gone. The step
        // carries out the destruction, and the clear drops its farewell entries.
        engine.destroy(*target);
        engine.destroy(s->game_object());
        step();
        journal().clear();
    }
}

TEST_F(LifecycleTest, ObjectsDestroyedInOneFrameGoInTheOrderOfTheScenesWhateverTheOrderMarked) {
    for (const char* name : {"A", "B", "C", "P"})
        add<Recorder>(name);
    GameObject& b = *engine.find_path("B");
    add<Recorder>("B1", &b);
    add<Recorder>("B2", &b);
    // Moves P out of the active scene, which is why it is found below as "Persistent/P".
    engine.dont_destroy_on_load(*engine.find_path("P"));
    step();
    journal().clear();
    // A child before its parent, the surviving scene's object among the active scene's.
    for (const char* path : {"B/B1", "A", "C", "B"})
        engine.destroy(*engine.find_path(path));
    engine.destroy(*engine.find_path("Persistent/P"));
    step();
    std::vector<std::string> gone;
    // Keeps only destructions and cuts each entry at its first dot, leaving the object's name.
    for (const std::string& e : journal())
        if (e.ends_with(".on_destroy")) gone.push_back(e.substr(0, e.find('.')));
    // A goes first although B1 was marked before it. B goes before its children although it was
    // marked after B1, B2 goes before B1, and the surviving scene's P comes last.
    EXPECT_THAT(gone, ElementsAre("A", "B", "B2", "B1", "C", "P"));
}

TEST_F(LifecycleTest, OnlyTheActiveLevelsObjectsUpdateAsLevelsTakeTurns) {
    // Levels of many objects each, all but one inactive, as the gameplay scene holds them: each
    // switch wakes one and stops another, and those that started earlier go on at once.
    constexpr int per_level = 100;
    std::vector<GameObject*> levels;
    for (int l = 0; l < 3; ++l) {
        GameObject& level = object("L" + std::to_string(l));
        // Switched off before its children are added, so they do not awake until the level's first
        // turn.
        level.set_active(false);
        for (int i = 0; i < per_level; ++i)
            add<Recorder>(fmt::format("L{}_{}", l, i), &level);
        levels.push_back(&level);
    }
    // The children are expected to update in the order they were added, so the comparison checks
    // order as well as number.
    auto expected = [](int l) {
        std::vector<std::string> out;
        for (int i = 0; i < per_level; ++i)
            out.push_back(fmt::format("L{}_{}.update", l, i));
        return out;
    };
    auto updates = [] {
        std::vector<std::string> out;
        for (const std::string& e : journal())
            if (e.ends_with(".update")) out.push_back(e);
        return out;
    };
    int active = -1;
    // Levels 0 and 1 each come round twice, so the list covers a first waking, where start is
    // still owed, as well as a return, where it is not.
    for (int l : {0, 1, 0, 2, 1}) {
        SCOPED_TRACE(fmt::format("level {}", l));
        // The old level is stopped before the new one is woken, so the two are never active
        // together.
        if (active >= 0) levels[size_t(active)]->set_active(false);
        levels[size_t(l)]->set_active(true);
        active = l;
        journal().clear();
        // A single frame must already give the woken level its full 100 updates, and none to the
        // level just stopped.
        step();
        EXPECT_EQ(updates(), expected(l));
    }
}
