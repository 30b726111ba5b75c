// Bodies: drag, forces and velocity changes, kinematic switching, gravity, moves by scripts and
// values a body cannot take.

#include "platform/physics/physics_fixture.h"
#include "platform/physics/pose_watch.h"

#include <cmath>
#include <stdexcept>

using namespace sky;
using namespace sky::test;

namespace {
class BodyTest : public PhysicsFixture {};

// A step listener on a scene object that throws on one side of the step and counts the other.
class BrokenListener : public Component, public StepListener {
    SKY_COMPONENT(BrokenListener)
public:
    // Picks the side that throws: true for before_step, false for after_step.
    bool throw_before = true;
    int before = 0, after = 0;
    void before_step(double) override {
        // Counted before the throw, so the count includes the calls that fail.
        ++before;
        if (throw_before) throw std::runtime_error("broken before the step");
    }
    void after_step(double) override {
        ++after;
        if (!throw_before) throw std::runtime_error("broken after the step");
    }
};

// A well-behaved listener, registered after the broken one to show that an exception does not cut
// the round short.
struct CountingListener : StepListener {
    int before = 0, after = 0;
    void before_step(double) override { ++before; }
    void after_step(double) override { ++after; }
};
} // namespace

TEST_F(BodyTest, DragTakesItsShareOfTheVelocityEverySecond) {
    // The bounds are rough limits to read by eye; the power formula in the loop is the close
    // check. Drag 1 gives 0.98^50 = 0.364, so 3.64 m/s is left of 10, and drag 10 gives 0.8^50,
    // about 0.00014 m/s.
    struct Case {
        float drag;
        float min_left, max_left; // of 10 m/s, after one second
    };
    // Per step v *= 1 - drag * 0.02: 0.01 barely slows, 1 leaves a third, 10 nearly stops.
    for (const Case c :
         {Case{0, 10, 10}, Case{0.01f, 9.89f, 9.91f}, Case{1, 3.63f, 3.65f}, Case{10, 0, 0.001f}}) {
        SCOPED_TRACE(c.drag);
        // Gravity is off, so drag alone changes the speed.
        Rigidbody& b = ball("Ball", Vec3(0), 1, false);
        b.set_drag(c.drag);
        b.set_velocity(Vec3(10, 0, 0));
        steps(50);
        const float left = glm::length(b.velocity());
        EXPECT_GE(left, c.min_left);
        EXPECT_LE(left, c.max_left);
        EXPECT_NEAR(left, 10 * std::pow(1 - c.drag * 0.02f, 50.0f), 1e-3f);
        engine.destroy(b.game_object());
        steps(1);
    }
}

TEST_F(BodyTest, AStepListenerThatThrowsIsLoggedAndTheStepGoesOn) {
    for (const bool throw_before : {true, false}) {
        SCOPED_TRACE(throw_before ? "before the step" : "after the step");
        LogCapture log;
        Rigidbody& b = ball("Ball", Vec3(0, 10, 0));
        auto& broken = add<BrokenListener>("Listener");
        broken.throw_before = throw_before;
        CountingListener next;
        world.add_listener(&broken);
        world.add_listener(&next);
        steps(10);
        // The world was given plain pointers, so both listeners are taken out before `next` leaves
        // scope and the broken one's object is destroyed.
        world.remove_listener(&broken);
        world.remove_listener(&next);
        // Ten on both sides in both rounds: a listener that threw before the step is still called
        // after it, and is not dropped for later steps.
        EXPECT_EQ(broken.before, 10);
        EXPECT_EQ(broken.after, 10);
        EXPECT_EQ(next.before, 10) << "the listener after it runs";
        EXPECT_EQ(next.after, 10);
        // Ten steps are 0.2 s of falling, about 0.2 m, which puts the ball near 9.8.
        EXPECT_LT(b.game_object().transform().position().y, 9.9f) << "the body still falls";
        EXPECT_TRUE(log.contains("Listener:BrokenListener")) << "the log names the listener";
        engine.destroy(b.game_object());
        engine.destroy(broken.game_object());
        steps(1);
    }
}

// The field is written without set_drag, so the step itself has to pick the value up. Drag 10 for
// 50 steps leaves 10 * 0.8^50 m/s, far below the limit.
TEST_F(BodyTest, DragWrittenAsAFieldReachesTheBodyAtTheNextStep) {
    Rigidbody& b = ball("Ball", Vec3(0), 1, false);
    b.set_velocity(Vec3(0, 0, 10));
    b.drag = 10; // as the driver's "set" or a scene script would write it
    steps(50);
    EXPECT_LT(glm::length(b.velocity()), 0.001f);
}

TEST_F(BodyTest, VelocityChangesIgnoreMassAndFollowTheChosenFrame) {
    // The body faces +x (turned 90° about y), so its own forward is the world's +x.
    struct Case {
        ForceMode mode;
        float mass;
        bool local;
        Vec3 expected; // velocity after the push (and one step for the gradual modes)
    };
    // Along z, so the frame shows in the result: a local push ends up on x, a world push stays on
    // z.
    const Vec3 push(0, 0, 3);
    // A velocity change gives the full 3 at any mass; an impulse is divided by mass, 3 / 2 = 1.5.
    // Acceleration acts for one step, 3 * 0.02 = 0.06, and force does both, 3 / 2 * 0.02 = 0.03.
    const std::vector<Case> cases = {
        {ForceMode::velocity_change, 1, true, {3, 0, 0}},
        {ForceMode::velocity_change, 800, true, {3, 0, 0}},
        {ForceMode::velocity_change, 800, false, {0, 0, 3}},
        {ForceMode::impulse, 2, false, {0, 0, 1.5f}},
        {ForceMode::acceleration, 1, true, {0.06f, 0, 0}},
        {ForceMode::acceleration, 800, true, {0.06f, 0, 0}},
        {ForceMode::force, 2, false, {0, 0, 0.03f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << int(c.mode) << " mass " << c.mass << " local " << c.local);
        Rigidbody& b = crate("Crate", Vec3(0), Vec3(1), c.mass);
        // Otherwise the steps below would add a falling speed on y, which is expected to stay 0.
        b.set_use_gravity(false);
        b.transform().local_rotation = math::euler(0, 90, 0);
        steps(1); // the turn reaches the body
        if (c.local)
            b.add_relative_force(push, c.mode);
        else
            b.add_force(push, c.mode);
        // These two modes build up velocity over a step, while the other two have changed it by
        // the time the call returns.
        if (c.mode == ForceMode::force || c.mode == ForceMode::acceleration) steps(1);
        const Vec3 v = b.velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
        engine.destroy(b.game_object());
        steps(1);
    }
}

TEST_F(BodyTest, KinematicOnAndOffWithoutAJump) {
    Rigidbody& b = crate("Crate", Vec3(0, 10, 0));
    steps(25); // falling at about 5 m/s
    const Vec3 before = b.position();
    ASSERT_LT(b.velocity().y, -4.0f);

    b.set_kinematic(true);
    // Compared exactly, with no step in between: the switch itself must not move the body or its
    // transform.
    EXPECT_EQ(b.position(), before);
    EXPECT_EQ(b.transform().position(), before);
    steps(10);
    EXPECT_EQ(b.position(), before) << "a kinematic body ignores gravity";

    // Moved by a script while kinematic, then dynamic again: it starts from there, at rest.
    const Vec3 moved = before + Vec3(2, 0, 0);
    b.transform().local_position = moved;
    steps(1);
    EXPECT_EQ(b.position(), moved);
    // The script's move was 2 m in one step, which as a speed would be 100 m/s. None of it may
    // carry over into the dynamic body.
    b.set_kinematic(false);
    EXPECT_EQ(b.position(), moved);
    EXPECT_EQ(b.velocity(), Vec3(0));
    steps(1);
    // The step updates velocity first and then moves by it, so the drop is 9.81 * 0.02 * 0.02 =
    // 0.0039 m, not the half of that which the exact formula gives. The tolerance is tight enough
    // to tell them apart.
    EXPECT_NEAR(b.position().y, moved.y - 9.81f * 0.02f * 0.02f, 1e-5f)
        << "one step of free fall from rest";
    EXPECT_NEAR(b.position().x, moved.x, 1e-6f);
}

TEST_F(BodyTest, AGravityChangeReachesASleepingBodyAndOutlivesTheScene) {
    wall("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Rigidbody& b = crate("Crate", Vec3(0, 0.5f, 0));
    steps(250);
    ASSERT_TRUE(b.sleeping());
    const float rest = b.position().y;

    world.set_gravity(Vec3(0, 9.81f, 0)); // upside down
    // Checked before any step: the gravity change itself wakes the body. Left asleep, it would
    // stay on the floor.
    EXPECT_FALSE(b.sleeping());
    // Half a second of falling upwards is about 1.2 m, just past the 1 m asked for.
    steps(25);
    EXPECT_GT(b.position().y, rest + 1.0f);

    // Differs from the 9.81 used elsewhere, so a scene load that reset gravity would be noticed.
    // The crate goes with the old scene, so `b` is not used after the load.
    world.set_gravity(Vec3(0, -5.81f, 0));
    load_json(R"({"scene": "Next", "objects": [{"name": "Cam"}]})");
    EXPECT_EQ(world.gravity(), Vec3(0, -5.81f, 0));
    EXPECT_EQ(world.body_count(), 0u) << "the old scene's bodies left the world with it";
}

TEST_F(BodyTest, AScriptMovingTheObjectTeleportsTheBodyWhichKeepsItsVelocity) {
    Rigidbody& b = ball("Ball", Vec3(0), 1, false);
    b.set_velocity(Vec3(1, 0, 0));
    steps(5);
    b.transform().local_position = Vec3(100, 0, 0);
    b.transform().local_rotation = math::euler(0, 45, 0);
    steps(1);
    // The teleport is taken in before the step moves the body: 100 plus 1 m/s * 0.02 s.
    EXPECT_NEAR(b.position().x, 100.02f, 1e-4f);
    EXPECT_NEAR(math::angle(b.rotation(), math::euler(0, 45, 0)), 0, 1e-3f);
    EXPECT_EQ(b.velocity(), Vec3(1, 0, 0));
}

TEST_F(BodyTest, ABodyUnderAParentWritesItsWorldPoseAndAChildColliderJoinsItsShape) {
    GameObject& parent = object("Parent");
    parent.transform().local_position = Vec3(0, 5, 0);
    parent.transform().local_rotation = math::euler(0, 30, 0);
    GameObject& car = object("Car", &parent);
    auto& rb = car.add_component<Rigidbody>();
    GameObject& shell = object("Shell", &car);
    shell.transform().local_position = Vec3(0, 0.5f, 0);
    shell.add_component<BoxCollider>().size = Vec3(2, 1, 4);
    // The collider sits on a child and is added after the body, yet it counts at once, without a
    // step.
    EXPECT_EQ(rb.colliders().size(), 1u);
    wall("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    steps(150);
    // The shell's bottom rests on the floor: the body's origin is at its bottom face.
    EXPECT_NEAR(car.transform().position().y, 0.0f, 0.02f);
    EXPECT_NEAR(rb.position().y, 0.0f, 0.02f);
}

TEST_F(BodyTest, ValuesABodyCannotTakeAreLoggedAndReplaced) {
    LogCapture log;
    GameObject& o = object("Crate");
    o.add_component<BoxCollider>().size = Vec3(1, -1, 1); // no such box
    auto& rb = o.add_component<Rigidbody>();
    // Written as fields, past the setters, so the bad values are caught by the steps that follow:
    // mass falls back to 1 and drag to 0.
    rb.mass = -3;
    rb.drag = std::nanf("");
    steps(5);
    EXPECT_EQ(rb.mass, 1);
    EXPECT_EQ(rb.drag, 0);
    EXPECT_TRUE(log.contains("mass must be above 0"));
    EXPECT_TRUE(log.contains("a box needs a size above 0"));
    EXPECT_TRUE(rb.colliders().empty());
    EXPECT_LT(rb.position().y, 0) << "still a body: it falls";
}

// What the bodies' and static colliders' sync asks before it copies a pose into the world: a
// move of the object or of any parent, a reparenting and a value that is no number are moves, a
// write of the same value is none; and looks of a round see what moved before the round.
TEST_F(BodyTest, APoseWatchSeesEveryMoveOfTheChainAndNoWriteOfTheSameValue) {
    GameObject& level = object("Level");
    GameObject& group = object("Group", &level);
    GameObject& box = object("Box", &group);
    GameObject& other = object("Other");
    PoseWatch watch;
    EXPECT_TRUE(watch.moved(box)) << "the first look";
    EXPECT_FALSE(watch.moved(box));
    level.transform().local_position = level.transform().local_position;
    group.transform().local_rotation = Quat(1, 0, 0, 0);
    EXPECT_FALSE(watch.moved(box)) << "the same values written again";
    group.transform().local_position.y = 0.0f;
    group.transform().local_position.y = -0.0f;
    EXPECT_FALSE(watch.moved(box)) << "a zero of the other sign is the same place";
    level.transform().local_scale.x = 2;
    EXPECT_TRUE(watch.moved(box)) << "the level scaled";
    EXPECT_FALSE(watch.moved(box));
    group.set_parent(&other, false);
    EXPECT_TRUE(watch.moved(box)) << "the group under another parent";
    EXPECT_FALSE(watch.moved(box));
    other.transform().local_position.x = std::nanf("");
    EXPECT_TRUE(watch.moved(box)) << "no number";
    EXPECT_TRUE(watch.moved(box)) << "no number is unequal to itself, at every look";
    other.transform().local_position.x = 1;
    EXPECT_TRUE(watch.moved(box));
    EXPECT_FALSE(watch.moved(box));
    watch.forget();
    EXPECT_TRUE(watch.moved(box)) << "a look after forget is a first look";

    // Two boxes under one group, looked at in rounds as the static colliders are.
    GameObject& box2 = object("Box2", &group);
    PoseWatch watch2;
    PoseRound round;
    const auto look = [&] {
        round.next();
        return std::pair{watch.moved(box, round), watch2.moved(box2, round)};
    };
    EXPECT_EQ(look(), std::pair(false, true)) << "the second box is new";
    EXPECT_EQ(look(), std::pair(false, false));
    group.transform().local_position.z += 1;
    EXPECT_EQ(look(), std::pair(true, true)) << "their group moved";
    box2.transform().local_position.z += 1;
    EXPECT_EQ(look(), std::pair(false, true)) << "one box moved";
    EXPECT_EQ(look(), std::pair(false, false));
}
