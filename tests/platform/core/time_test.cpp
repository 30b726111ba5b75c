// Clocks, physics steps, waits and delayed calls.

#include "fixture.h"

using namespace sky;
using namespace sky::test;
using ::testing::ElementsAre;

namespace {

// Starts one wait as soon as it starts and records how far it got. The wait reads seconds and
// realtime when its body runs, so tests set them after add() but before the first frame.
class Waiter : public Component {
    SKY_COMPONENT(Waiter)
public:
    double seconds = 2.0;
    bool realtime = false;
    bool done = false;
    bool first_step = false;
    void start() override { start_sequence(Wait(), "Wait"); }
    Sequence Wait() {
        // Set ahead of the co_await, so it shows that the body ran up to its first suspension even
        // while done is still false.
        first_step = true;
        if (realtime)
            co_await wait_realtime(seconds);
        else
            co_await wait(seconds);
        done = true;
    }
};

class StepCounter : public Component {
    SKY_COMPONENT(StepCounter)
public:
    int steps = 0;
    // Stays at -1 until a step runs, which no real delta would be.
    double seen_delta = -1;
    void fixed_update() override {
        ++steps;
        // Read inside the step because the test checks the delta that is in force there, not the
        // frame's own dt.
        seen_delta = engine().clock().delta;
    }
};

class Caller : public Component {
    SKY_COMPONENT(Caller)
public:
    // Holds the frame number of each call, so a test can check how often, when and in what order
    // calls ran.
    std::vector<uint64_t> frames;
    void Tick() { frames.push_back(engine().clock().frame); }
    // Registers the method under the string that the tests pass to invoke(), is_invoking() and
    // cancel_invoke().
    static void declare(TypeBuilder<Caller>& t) { t.op("Tick", &Caller::Tick); }
};

} // namespace

using TimeTest = SceneFixture;

struct WaitCase {
    double seconds;
    double dt;
    int frames_until_done; // counted from the frame in which the sequence started
};

class WaitFrames : public SceneFixture, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitFrames, GameTimeWaitEndsOnTheFirstFrameAtOrPastItsEnd) {
    const WaitCase c = GetParam();
    auto& w = add<Waiter>("W");
    w.seconds = c.seconds;
    engine.frame(c.dt); // starts here; the first step ran at once
    EXPECT_TRUE(w.first_step);
    // The start frame above counts as one and the last step below as another, hence the 2. For 121
    // that is 1 + 119 + 1 frames; for 2 this steps zero frames, so no case may go below 2.
    step(c.frames_until_done - 2, c.dt);
    EXPECT_FALSE(w.done) << "one frame early";
    step(1, c.dt);
    EXPECT_TRUE(w.done);
}

// Each count is the start frame plus the frames needed to cover the wait: 0.5 s at 0.1 s a frame
// is 1 + 5 = 6.
INSTANTIATE_TEST_SUITE_P(Table, WaitFrames,
                         ::testing::Values(WaitCase{2.0, 1.0 / 60,
                                                    121}, // 2 s after the start frame
                                           WaitCase{0.02, 0.02, 2}, WaitCase{1.0, 0.02, 51},
                                           WaitCase{0.0, 1.0 / 60, 2}, // even 0 waits a frame
                                           WaitCase{0.5, 0.1, 6}));

// No frame is spent on starting, so 2 s at 60 frames a second takes 120 frames here, against 121
// in the table above.
TEST_F(TimeTest, SequenceStartedAtSceneLoadIsDoneAfter120FramesOf60th) {
    // The loaded scene's start runs during the load, before the first frame.
    load_json(R"({"objects":[{"name":"S","components":[{"type":"ScriptedSequence",
                 "fields":{"steps":[{"wait":2}]}}]}]})");
    auto* seq =
        engine.find_path("S")->get_component(*TypeRegistry::global().find("ScriptedSequence"));
    // Reads the field through its type description by name, afresh on each call, so the same
    // lambda serves before and after the last step.
    auto finished = [&] { return seq->type().find_field("finished")->dump(*seq).get<bool>(); };
    step(119);
    EXPECT_FALSE(finished());
    step(1);
    EXPECT_TRUE(finished());
}

TEST_F(TimeTest, TimeScaleZeroHoldsGameTimeWaitsButNotRealTimeWaits) {
    auto& game = add<Waiter>("Game");
    auto& real = add<Waiter>("Real");
    real.realtime = true;
    // Both waits are equally long, so only the kind of clock can account for one ending and the
    // other not.
    game.seconds = real.seconds = 0.5;
    engine.clock().time_scale = 0;
    run_for(2.0);
    EXPECT_FALSE(game.done);
    EXPECT_TRUE(real.done);
    EXPECT_EQ(engine.clock().game_time, 0.0);
    engine.clock().time_scale = 1;
    // The paused 2 s counted for nothing, so the full 0.5 s is still owed; the extra 0.05 s leaves
    // a few frames of margin.
    run_for(0.55);
    EXPECT_TRUE(game.done);
}

TEST_F(TimeTest, HalfTimeScaleDoublesAGameTimeWait) {
    auto& w = add<Waiter>("W");
    w.seconds = 1.0;
    engine.clock().time_scale = 0.5;
    // 1.9 s at half scale is 0.95 s of game time, short of 1.0. The next 0.15 s brings it to 1.025
    // s, which also covers the start frame.
    run_for(1.9);
    EXPECT_FALSE(w.done);
    run_for(0.15);
    EXPECT_TRUE(w.done);
}

struct StepCase {
    double time_scale;
    double dt;
    int frames;
    int expected_steps;
};

class PhysicsSteps : public SceneFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PhysicsSteps, AsManyStepsAsScaledTimeOwes) {
    const StepCase c = GetParam();
    auto& s = add<StepCounter>("S");
    engine.clock().time_scale = c.time_scale;
    step(c.frames, c.dt);
    EXPECT_EQ(s.steps, c.expected_steps);
    // With a time scale of 0 no step runs and seen_delta keeps its initial -1, so there is nothing
    // to compare.
    if (s.steps > 0) {
        EXPECT_DOUBLE_EQ(s.seen_delta, 0.02) << "inside a step the frame time is the step";
    }
}

// Expected steps are frames * dt * time_scale / 0.02 unless capped: 60 frames of 1/60 s at half
// scale give 0.5 s, so 25 steps. The 1 s hitch would owe 50.
INSTANTIATE_TEST_SUITE_P(Table, PhysicsSteps,
                         ::testing::Values(StepCase{1.0, 1.0 / 60, 60, 50},
                                           StepCase{0.5, 1.0 / 60, 60, 25},
                                           StepCase{0.0, 1.0 / 60, 60, 0},
                                           StepCase{1.0, 0.02, 100, 100},
                                           // a 1 s hitch is capped at 8 steps, the rest dropped
                                           StepCase{1.0, 1.0, 1, 8}));

TEST_F(TimeTest, ClocksSumWithoutDrift) {
    step(100, 0.02);
    // Adding 0.02 a hundred times rounds in floating point, so the sum is compared within a
    // tolerance, while the frame count must be exact.
    EXPECT_NEAR(engine.clock().game_time, 2.0, 1e-12);
    EXPECT_EQ(engine.clock().frame, 100u);
}

TEST_F(TimeTest, ZeroDelayCallRunsAtTheNextFrameEvenWhenPaused) {
    auto& c = add<Caller>("C");
    // Uses up frame 1, so the call made after it is expected in frame 2.
    step();
    c.invoke("Tick", 0);
    engine.clock().time_scale = 0;
    step();
    EXPECT_THAT(c.frames, ElementsAre(2u));
}

TEST_F(TimeTest, DelayedCallsRunInGameTimeInDueOrderAndCancelByName) {
    auto& c = add<Caller>("C");
    step();
    // The later call is queued first, so the frames checked below show that due time decides the
    // order, not the order of queuing.
    c.invoke("Tick", 0.5);
    c.invoke("Tick", 0.25);
    EXPECT_TRUE(c.is_invoking("Tick"));
    run_for(1.0);
    ASSERT_EQ(c.frames.size(), 2u);
    EXPECT_EQ(c.frames[0], 1u + 15u) << "0.25 s at 60 frames a second";
    EXPECT_EQ(c.frames[1], 1u + 30u);
    c.invoke("Tick", 0.1);
    // Cancelled before any frame runs; the 0.5 s that follows goes well past the 0.1 s delay, so a
    // surviving call would show up as a third entry.
    c.cancel_invoke("Tick");
    run_for(0.5);
    EXPECT_EQ(c.frames.size(), 2u);
    EXPECT_FALSE(c.is_invoking("Tick"));
}

TEST_F(TimeTest, DelayedCallFiresOnAnInactiveObjectAndLapsesOnADestroyedOne) {
    auto& c = add<Caller>("C");
    auto& d = add<Caller>("D");
    step();
    c.invoke("Tick", 0.1);
    d.invoke("Tick", 0.1);
    // Both calls are already pending when one object is switched off and the other destroyed.
    c.game_object().set_active(false);
    engine.destroy(d.game_object());
    run_for(0.5);
    EXPECT_EQ(c.frames.size(), 1u);
    // Zero means that the destroyed object's call has left the queue too, rather than waiting
    // there for good.
    EXPECT_EQ(engine.scheduler().call_count(), 0u);
}

TEST_F(TimeTest, UnknownDelayedOperationIsRefusedWithALogLine) {
    LogCapture log;
    auto& c = add<Caller>("C");
    c.invoke("NoSuchOp", 0);
    // Checked without stepping a frame, so the refusal has to happen inside invoke() and not when
    // the call would fall due.
    EXPECT_EQ(engine.scheduler().call_count(), 0u);
    EXPECT_TRUE(log.contains("NoSuchOp"));
}
