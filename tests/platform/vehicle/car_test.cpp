// The car controller on its ray-cast wheels: standing, driving, steering, braking, down-force,
// the control switches and the player-vehicle registry.

#include "platform/vehicle/vehicle_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {
class CarTest : public VehicleFixture {};
} // namespace

// Both rounds expect the same resting height, so the wheels' rays must pass through the trigger. A
// ray that stopped on the pad would hold the car up higher.
TEST_F(CarTest, ACarStandsOnAllFourWheelsAndATriggerPadUnderItChangesNothing) {
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "on a trigger pad" : "on the road");
        ground();
        if (pad) volume("Pad", Vec3(0, 0.05f, 0), Vec3(8, 0.3f, 8)); // reaches above the road
        CarController& c = car("Car", Vec3(0, 1, 0));
        settle();
        // The height checked next works out as 0.3 − 0.08 + 0.35 = 0.57 m, which other tests use
        // as the height of a resting car.
        EXPECT_TRUE(c.all_wheels_grounded());
        // The body rests on its springs: 0.3 m of travel less 9.81 / (4 × 30) of load, plus the
        // 0.35 m wheel, above the road.
        EXPECT_NEAR(c.transform().position().y, 0.3f - 9.81f / 120 + 0.35f, 0.01f);
        EXPECT_LT(c.speed, 0.1f);
        for (auto* o : engine.find_all_named("Car"))
            engine.destroy(*o);
        for (auto* o : engine.find_all_named("Pad"))
            engine.destroy(*o);
        for (auto* o : engine.find_all_named("Ground"))
            engine.destroy(*o);
        // Lets the destroyed objects go before the next round builds new ones under the same names
        // in the same place.
        steps(1);
    }
}

TEST_F(CarTest, FullThrottleReachesASteadyTopSpeedThatTheBodyShares) {
    // The ground reaches from −2000 to 2000. Starting at −1500, 20 s at 100 km/h (27.8 m/s) cover
    // at most some 560 m, so the car cannot run off the end.
    ground(2000);
    CarController& c = car("Car", Vec3(0, 0.6f, -1500), 0, 100);
    settle();
    c.throttleInput = 1;
    float last_second_start = 0;
    // Physics runs 50 steps to the second, so this is 20 s of driving.
    for (int i = 0; i < 20 * 50; ++i) {
        steps(1);
        // Metres per second times 3.6 gives km/h. An assertion ends the test at the first mismatch
        // instead of reporting up to a thousand of them.
        ASSERT_FLOAT_EQ(c.speed, glm::length(body(c).velocity()) * 3.6f)
            << "reported speed is the body's";
        ASSERT_TRUE(c.all_wheels_grounded()) << "at step " << i;
        if (i == 19 * 50) last_second_start = c.speed;
    }
    EXPECT_NEAR(c.speed, 100, 3);
    EXPECT_LT(std::abs(c.speed - last_second_start), 0.5f) << "steady";
    EXPECT_NEAR(c.transform().position().x, 0, 0.5f) << "straight ahead";
    // More than 400 m in 20 s means an average above 72 km/h, so the car also has to get up to
    // speed in reasonable time.
    EXPECT_GT(c.transform().position().z, -1500 + 400);
}

TEST_F(CarTest, WithControlOffOrTheEngineOffTheThrottleDoesNothing) {
    struct Case {
        const char* name;
        bool control, engine;
        float min_kmh, max_kmh;
    };
    for (const Case k :
         {Case{"driving", true, true, 20, 200}, Case{"control off", false, true, 0, 0.5f},
          Case{"engine off", true, false, 0, 0.5f}}) {
        SCOPED_TRACE(k.name);
        ground();
        CarController& c = car("Car", Vec3(0, 0.6f, 0));
        settle();
        // Set after settling, so each case starts from the same standing car.
        c.canControl = k.control;
        c.engineRunning = k.engine;
        c.throttleInput = 1;
        steps(100);
        EXPECT_GE(c.speed, k.min_kmh);
        EXPECT_LE(c.speed, k.max_kmh);
        for (auto* o : engine.find_all_named("Car"))
            engine.destroy(*o);
        for (auto* o : engine.find_all_named("Ground"))
            engine.destroy(*o);
        steps(1);
    }
}

TEST_F(CarTest, SteeringRightTurnsRight) {
    ground();
    CarController& c = car("Car", Vec3(0, 0.6f, 0));
    settle();
    c.throttleInput = 1;
    // Two seconds of throttle first, since a standing car would not turn however far its wheels
    // are steered.
    steps(100);
    c.steerInput = 1;
    steps(50);
    EXPECT_GT(heading(c), 20.0f) << "a positive steer turns the nose towards +x";
    EXPECT_GT(c.transform().position().x, 1.0f);
    // Held for twice as long as the right turn, because the car must first undo that heading
    // before it can pass zero to the left.
    c.steerInput = -1;
    steps(100);
    EXPECT_LT(heading(c), 0.0f);
}

TEST_F(CarTest, BrakingStopsTheCarAndHeldAtAStandstillReverses) {
    ground();
    CarController& c = car("Car", Vec3(0, 0.6f, 0));
    settle();
    c.throttleInput = 1;
    steps(150);
    c.throttleInput = 0;
    c.brakeInput = 1;
    // Read before the next step, so it is still the speed reached under throttle although the
    // inputs have already changed.
    const float before = c.speed;
    steps(25);
    // 0.5 s at 10 m/s² takes 18 km/h.
    EXPECT_NEAR(c.speed, before - 18, 3);
    // With the earlier half second this makes 3.5 s of braking. Even from 100 km/h (27.8 m/s) a
    // stop at 10 m/s² takes 2.8 s, which leaves time to start reversing.
    steps(150);
    // Stopped, then the held brake drives backwards, up to the reversing speed.
    const float forward = glm::dot(body(c).velocity(), c.transform().forward());
    // speed has no sign, so the direction has to come from the velocity along the car's nose,
    // negative when it rolls backwards.
    EXPECT_LT(forward, -2.0f);
    EXPECT_LT(c.speed, 21.0f);
}

TEST_F(CarTest, DownForcePullsAlongTheCarsOwnDownAxisInProportionToSpeed) {
    // With gravity off, and drag set to zero below, the velocity gained can be put down to the
    // down-force alone.
    world.set_gravity(Vec3(0));
    struct Case {
        float roll;    // degrees about the car's forward axis
        float speed;   // m/s, along its forward
        Vec3 pull_dir; // where the pull goes
    };
    // Rolled by 90 degrees the car's own down axis points to world +x, so a pull that simply used
    // world down would fail the second case. The third has no speed and expects no pull.
    for (const Case k : {Case{0, 20, {0, -1, 0}}, Case{90, 20, {1, 0, 0}}, Case{0, 0, {0, 0, 0}}}) {
        SCOPED_TRACE(k.roll);
        CarController& c = car("Car", Vec3(0, 100, 0)); // in the air: no wheel touches
        c.transform().local_rotation = math::euler(0, 0, k.roll);
        body(c).drag = 0;
        c.downForce = 25;
        steps(1);
        body(c).set_velocity(c.transform().forward() * k.speed);
        steps(50);
        // 25 × 0.002 × 20 m/s = 1 m/s² for one second (the speed barely changes meanwhile).
        const Vec3 gained = body(c).velocity() - c.transform().forward() * k.speed;
        const Vec3 expected = k.pull_dir * (25 * 0.002f * k.speed);
        EXPECT_NEAR(gained.x, expected.x, 0.05f);
        EXPECT_NEAR(gained.y, expected.y, 0.05f);
        EXPECT_NEAR(gained.z, expected.z, 0.05f);
        EXPECT_TRUE(c.airborne());
        // Removed before the next round, which puts its car at the very same spot.
        engine.destroy(c.game_object());
        steps(1);
    }
}

// A kinematic body is not moved by forces, yet its wheels must go on probing the ground, so that
// the car can drive off as soon as it is released.
TEST_F(CarTest, HeldKinematicTheCarStillFeelsTheGroundAndDrivesOnWhenReleased) {
    ground();
    CarController& c = car("Car", Vec3(0, 0.6f, 0));
    settle();
    body(c).set_kinematic(true);
    c.transform().local_position = Vec3(20, 0.57f, 0);
    steps(10);
    EXPECT_TRUE(c.all_wheels_grounded());
    // Compared exactly: neither gravity nor the springs may shift the car while it is held.
    EXPECT_EQ(c.transform().position(), Vec3(20, 0.57f, 0));
    body(c).set_kinematic(false);
    c.throttleInput = 1;
    steps(50);
    EXPECT_GT(c.speed, 10);
    EXPECT_GT(c.transform().position().z, 2);
}

TEST_F(CarTest, TheRegistryHoldsTheControllableCarLastEnabledUntilItIsDestroyed) {
    ground();
    CarController& first = car("First", Vec3(0, 0.6f, 0));
    EXPECT_EQ(VehicleRegistry::player(), &first);

    // A parked car that nobody drives does not take over.
    GameObject& parked = object("Parked");
    parked.set_active(false);
    parked.add_component<Rigidbody>();
    // canControl has to be false before the object is activated, because a car enters the registry
    // when it is enabled. The car() helper activates its car before returning, which would be too
    // late.
    parked.add_component<CarController>().canControl = false;
    parked.set_active(true);
    EXPECT_EQ(VehicleRegistry::player(), &first);

    CarController& second = car("Second", Vec3(10, 0.6f, 0));
    EXPECT_EQ(VehicleRegistry::player(), &second);
    second.game_object().set_active(false);
    EXPECT_EQ(VehicleRegistry::player(), &second) << "hidden, still the player's car";
    engine.destroy(second.game_object());
    steps(1);
    // The registry empties rather than falling back to the first car, although that one is still
    // there and can be controlled.
    EXPECT_EQ(VehicleRegistry::player(), nullptr);
}
