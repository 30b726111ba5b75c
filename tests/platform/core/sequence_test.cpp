// Sequences: first step at once, children, stopping, errors, and no leaked coroutine frames.

#include "fixture.h"

using namespace sky;
using namespace sky::test;
using ::testing::ElementsAre;

namespace {

// Sequences that log to the journal where they start, resume and end. A line saying "unreachable"
// stands behind a point where the sequence has to die, so its absence is the proof.
class Runner : public Component {
    SKY_COMPONENT(Runner)
public:
    Ref<GameObject> missing;

    Sequence Child(std::string tag, double seconds) {
        journal().push_back(tag + " begins");
        // With 0 seconds the child does not suspend at all, so both lines are logged while the
        // parent is still inside its co_await.
        if (seconds > 0) co_await wait(seconds);
        journal().push_back(tag + " ends");
    }
    Sequence Parent() {
        journal().push_back("parent begins");
        co_await Child("inline", 0);
        journal().push_back("after inline");
        co_await Child("waiting", 0.1);
        journal().push_back("parent ends");
    }
    Sequence Instant() { co_return; }
    Sequence ManyInstantChildren(int n) {
        // Each child finishes without suspending. If every return to the parent nested another
        // resume, a large n would overflow the stack.
        for (int i = 0; i < n; ++i)
            co_await Instant();
        journal().push_back("many done");
    }
    // The tag is taken by value so that it lives in the coroutine frame; a reference would dangle
    // once the caller's temporary string is gone.
    Sequence Forever(std::string tag) {
        for (;;) {
            journal().push_back(tag);
            co_await next_frame();
        }
    }
    Sequence Broken() {
        journal().push_back("broken begins");
        // Puts the throw into a later frame, so the error surfaces while the scheduler resumes the
        // sequence and not inside start_sequence.
        co_await next_frame();
        missing->set_active(false); // throws: never set
        journal().push_back("broken unreachable");
    }
    Sequence ParentOfBroken() {
        co_await Broken();
        journal().push_back("parent of broken unreachable");
    }
    Sequence StopsItself() {
        journal().push_back("stopper begins");
        // The sequence is still executing here, so its frame cannot be freed yet; that has to wait
        // until it suspends at the next line.
        stop_all_sequences();
        co_await next_frame(); // destroyed here
        journal().push_back("stopper unreachable");
    }
    Sequence Pausable() {
        co_await wait(1.0);
        journal().push_back("pausable done");
    }
    // Makes Pausable callable by name, which is how call_op reaches it.
    static void declare(TypeBuilder<Runner>& t) { t.op("Pausable", &Runner::Pausable); }
};

} // namespace

class SequenceTest : public SceneFixture {
protected:
    // The base fixture is built before this member, so frames it may hold are part of the
    // baseline.
    SequenceTest() : frames_before(Sequence::live_frames()) {}
    ~SequenceTest() override = default;
    // Loads an empty scene and applies it at once, without running a frame. That destroys the
    // test's objects and their sequences, so any frame above the baseline has leaked. The count
    // must come last.
    void TearDown() override {
        engine.load_scene(std::make_shared<SceneDesc>());
        engine.apply_scene_change();
        EXPECT_EQ(Sequence::live_frames(), frames_before) << "a coroutine frame leaked";
    }
    int64_t frames_before;
};

TEST_F(SequenceTest, ChildThatDoesNotWaitRunsInlineAndAWaitingOneResumesItsParent) {
    auto& r = add<Runner>("R");
    // All five entries appear during this call: the parent runs through the inline child and stops
    // only at the 0.1 s wait of the second one.
    r.start_sequence(r.Parent(), "Parent");
    EXPECT_THAT(journal(), ElementsAre("parent begins", "inline begins", "inline ends",
                                       "after inline", "waiting begins"));
    run_for(0.2);
    EXPECT_THAT(entries("parent ends"), ElementsAre("parent ends"));
    EXPECT_FALSE(r.sequence_running("Parent"));
}

TEST_F(SequenceTest, LongChainOfInstantChildrenDoesNotGrowTheStack) {
    auto& r = add<Runner>("R");
    // An id of 0 means there is nothing left to track. A refused start returns 0 too, so the
    // journal entry is what shows that the work was done.
    EXPECT_EQ(r.start_sequence(r.ManyInstantChildren(200000), "Many"), 0u)
        << "finished within its first step";
    EXPECT_THAT(entries("many"), ElementsAre("many done"));
}

TEST_F(SequenceTest, StopByNameEndsOnlyThoseSequences) {
    auto& r = add<Runner>("R");
    r.start_sequence(r.Forever("a"), "A");
    r.start_sequence(r.Forever("b"), "B");
    step();
    r.stop_sequence(std::string_view("A"));
    // Both sequences logged in their first step and in the frame before the stop; clearing leaves
    // only what runs afterwards.
    journal().clear();
    step(2);
    EXPECT_THAT(journal(), ElementsAre("b", "b"));
    EXPECT_FALSE(r.sequence_running("A"));
    EXPECT_TRUE(r.sequence_running("B"));
}

TEST_F(SequenceTest, SequenceOperationStartsByNameThroughTheOperationsTable) {
    auto& r = add<Runner>("R");
    // Calling an operation that returns a Sequence starts it under the operation's name, so it can
    // be looked up as "Pausable".
    EXPECT_TRUE(succeeded(call_op(r, "Pausable")));
    EXPECT_TRUE(r.sequence_running("Pausable"));
    run_for(1.1);
    EXPECT_THAT(entries("pausable"), ElementsAre("pausable done"));
}

TEST_F(SequenceTest, DeactivatingTheOwnerStopsItsSequencesAndTheyStayStopped) {
    auto& r = add<Runner>("R");
    r.start_sequence(r.Forever("tick"), "T");
    r.game_object().set_active(false);
    // Activating the object again must not revive the sequence; it was removed, not suspended.
    r.game_object().set_active(true);
    journal().clear();
    step(3);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(engine.scheduler().sequence_count(), 0u);
}

TEST_F(SequenceTest, InactiveObjectCannotStartASequence) {
    LogCapture log;
    auto& r = add<Runner>("R");
    r.game_object().set_active(false);
    // Calling Forever has already created a coroutine frame, so the refused sequence must be freed
    // as well; TearDown would count it otherwise.
    EXPECT_EQ(r.start_sequence(r.Forever("x"), "X"), 0u);
    EXPECT_TRUE(journal().empty()) << "not even the first step";
    EXPECT_TRUE(log.contains("inactive"));
}

TEST_F(SequenceTest, DisablingTheComponentDoesNotStopItsSequences) {
    auto& r = add<Runner>("R");
    r.start_sequence(r.Forever("tick"), "T");
    // Only deactivating the object stops sequences. A disabled component keeps its sequences, so
    // "tick" still comes once a frame.
    r.set_enabled(false);
    journal().clear();
    step(2);
    EXPECT_THAT(journal(), ElementsAre("tick", "tick"));
}

TEST_F(SequenceTest, MissingReferenceEndsTheSequenceAndItsParentsWithALogLine) {
    LogCapture log;
    auto& r = add<Runner>("R");
    r.start_sequence(r.ParentOfBroken(), "P");
    // The first of these frames resumes Broken, which throws on the unset reference. The error
    // passes up to the waiting parent and ends it too, so neither "unreachable" line is logged and
    // the count is 0.
    step(3);
    EXPECT_THAT(journal(), ElementsAre("broken begins"));
    EXPECT_EQ(engine.scheduler().sequence_count(), 0u);
    EXPECT_TRUE(log.contains("missing reference"));
    EXPECT_TRUE(log.contains("R:Runner"));
}

TEST_F(SequenceTest, SequenceThatStopsItselfEndsAtItsNextWait) {
    auto& r = add<Runner>("R");
    r.start_sequence(r.StopsItself(), "S");
    step(2);
    EXPECT_THAT(journal(), ElementsAre("stopper begins"));
    EXPECT_EQ(engine.scheduler().sequence_count(), 0u);
}

TEST_F(SequenceTest, SceneLoadDestroysPendingSequencesAndDelayedCalls) {
    load_json(R"({"objects":[{"name":"R","components":[{"type":"Recorder"}]}]})");
    auto* rec = engine.find_path("R")->get_component<Recorder>();
    rec->start_sequence(rec->Steps(), "Steps");
    rec->invoke("Ping", 0.1);
    auto& r = add<Runner>("Runner");
    r.start_sequence(r.Forever("x"), "X");
    r.start_sequence(r.Parent(), "Parent"); // suspended inside a child
    // Steps, X and Parent make three. The child that Parent is waiting in is not counted
    // separately.
    EXPECT_EQ(engine.scheduler().sequence_count(), 3u);
    load_json(R"({"objects":[]})");
    EXPECT_EQ(engine.scheduler().sequence_count(), 0u);
    EXPECT_EQ(engine.scheduler().call_count(), 0u);
    journal().clear();
    // Longer than the 0.1 s of the delayed call and of the waiting child, so anything left behind
    // would have logged by now.
    run_for(0.5);
    EXPECT_TRUE(journal().empty());
}

TEST_F(SequenceTest, ASequenceWhoseOwnerWasDestroyedBehindItsSchedulersBackLapses) {
    // A scheduler the engine does not know about, so nothing tells it when the owner goes.
    Clock clock;
    Scheduler other(clock);
    auto& rec = add<Recorder>("R");
    // Starting runs the first step at once, which logs "R.Steps 1" while the owner still exists.
    EXPECT_NE(other.start(rec, rec.Steps(), "Steps"), 0u);
    EXPECT_EQ(other.count(rec), 1u);
    engine.destroy(rec.game_object());
    step();
    clock.frame += 1; // the step's wait is over: resuming it would run on the destroyed owner
    // The scheduler has to notice by itself that the owner is gone: it drops the sequence without
    // resuming it, so no second entry appears.
    other.run_due();
    EXPECT_THAT(entries("R.Steps"), ElementsAre("R.Steps 1"));
    EXPECT_EQ(other.sequence_count(), 0u);
}
