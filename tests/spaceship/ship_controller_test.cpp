// The flyable ship and the joystick craft in a physics scene with frames of one physics step:
// the stick's dead zone, the fixed angle steps and their limits, the levelling that can stop
// short of zero, boost and brake on the speed and the field of view, the pointer lock, and the
// joystick craft's one-frame-late steering.

#include "platform/cinematic/cinematic_types.h"
#include "platform/cinematic/virtual_camera.h"
#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/physics/physics_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/render_types.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"
#include "spaceship/axis_controls.h"
#include "spaceship/ship_controller.h"
#include "spaceship/spaceship_types.h"

#include <cmath>

using namespace sky;
using namespace sky::test;
using spaceship::AxisControls;
using spaceship::ShipController;

namespace {

/// Degrees in (-180, 180].
float signed_angle(float a) {
    return math::delta_angle(0, a);
}

class ShipControllerTest : public PhysicsFixture {
protected:
    ShipControllerTest() {
        register_render_types();
        register_ui_types();
        register_cinematic_types();
        spaceship::register_spaceship_types();
        input().reset();
        engine.add_system(&input_system);

        stick = &add<Joystick>("Pitch");
        vcam = &add<VirtualCamera>("ShipCam");
        chase = &add<Camera>("Chase");
        GameObject& s = object("Ship");
        rb = &s.add_component<Rigidbody>();
        rb->set_use_gravity(false);
        rb->set_drag(0);
        ship = &s.add_component<ShipController>();
        ship->virtualCamera = vcam;
        ship->cam = chase;
        ship->myFollowPoint = &object("Nose", &s).transform();
        ship->follow_point = &object("Follow").transform();
    }
    ~ShipControllerTest() override {
        engine.remove_system(&input_system);
        input().reset();
    }

    /// Holds the stick at `v` for `n` physics steps.
    void hold(Vec2 v, int n) {
        stick->hold(v);
        steps(n);
    }
    Vec3 angles() const { return ship->transform().euler_angles(); }

    InputSystem input_system{engine};
    Joystick* stick = nullptr;
    VirtualCamera* vcam = nullptr;
    Camera* chase = nullptr;
    Rigidbody* rb = nullptr;
    ShipController* ship = nullptr;
};

} // namespace

TEST_F(ShipControllerTest, TheStickTurnsAndPitchesInFixedStepsOutsideADeadZoneOfExactlyOneTenth) {
    struct Case {
        float deflection;
        float change; // of rotate_value and roll_value (x), or pitch_value (y), per step
    };
    for (const Case k : {Case{0.1f, 0}, Case{-0.1f, 0}, Case{0, 0}, Case{0.11f, -0.6f},
                         Case{-0.11f, 0.6f}, Case{1, -0.6f}, Case{-1, 0.6f}}) {
        SCOPED_TRACE(testing::Message() << "deflection " << k.deflection);
        ship->rotate_value = ship->roll_value = ship->pitch_value = 0;
        hold({k.deflection, 0}, 2);
        EXPECT_NEAR(ship->rotate_value, 2 * k.change, 1e-4f);
        EXPECT_NEAR(ship->roll_value, 2 * k.change, 1e-4f);
        EXPECT_EQ(ship->pitch_value, 0);

        ship->rotate_value = ship->roll_value = ship->pitch_value = 0;
        hold({0, k.deflection}, 2);
        EXPECT_NEAR(ship->pitch_value, 2 * k.change, 1e-4f);
        EXPECT_EQ(ship->rotate_value, 0);
        EXPECT_EQ(ship->roll_value, 0);
    }
}

TEST_F(ShipControllerTest, FullLeftForSixtyStepsTurnsThirtySixDegreesAndBanksToTheLimitAfterFifty) {
    hold({-1, 0}, 49);
    EXPECT_NEAR(ship->roll_value, 29.4f, 1e-3f);
    hold({-1, 0}, 1);
    EXPECT_NEAR(ship->roll_value, 30, 1e-3f);
    hold({-1, 0}, 10);
    EXPECT_EQ(ship->roll_value, 30);
    EXPECT_NEAR(ship->rotate_value, 36, 1e-3f);
    // Yaw is the negative of the turn, bank the roll value; the ship flies level in pitch.
    EXPECT_NEAR(signed_angle(angles().y), -36, 0.01f);
    EXPECT_NEAR(signed_angle(angles().z), 30, 0.01f);
    EXPECT_NEAR(signed_angle(angles().x), 0, 0.01f);

    // Letting go keeps the heading while the bank comes down 0.6 a step.
    hold({0, 0}, 10);
    EXPECT_NEAR(ship->rotate_value, 36, 1e-3f);
    EXPECT_NEAR(ship->roll_value, 24, 1e-3f);
    EXPECT_NEAR(signed_angle(angles().y), -36, 0.01f);
    EXPECT_NEAR(signed_angle(angles().z), 24, 0.01f);
}

TEST_F(ShipControllerTest, PitchStopsAtThirtyEitherWayAndTheNoseAngleIsItsNegative) {
    hold({0, -1}, 80);
    EXPECT_EQ(ship->pitch_value, 30);
    EXPECT_NEAR(signed_angle(angles().x), -30, 0.01f);
    hold({0, 1}, 200);
    EXPECT_EQ(ship->pitch_value, -30);
    EXPECT_NEAR(signed_angle(angles().x), 30, 0.01f);

    // Turning with the nose held up keeps the pitch; the heading and bank follow the turn.
    hold({-1, 1}, 20);
    EXPECT_NEAR(signed_angle(angles().x), 30, 0.01f);
    EXPECT_NEAR(signed_angle(angles().y), -12, 0.01f);
    EXPECT_NEAR(signed_angle(angles().z), 12, 0.01f);
}

TEST_F(ShipControllerTest, ReleasedAnglesSettleBetweenZeroAndOneStepAndOnlyLandOnZeroByChance) {
    struct Case {
        float start;
        float settled; // below 0: only somewhere from 0 to 0.6
    };
    // Positive angles fall until no more than one step is left; negative ones rise until zero
    // or above, which can leave them a step above zero. From 30 the float steps miss zero.
    for (const Case k : {Case{30, -1}, Case{0.9f, 0.3f}, Case{0.3f, 0.3f}, Case{1.2f, 0},
                         Case{-0.9f, 0.3f}, Case{-0.3f, 0.3f}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "start " << k.start);
        ship->roll_value = ship->pitch_value = k.start;
        hold({0, 0}, 80);
        if (k.settled >= 0) {
            EXPECT_NEAR(ship->roll_value, k.settled, 1e-3f);
            EXPECT_NEAR(ship->pitch_value, k.settled, 1e-3f);
        }
        EXPECT_GE(ship->roll_value, -1e-4f);
        EXPECT_LE(ship->roll_value, 0.6f + 1e-4f);
        const float bank = ship->roll_value;
        steps(5); // settled: stays put
        EXPECT_NEAR(ship->roll_value, bank, 1e-4f);
    }
}

TEST_F(ShipControllerTest,
       BoostPressesToggleTheTargetSpeedAndFieldOfViewAndBrakingOnlyCountsUnboosted) {
    steps(1);
    ASSERT_EQ(ship->boostOffset, 1);
    // Cruise: a tenth of the gap to 80 per step at 0.02 s.
    EXPECT_NEAR(ship->curSpeed, 8, 1e-3f);
    steps(1);
    EXPECT_NEAR(ship->curSpeed, 15.2f, 1e-3f);

    ship->OnClickBoost(); // first press: boost on
    EXPECT_TRUE(ship->boosting);
    steps(300);
    EXPECT_NEAR(ship->curSpeed, 200, 0.01f);
    EXPECT_NEAR(vcam->fieldOfView, 70, 0.01f);

    // Braking has no effect while boosting.
    input().set_key(Key::CapsLock, true);
    steps(20);
    EXPECT_TRUE(ship->braking);
    EXPECT_NEAR(ship->curSpeed, 200, 0.01f);

    ship->OnClickBoost(); // second press: boost off, and the brake now counts
    EXPECT_FALSE(ship->boosting);
    steps(300);
    EXPECT_NEAR(ship->curSpeed, 50, 0.01f);
    EXPECT_NEAR(vcam->fieldOfView, 60, 0.01f);

    input().set_key(Key::CapsLock, false);
    input().set_key(joystick_button(1), true); // the gamepad's brake
    steps(20);
    EXPECT_TRUE(ship->braking);
    input().set_key(joystick_button(1), false);
    steps(300);
    EXPECT_FALSE(ship->braking);
    EXPECT_NEAR(ship->curSpeed, 80, 0.01f);

    ship->OnClickBoost(); // third press: on again
    EXPECT_TRUE(ship->boosting);
    EXPECT_EQ(ship->boostOffset, 4);
}

TEST_F(ShipControllerTest, ThrustAddsTheCurrentSpeedTimesTheStepAlongTheShipsNoseWhateverItsMass) {
    rb->set_mass(50);
    hold({1, 0}, 1); // turned 0.6 degrees right, banked
    const Vec3 nose = ship->transform().forward();
    const float dv = 8 * 0.02f;
    EXPECT_NEAR(glm::length(rb->velocity()), dv, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(rb->velocity()), nose), 1, 1e-4f);
    // The camera's target rides the point on the ship, where it was before the step's move.
    EXPECT_LT(glm::distance(ship->follow_point->position(), ship->myFollowPoint->position()),
              0.01f);
}

TEST_F(ShipControllerTest, EscapeTogglesThePointerLockOncePerPressAndAHeldButtonSevenEveryStep) {
    steps(1);
    EXPECT_FALSE(input().pointer_locked());
    input().set_key(Key::Escape, true);
    step(1, 0.1); // a frame of five physics steps: one toggle
    EXPECT_TRUE(ship->lockCursor);
    EXPECT_TRUE(input().pointer_locked());
    steps(3); // still held: no press in these frames
    EXPECT_TRUE(input().pointer_locked());
    input().set_key(Key::Escape, false);
    steps(1);
    input().set_key(Key::Escape, true);
    steps(1);
    EXPECT_FALSE(input().pointer_locked());
    input().set_key(Key::Escape, false);

    input().set_key(joystick_button(7), true);
    steps(3);
    EXPECT_TRUE(input().pointer_locked());
    steps(1);
    EXPECT_FALSE(input().pointer_locked());
}

TEST_F(ShipControllerTest, TheChaseCameraTurnsTowardThePointAheadAndSwaysWithTheAxes) {
    ship->camRestPos = Vec3(0, 2, -10);
    chase->transform().local_position = Vec3(0, 2, -10);
    chase->transform().set_rotation(math::euler(0, 90, 0)); // looking away to the right
    steps(60);
    const Vec3 to_aim =
        glm::normalize(ship->transform().position() + ship->transform().forward() * 20.0f -
                       chase->transform().position());
    EXPECT_GT(glm::dot(chase->transform().forward(), to_aim), 0.999f);
    EXPECT_NEAR(glm::distance(chase->transform().local_position, Vec3(0, 2, -10)), 0, 1e-4f);

    input().set_key(Key::D, true); // "Horizontal" to the right
    steps(120);
    EXPECT_NEAR(ship->camOffset.x, 3, 0.05f);
    EXPECT_NEAR(chase->transform().local_position.x, 3, 0.05f);
    // The sway only moves the camera: the ship flies straight on.
    EXPECT_EQ(ship->rotate_value, 0);
}

namespace {

class AxisControlsTest : public ShipControllerTest {
protected:
    AxisControlsTest() {
        GameObject& o = object("Craft");
        o.set_active(false); // woken once its references are in
        craft_rb = &o.add_component<Rigidbody>();
        craft_rb->set_use_gravity(false);
        craft_rb->set_drag(0);
        craft = &o.add_component<AxisControls>();
        craft->joystick = &add<Joystick>("CraftStick");
        for (Slider** s : {&pitch_slider, &roll_slider}) {
            *s = &add<Slider>("Slider");
            (*s)->maxValue = 100;
        }
        craft->testPitch = pitch_slider;
        craft->testRoll = roll_slider;
        craft->Pitch_text = &add<Text>("PitchText");
        craft->Roll_text = &add<Text>("RollText");
        craft->lerpMultilpier = 5;
        craft->maxAngle = 40;
        craft->speed = 1000;
        o.set_active(true);
    }
    Rigidbody* craft_rb = nullptr;
    AxisControls* craft = nullptr;
    Slider* pitch_slider = nullptr;
    Slider* roll_slider = nullptr;
};

} // namespace

TEST_F(AxisControlsTest, ItSetsItsRatesAndFrameRateAndFliesAheadShowingTheRates) {
    steps(1);
    EXPECT_EQ(pitch_slider->value(), 25);
    EXPECT_EQ(roll_slider->value(), 2.5f);
    EXPECT_EQ(engine.clock().target_frame_rate, 60);
    EXPECT_EQ(craft->Pitch_text->text, "25");
    EXPECT_EQ(craft->Roll_text->text, "2.5");
    EXPECT_NEAR(glm::distance(craft_rb->velocity(), Vec3(0, 0, 20)), 0, 1e-3f);
}

TEST_F(AxisControlsTest, TheStickSteersOneFrameLateAndACentredStickLeavesTheRotation) {
    craft->joystick->hold({-1, 0}); // full left: roll input 1
    steps(1);
    // The first deflected frame still has no input from the frame before.
    EXPECT_NEAR(math::angle(craft->transform().rotation(), Quat(1, 0, 0, 0)), 0, 1e-3f);
    EXPECT_EQ(craft->roll, 1);
    steps(1);
    // Now it eases toward a bank of -maxAngle and a turn of testRoll degrees, a tenth of the way.
    const Vec3 e = craft->transform().euler_angles();
    EXPECT_LT(signed_angle(e.z), -1);
    EXPECT_GT(signed_angle(e.y), 0);
    steps(30);

    craft->joystick->release();
    steps(1);
    EXPECT_EQ(craft->roll, 0);
    const Quat held = craft->transform().rotation();
    steps(20);
    EXPECT_NEAR(math::angle(craft->transform().rotation(), held), 0, 1e-3f);

    // The joystick events set the inputs as the stick does.
    craft->Roll({0.5f, 0.25f});
    craft->Pitch({0.5f, 0.25f});
    EXPECT_EQ(craft->roll, -0.5f);
    EXPECT_EQ(craft->pitch, -0.25f);
}
