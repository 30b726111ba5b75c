// The after-frame motion work: slow motion and its recovery, the pause, the drag stop and its
// early end, no bounce, the brake to the track, the turn-around push, the speed limiter, and
// the motion volumes' end calls in scaled time.

#include "platform/vehicle/driving_button.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_fixture.h"
#include "track/track_fixture.h"
#include "track/track_types.h"

using namespace sky;
using namespace sky::test;

namespace {

class Motion : public TrackFixture {
protected:
    void SetUp() override {
        start_driving(5, {{"Ground", "Ground", {0, 300, 0}, {1, 1, 1}, 0},
                          {"Limiter", "SharpTurnSpeedLimiter", {0, 310, 0}, {1, 1, 1}, 0}});
    }
    /// The car in the air, high above the road, moving at `v`.
    void launch(const Vec3& v) {
        body().transform().set_position(Vec3(100, 60, 0));
        step(1);
        body().set_velocity(v);
    }
    DrivingButton& brake_button() {
        GameObject& b = engine.create_object("Brake");
        DrivingButton& button = b.add_component<DrivingButton>();
        td().brakeBtn = &button;
        return button;
    }
};

} // namespace

TEST_F(Motion, SlowMotionDipsForOneFrameHoldsHalfSpeedAndRecoversWithoutAClamp) {
    td().isReduceTimeScale = true;
    step(1);
    EXPECT_NEAR(time_scale(), 1.0 / 60 - 0.00001, 1e-6) << "a near stop for one frame";
    step(1);
    EXPECT_EQ(time_scale(), 0.5);
    step(30);
    EXPECT_EQ(time_scale(), 0.5);

    td().isReduceTimeScale = false;
    int frames = 0;
    float previous = 0.5f;
    while (time_scale() < 1 && frames < 200) {
        step(1);
        ++frames;
        // Each frame adds its own scaled frame time.
        EXPECT_NEAR(time_scale(), previous + previous / 60, 1e-6);
        previous = float(time_scale());
    }
    // From 0.5 by a scaled frame time a frame: about 42 frames, twice the 21 or so that the
    // same rise takes at full speed.
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 44);
    const double last = time_scale();
    EXPECT_LT(last, 1 + 1.0 / 60);
    step(10);
    EXPECT_EQ(time_scale(), last) << "left where the last step put it";
}

TEST_F(Motion, PausingDuringAStuntKeepsTheGameStoppedInEitherBranch) {
    td().isReduceTimeScale = true;
    step(3);
    ASSERT_EQ(time_scale(), 0.5);
    press("UI/HUD/PauseBtn");
    for (int i = 0; i < 60 && !game().pause; ++i) // 0.15 s of game time at half speed
        step(1);
    ASSERT_EQ(time_scale(), 0);
    for (bool stunt : {true, false}) {
        SCOPED_TRACE(stunt);
        td().isReduceTimeScale = stunt;
        step(30);
        EXPECT_EQ(time_scale(), 0);
    }
    td().isReduceTimeScale = true;
    press("UI/PausePanel/ResumeBtn");
    EXPECT_EQ(time_scale(), 1);
    step(2);
    EXPECT_EQ(time_scale(), 0.5) << "the stunt goes on in slow motion";
}

TEST_F(Motion, TheDragStopAndNoBounceEndTheWorkEarlyUnlessTheCarRises) {
    struct Case {
        const char* name;
        bool drag, no_bounce;
        float rise;          ///< vertical speed given to the car
        bool stopped;        ///< every motion is gone
        bool rise_cancelled; ///< only the vertical motion is gone
        bool slow_motion;    ///< the slow-motion step ran
    };
    const Case cases[] = {
        {"drag, rising", true, false, 8, true, false, true},
        {"drag, falling", true, false, -1, false, false, false},
        {"no bounce, rising", false, true, 8, false, true, true},
        {"no bounce, falling", false, true, -1, false, false, true},
        {"neither", false, false, 8, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.clock().set_time_scale(1);
        td().isReduceTimeScale = false;
        launch(Vec3(3, c.rise, 10));
        td().drag = c.drag;
        td().not_Bounce = c.no_bounce;
        td().isReduceTimeScale = true;
        step(1);
        const Vec3 v = body().velocity();
        if (c.stopped) {
            EXPECT_EQ(v, Vec3(0));
        } else if (c.rise_cancelled) {
            EXPECT_EQ(v.y, 0);
            EXPECT_NEAR(v.x, 3, 0.05);
            EXPECT_NEAR(v.z, 10, 0.05);
        } else {
            EXPECT_NE(v.y, 0);
        }
        EXPECT_EQ(time_scale() < 0.5, c.slow_motion);
        td().drag = td().not_Bounce = td().isReduceTimeScale = false;
    }
}

TEST_F(Motion, BrakeToTheTrackTakesARisingCarsSidewaysAndUpwardMotion) {
    td().yandxVelocityZero = true;
    launch(Vec3(3, 8, 10));
    step(1);
    const Vec3 v = body().velocity();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_NEAR(v.z, 9, 0.05) << "one more metre a second off the third component";
    // Falling, it is left alone.
    body().set_velocity(Vec3(3, -2, 10));
    step(1);
    EXPECT_NEAR(body().velocity().x, 3, 0.05);
}

TEST_F(Motion, TheTurnAroundPushHandsTheWorldForwardToTheLocalFramePush) {
    // The car faces 5 degrees: its world forward, read in its own axes, points 10 degrees round.
    launch(Vec3(0));
    const Quat q = car().transform().rotation();
    const Vec3 pushed = q * (q * math::forward); // the world forward, turned once more
    td().turnAround = true;
    step(1);
    const Vec3 v = body().velocity();
    const float along = glm::length(Vec3(v.x, 0, v.z));
    EXPECT_NEAR(along, 50.0f / 60 * glm::length(Vec3(pushed.x, 0, pushed.z)), 0.02f);
    const float heading = glm::degrees(std::atan2(-v.x, -v.z));
    EXPECT_NEAR(heading, glm::degrees(std::atan2(pushed.x, pushed.z)), 0.5);
    EXPECT_GT(heading, 9) << "not along the car's own backward, 5 degrees round";
}

TEST_F(Motion, TheSpeedLimiterHoldsTheBrakeAbove100UntilItsEnd) {
    DrivingButton& brake = brake_button();
    const Vec3 forward = car().transform().forward();
    auto at_speed = [&](float kmh) {
        brake.pressed = false;
        body().set_velocity(forward * (kmh / 3.6f));
        step(1, engine.clock().fixed_step); // one physics step: the controller reports anew
    };
    td().OnTriggerEnter(volume("Limiter"));
    const double entered = engine.clock().game_time;
    for (int i = 0; i < 30; ++i) {
        at_speed(120);
        ASSERT_TRUE(brake.pressed) << "frame " << i;
        // The controller reports about 120 after its step; the limiter takes one off.
        EXPECT_NEAR(controller().speed, 119, 1.5);
    }
    for (int i = 0; i < 10; ++i) {
        at_speed(60);
        EXPECT_FALSE(brake.pressed);
    }
    brake.pressed = true;
    while (td().sharpTurn && engine.clock().game_time < entered + 10)
        step(1);
    EXPECT_NEAR(engine.clock().game_time - entered, 4.5, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(brake.pressed) << "the brake is let go";
    EXPECT_FLOAT_EQ(body().get_drag(), 0.01f);
}

TEST_F(Motion, TheGroundDampingEndsAfterItsWaitInGameTimeLongerInSlowMotion) {
    for (bool slow : {false, true}) {
        SCOPED_TRACE(slow);
        td().isReduceTimeScale = slow;
        step(2);
        controller().downForce = 80;
        td().yandxVelocityZero = true;
        td().OnTriggerEnter(volume("Ground"));
        EXPECT_TRUE(td().not_Bounce);
        EXPECT_FLOAT_EQ(body().get_drag(), 1);
        int frames = 0;
        while (td().not_Bounce && frames < 100) {
            step(1);
            ++frames;
        }
        EXPECT_NEAR(frames, slow ? 36 : 18, 1);
        EXPECT_FLOAT_EQ(body().get_drag(), 0.01f);
        EXPECT_EQ(controller().downForce, 25);
        EXPECT_FALSE(td().yandxVelocityZero);
        td().isReduceTimeScale = false;
        seconds(2);
    }
}

namespace {
class BareTrack : public VehicleFixture {
protected:
    BareTrack() { track::register_track_types(); }
};
} // namespace

TEST_F(BareTrack, OnATrackWithoutALevelControllerSlowMotionAndTheLimiterWork) {
    ground();
    GameObject& controls = object("Controls");
    controls.set_active(false);
    controls.add_component<DrivingControls>();
    DrivingButton& brake = add<DrivingButton>("Brake", &controls);
    controls.set_active(true);
    CarController& c = car("Car", Vec3(0, 1, 0));
    auto& d = c.game_object().add_component<track::TriggerDetector>();
    step(1);
    EXPECT_EQ(d.brakeBtn.get(), &brake) << "the scene's brake button";

    d.isReduceTimeScale = true;
    step(2);
    EXPECT_EQ(engine.clock().time_scale, 0.5);
    d.isReduceTimeScale = false;
    step(60);
    EXPECT_GE(engine.clock().time_scale, 1);

    d.sharpTurn = true;
    body(c).set_velocity(Vec3(0, 0, 40));
    steps(1);
    EXPECT_TRUE(brake.pressed);
}
