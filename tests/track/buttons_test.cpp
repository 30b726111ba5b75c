// The game's additions to the driving buttons on a car being driven: the brake's drag, the brake
// input that reaches the car only with four wheels down, and the Korva level's air turns.

#include "platform/vehicle/vehicle_fixture.h"
#include "track/driving_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

// Each test starts with the car already handed over by drive(), presses buttons by role name and
// then lets simulated time pass. The drag and the buttons' turn flags are read straight after a
// press or release, while brakeInput and the car's rotation are read only after some steps.
class Buttons : public DrivingFixture {
protected:
    void SetUp() override { drive(); }

    bool airborne() { return controller().airborne(); }
    /// Signed degrees the car turned about its own `axis` since `from`.
    float turned(const Quat& from, const Vec3& axis) {
        // Since now = from * rel, this is the turn in the car's own frame at `from`, which makes
        // `axis` a car axis and not a world one. The angle carries no sign; the dot product
        // supplies it. A 25 degree turn about -forward, asked for about forward, gives 25 * -1 =
        // -25.
        const Quat rel = glm::inverse(from) * car().transform().rotation();
        const float deg = glm::degrees(glm::angle(rel));
        // Near zero the quaternion's axis has no meaningful direction, so a tiny turn counts as
        // none.
        return deg < 1e-3f ? 0 : deg * glm::dot(glm::axis(rel), axis);
    }
};

} // namespace

TEST_F(Buttons, BrakeOnTheGroundRaisesTheDragAndBrakesAndLettingGoRestoresTheDrag) {
    button("Gas").Press();
    seconds(3);
    button("Gas").Release();
    ASSERT_TRUE(controller().all_wheels_grounded());
    const float fast = glm::length(body().velocity());
    // The later check wants a loss of more than 5, which no speed could show if the car started
    // below that.
    ASSERT_GT(fast, 8);

    button("Brake").Press();
    EXPECT_FLOAT_EQ(body().drag, 2);
    seconds(1);
    EXPECT_FLOAT_EQ(controller().brakeInput, 1);
    EXPECT_LT(glm::length(body().velocity()), fast - 5);
    EXPECT_FALSE(button("Brake").up) << "not the Korva level";

    button("Brake").Release();
    EXPECT_FLOAT_EQ(body().drag, 0.01f);
    seconds(0.5);
    EXPECT_FLOAT_EQ(controller().brakeInput, 0);

    body().set_drag(0.7f); // as a track volume might leave it
    button("Gas").Press();
    // A press of the gas writes the rest value outright; it does not bring back whatever drag was
    // there before.
    EXPECT_FLOAT_EQ(body().drag, 0.01f);
}

TEST_F(Buttons, InTheAirTheBrakeInputKeepsItsLastValueAndTheDragStillChanges) {
    // Held on the ground, the brake input is full; in the air, letting go does not reach the car.
    button("Brake").Press();
    seconds(0.5);
    ASSERT_FLOAT_EQ(controller().brakeInput, 1);
    lift(20);
    step(2);
    ASSERT_TRUE(airborne());
    button("Brake").Release();
    EXPECT_FLOAT_EQ(body().drag, 0.01f);
    seconds(0.5);
    EXPECT_FLOAT_EQ(controller().brakeInput, 1);

    // Pressed in the air: the drag, but neither the input nor (outside the Korva level) a turn.
    controller().brakeInput = 0;
    // The input was just cleared by hand, replacing the 1 left from the ground, so a 0 after half
    // a second of braking shows that nothing wrote it.
    const Quat before = car().transform().rotation();
    button("Brake").Press();
    EXPECT_FLOAT_EQ(body().drag, 2);
    EXPECT_FALSE(button("Brake").up);
    seconds(0.5);
    EXPECT_EQ(controller().brakeInput, 0);
    EXPECT_NEAR(turned(before, math::right), 0, 0.01f);

    // Down on four wheels again, the held brake reaches the car.
    frames_until([&] { return controller().all_wheels_grounded(); }, 300);
    seconds(0.5);
    EXPECT_FLOAT_EQ(controller().brakeInput, 1);
}

TEST_F(Buttons, TheBrakeRuleReadsAllFourWheelsOfTheLevelsCar) {
    CarController& c = controller();
    using W = std::array<bool, 4>;
    // The wheel states are written by hand and the rule is asked at once, with no step between
    // that could refresh them. One wheel up, the first or the last, is enough to refuse the brake.
    for (const auto& [wheels, allowed] :
         {std::pair{W{true, true, true, true}, true}, std::pair{W{true, true, true, false}, false},
          std::pair{W{false, true, true, true}, false},
          std::pair{W{false, false, false, false}, false}}) {
        c.wheelGrounded = wheels;
        EXPECT_EQ(track::DrivingButtonAdditions::brake_allowed(c), allowed);
    }
    // Another car being driven (a Korva car) is not what the rule reads.
    GameObject& other = obj("Cars/Car1");
    // The argument has all its wheels down and the level's car has none, so the refusal can only
    // come from the level's car.
    CarController& korva = *other.get_component<CarController>();
    korva.wheelGrounded = {true, true, true, true};
    c.wheelGrounded = {};
    EXPECT_FALSE(track::DrivingButtonAdditions::brake_allowed(korva));
}

TEST_F(Buttons, InTheKorvaLevelAButtonPressedInTheAirTurnsTheCarAt25DegreesASecond) {
    game().korvaMode = true;
    struct Case {
        const char* role;
        int x;
        Vec3 axis;
        float per_second;
    };
    // Rates are signed about the car's own axes: with x at 0, Brake and Left expect +25, Gas and
    // Right -25. The last two rows expect +75, which for Gas is a change of sign as well as of
    // size.
    for (const Case c : {Case{"Brake", 0, math::right, 25}, Case{"Gas", 0, math::right, -25},
                         Case{"Left", 0, math::forward, 25}, Case{"Right", 0, math::forward, -25},
                         Case{"Left", 1, math::forward, 75}, Case{"Gas", 2, math::right, 75}}) {
        SCOPED_TRACE(std::string(c.role) + " x=" + std::to_string(c.x));
        // Lifted afresh for each row, so that the second of turning and the frames after the
        // release all pass in the air.
        lift(60);
        step(2);
        ASSERT_TRUE(airborne());
        button(c.role).x = c.x;
        const Quat from = car().transform().rotation();
        button(c.role).Press();
        seconds(1);
        // Exactly one second has passed since `from`, so the degrees turned equal the rate.
        EXPECT_NEAR(turned(from, c.axis), c.per_second, 0.5f);
        button(c.role).Release();
        const Quat released = car().transform().rotation();
        step(10);
        EXPECT_NEAR(turned(released, c.axis), 0, 0.05f) << "letting go ends the turn";
        button(c.role).x = 0;
    }
}

TEST_F(Buttons, AnAirTurnLastsUntilReleaseEvenAfterLanding) {
    game().korvaMode = true;
    // Low enough to land within the 120 frames allowed below, yet still off the ground after one
    // step, when the press has to happen.
    lift(2);
    step(1);
    ASSERT_TRUE(airborne());
    button("Left").Press();
    ASSERT_TRUE(button("Left").left);
    frames_until([&] { return !airborne(); }, 120);
    ASSERT_FALSE(airborne());
    const Quat landed = car().transform().rotation();
    // Six frames are 0.1 s, or 2.5 degrees at 25 degrees a second, so more than 1 degree since
    // touchdown means that the turn is still running.
    step(6);
    EXPECT_TRUE(button("Left").left);
    EXPECT_GT(std::abs(turned(landed, math::forward)), 1) << "still turning on the ground";
    button("Left").Release();
    EXPECT_FALSE(button("Left").left);
}

TEST_F(Buttons, APressWithAWheelDownSetsNoFlagEvenIfTheCarThenLeavesTheGround) {
    game().korvaMode = true;
    ASSERT_FALSE(airborne());
    for (const char* role : {"Brake", "Gas", "Left", "Right"})
        button(role).Press();
    // All four buttons are still held here. The flags depend on the state at the moment of the
    // press, so leaving the ground afterwards must not set them.
    lift(60);
    step(2);
    ASSERT_TRUE(airborne());
    const Quat from = car().transform().rotation();
    seconds(0.5);
    for (const char* role : {"Brake", "Gas", "Left", "Right"}) {
        const DrivingButton& b = button(role);
        EXPECT_FALSE(b.up || b.down || b.left || b.right) << role;
    }
    // The rotation alone would not prove it: Brake's +25 and Gas's -25 would cancel out, as would
    // Left and Right. That is why the flags are also checked one by one above.
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(from) * car().transform().rotation())), 0,
                0.05f);
}

TEST_F(Buttons, ADisabledAdditionsComponentLeavesTheButtonsToThePackage) {
    engine.find_path("Driving")->get_component<track::DrivingButtonAdditions>()->set_enabled(false);
    // Neither the braking drag of 2 nor the rest drag of 0.01, so an unchanged 0.3 shows that
    // neither was written.
    body().set_drag(0.3f);
    lift(20);
    step(2);
    button("Brake").Press();
    EXPECT_FLOAT_EQ(body().drag, 0.3f);
    seconds(0.5);
    EXPECT_FLOAT_EQ(controller().brakeInput, 1) << "no rule: the brake reaches the car in the air";
}

namespace {
// A drive without a level controller (a test track): the additions act on the car being driven.
class ButtonsWithoutALevel : public VehicleFixture {
protected:
    // The input system is a member of this fixture, so it must leave the engine's list before it
    // is destroyed. Resetting the input keeps held buttons out of the next test.
    ~ButtonsWithoutALevel() override {
        engine.remove_system(&input_system);
        input().reset();
    }
    InputSystem input_system{engine};
};
} // namespace

TEST_F(ButtonsWithoutALevel, TheBrakeActsOnTheCarBeingDriven) {
    engine.add_system(&input_system);
    ground();
    CarController& c = car("Car", Vec3(0, 0.6f, 0));
    GameObject& canvas = object("Canvas");
    // Kept inactive while it is put together, so that the controls and the additions come to life
    // with all five buttons already under the canvas.
    canvas.set_active(false);
    for (const char* role : {"Gas", "Brake", "NoS", "Left", "Right"})
        object(role, &canvas).add_component<DrivingButton>();
    DrivingControls& controls = canvas.add_component<DrivingControls>();
    canvas.add_component<track::DrivingButtonAdditions>();
    canvas.set_active(true);
    settle();
    DrivingButton& brake = *controls.button("Brake");

    brake.Press();
    EXPECT_FLOAT_EQ(body(c).drag, 2);
    steps(30);
    EXPECT_FLOAT_EQ(c.brakeInput, 1);
    brake.Release();
    EXPECT_FLOAT_EQ(body(c).drag, 0.01f);

    // Moved straight after the release with no step between. Steps on the ground would carry the
    // released brake to the car as 0, and the 1 expected below would be lost.
    c.transform().set_position(Vec3(0, 40, 0));
    steps(2);
    ASSERT_TRUE(c.airborne());
    steps(30);
    EXPECT_FLOAT_EQ(c.brakeInput, 1) << "in the air the let-go brake is not written";
}
