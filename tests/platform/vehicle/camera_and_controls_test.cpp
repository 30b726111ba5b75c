// The follow camera, the on-screen driving buttons and the copy of their inputs (and of the
// keyboard) into the player vehicle.

#include "platform/cinematic/virtual_camera.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/vehicle/driving_button.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/follow_camera.h"
#include "platform/vehicle/vehicle_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

// Fixed scene for the follow camera tests: a settled car at x 10, z 5 facing +x, an object tagged
// MainCamera and a FollowCamera on an object of its own. Facing +x means that behind the car is
// towards smaller x, so at distance 6 the camera belongs at x = 10 − 6 = 4.
class FollowCameraTest : public VehicleFixture {
protected:
    // The car settles before the camera objects exist, so its height is steady by the time a test
    // measures the camera against it.
    void SetUp() override {
        ground();
        c = &car("Car", Vec3(10, 0.6f, 5), 90); // facing +x: its right is -z
        settle();
        cam = &object("Main Camera");
        cam->set_tag("MainCamera");
        follow = &add<FollowCamera>("Follow");
        follow->set_target(c);
    }
    CarController* c = nullptr;
    GameObject* cam = nullptr;
    FollowCamera* follow = nullptr;
};

// Scene for the input tests: a player car at the origin and a canvas holding five buttons and the
// DrivingControls that copies their state into the car.
class ControlsTest : public VehicleFixture {
protected:
    // The engine was given a plain pointer to input_system, a member that dies before the base
    // fixture does, so it has to be taken out here first. The reset clears the shared input()
    // state, so that a key held in one test is not still down in the next.
    ~ControlsTest() override {
        engine.remove_system(&input_system);
        input().reset();
    }
    void SetUp() override {
        engine.add_system(&input_system);
        ground();
        c = &car("Car", Vec3(0, 0.6f, 0));
        GameObject& canvas = object("Canvas");
        // The canvas stays inactive while it is filled, so its components come alive together,
        // once the five buttons and the controls are all in place.
        canvas.set_active(false);
        for (const char* role : {"Gas", "Brake", "NoS", "Left", "Right"})
            object(role, &canvas).add_component<DrivingButton>();
        controls = &canvas.add_component<DrivingControls>();
        canvas.set_active(true);
    }
    // The role must be one of the five names created in SetUp, since the lookup's result is
    // dereferenced unchecked.
    DrivingButton& button(const char* role) { return *controls->button(role); }
    CarController* c = nullptr;
    DrivingControls* controls = nullptr;
    InputSystem input_system{engine};
};

// A scene's component that counts driving-button presses through a hook it owns, as the game's
// controllers hang their behaviour on the buttons.
class PressCounter : public Component {
    SKY_COMPONENT(PressCounter)
public:
    int presses = 0;
    void awake() override {
        // The lambda captures this, so the registration must not outlive the component. Keeping
        // the handle as a member ties the two lifetimes together.
        hook_ = DrivingButton::hooks().add({.press = [this](DrivingButton&) { ++presses; }});
    }
    // Nothing is declared, so a scene entry needs no more than the type name.
    static void declare(TypeBuilder<PressCounter>&) {}

private:
    HookHandle hook_;
};

} // namespace

TEST_F(VehicleFixture, AButtonHookEndsWithItsComponentAndASceneLoadLeavesNoneBehind) {
    // The result is dropped: the call is made for its effect, so that the type is known by name
    // before the JSON scene asks for it.
    type_of<PressCounter>();
    const std::string scene =
        R"({"objects":[{"name":"Counter","components":[{"type":"PressCounter"}]}]})";
    load_json(scene);
    // Loading again replaces the first scene. If the old counter's hook survived, the size checked
    // below would be 2.
    load_json(scene);
    EXPECT_EQ(DrivingButton::hooks().size(), 1u) << "the first scene's counter took its hook along";

    // Looked up after the second load, so this is the live counter and not the one that went with
    // the first scene.
    GameObject& counter = *engine.find_path("Counter");
    DrivingButton& gas = object("Gas").add_component<DrivingButton>();
    gas.Press();
    EXPECT_EQ(counter.get_component<PressCounter>()->presses, 1);

    engine.destroy(counter);
    // A step passes between the destroy and the check, so the object and its hook handle are gone
    // by then.
    step();
    EXPECT_TRUE(DrivingButton::hooks().empty());
    // Released first, so that the next Press is a real change from up to down.
    gas.Release();
    gas.Press(); // reaches no destroyed counter
    EXPECT_TRUE(gas.pressed);
}

TEST_F(FollowCameraTest, SeveralAdjustmentsRunInTheOrderTheyRegisteredAndAFailingOneStopsAlone) {
    std::vector<std::string> calls;
    // Builds a before/after pair that logs under the given name. The name is captured by value
    // because the parameter is gone once the lambda returns, while calls outlives the handles that
    // refer to it.
    auto adjust = [&](std::string who) {
        return FollowCamera::Hooks{
            [&calls, who](FollowCamera&) { calls.push_back(who + " before"); },
            [&calls, who](FollowCamera&) { calls.push_back(who + " after"); }};
    };
    HookHandle first = FollowCamera::hooks().add(adjust("first"));
    // Left empty on purpose: using it inside the hook makes that hook fail.
    Ref<GameObject> never_set;
    // Registered between the two working adjustments, so "second before" in the log proves that
    // the failure did not cut the round short.
    HookHandle broken = FollowCamera::hooks().add(
        {[&](FollowCamera&) { never_set->set_active(false); }}); // a missing reference
    HookHandle second = FollowCamera::hooks().add(adjust("second"));
    follow->distance = 9;
    steps(1);
    // The before hooks all run ahead of the after hooks, and both rounds go in registration order;
    // the after round is not reversed.
    EXPECT_EQ(calls, (std::vector<std::string>{"first before", "second before", "first after",
                                               "second after"}));
    EXPECT_NEAR(cam->transform().position().x, 10 - 9, 1e-3f) << "the camera was still placed";

    // Resetting a handle unregisters that adjustment alone. The broken one is still registered and
    // fails again in the next frame, again without stopping the second.
    first.reset();
    calls.clear();
    steps(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"second before", "second after"}));
}

// Distance is measured backwards along the heading, height upwards and side to the car's right. In
// the second case distance 10 gives x = 10 − 10 = 0, height 3 gives y + 3, and side 2 gives z = 5
// − 2 = 3, because the right of a car facing +x is −z.
TEST_F(FollowCameraTest, TheMainCameraSitsBehindTheCarBySettingsAndLooksAtIt) {
    struct Case {
        float distance, height, side;
        Vec3 offset;
        Vec3 eye; // where the camera ends up; the car's origin is at (10, 0.57, 5)
    };
    // Taken from the settled car rather than written as a constant, so the cases don't depend on
    // the exact spring height.
    const float y = c->transform().position().y;
    for (const Case k :
         {Case{6, 1.5f, 0, Vec3(0), {4, y + 1.5f, 5}}, Case{10, 3, 2, Vec3(0), {0, y + 3, 3}},
          Case{6, 1.5f, 0, Vec3(-1, 0, 0), {4, y + 1.5f, 5}}}) {
        follow->distance = k.distance;
        follow->height = k.height;
        follow->horizontalOffset = k.side;
        // The offset moves the point looked at, not the eye: the third case expects the same eye
        // as the first. Its (−1, 0, 0) is one metre to the car's left, which is +z here, so the
        // camera looks at z = 6.
        follow->offset = k.offset;
        // One step is enough because the car's heading is the same in all cases; changes of
        // distance, height and side take effect at once.
        steps(1);
        const Vec3 eye = cam->transform().position();
        EXPECT_NEAR(glm::distance(eye, k.eye), 0, 1e-3f) << k.distance << " " << k.side;
        // It looks at the car's origin shifted by the offset in the car's heading axes.
        const Vec3 look = c->transform().position() + c->transform().rotation() * k.offset;
        const Vec3 seen = cam->transform().forward();
        // Both vectors have unit length, so their dot product is 1 exactly when they point the
        // same way.
        EXPECT_NEAR(glm::dot(seen, glm::normalize(look - eye)), 1, 1e-4f);
    }
}

// The before hook can change the settings for the current frame and the after hook can put them
// back. Two frames are run to show that the restored value is what the next before hook sees.
TEST_F(FollowCameraTest, TheHooksRunEveryFrameBeforeAndAfterThePlacement) {
    std::vector<std::string> calls;
    HookHandle hook =
        FollowCamera::hooks().add({[&](FollowCamera& f) {
                                       calls.push_back("before " + std::to_string(int(f.distance)));
                                       f.distance = 12; // this frame's placement already uses it
                                   },
                                   [&](FollowCamera& f) {
                                       calls.push_back("after");
                                       f.distance = 6;
                                   }});
    steps(2);
    // "before 6" in the first frame is the default distance; in the second it is the 6 the after
    // hook restored, not the 12 used in between.
    EXPECT_EQ(calls, (std::vector<std::string>{"before 6", "after", "before 6", "after"}));
    // Placed with 12, giving x = −2, although distance is back at 6 by the time this is checked.
    EXPECT_NEAR(cam->transform().position().x, 10 - 12, 1e-3f);
}

TEST_F(FollowCameraTest, TheHeadingEasesAfterATurnAndNothingMovesWithoutATarget) {
    // This first step puts the camera behind the old heading, at x 4, z 5, so there is something
    // to ease away from.
    steps(1);
    c->transform().local_rotation = math::euler(0, 0, 0); // now facing +z
    steps(1);
    const Vec3 eased = cam->transform().position();
    // Fully behind the new heading would be z = 5 − 6 = −1. Being above −0.9 after one step shows
    // that the camera did not snap there.
    EXPECT_GT(eased.z, 5 - 6.0f + 0.1f) << "not yet all the way behind";
    steps(200);
    EXPECT_NEAR(cam->transform().position().x, 10, 0.05f);
    EXPECT_NEAR(cam->transform().position().z, 5 - 6, 0.05f);

    follow->set_target(nullptr);
    const Vec3 still = cam->transform().position();
    // A jump of 50 m, so any following that was still going on would show at once in the exact
    // comparison below.
    c->transform().local_position += Vec3(50, 0, 0);
    steps(2);
    EXPECT_EQ(cam->transform().position(), still);
}

TEST_F(FollowCameraTest, ALiveVirtualCameraKeepsTheMainCameraUntilItsShotEnds) {
    // SetUp gives the main camera object no Camera component; this test needs one to see the field
    // of view arrive.
    Camera& lens = cam->add_component<Camera>();
    follow->fieldOfView = 70;
    steps(1);
    EXPECT_EQ(lens.fieldOfView, 70) << "the follow camera's lens reaches the main camera";
    const Vec3 behind = cam->transform().position();

    // A shot on a virtual camera far from the car: the follow camera leaves the main camera
    // where it is (the brain on a real main camera would move it to the shot).
    GameObject& shot = object("Shot");
    shot.transform().local_position = Vec3(100, 50, 100);
    auto& v = shot.add_component<VirtualCamera>();
    // Both settings change during the shot, so that a leak to the main camera would show in its
    // lens as well as in its position.
    follow->fieldOfView = 40;
    follow->distance = 20;
    steps(2);
    EXPECT_EQ(cam->transform().position(), behind);
    EXPECT_EQ(lens.fieldOfView, 70);
    // The main camera stayed 6 m behind the car while the follow object moved back to 20 m along
    // the same line: 20 − 6 = 14.
    EXPECT_NEAR(glm::distance(follow->transform().position(), behind), 14, 1e-2f)
        << "it goes on following on its own object";

    // The shot ends: the next frame puts the main camera behind the car again.
    v.set_enabled(false);
    steps(1);
    EXPECT_NEAR(glm::distance(cam->transform().position(), follow->transform().position()), 0,
                1e-4f);
    // The 40 set during the shot was held back, not lost; it arrives together with the position.
    EXPECT_EQ(lens.fieldOfView, 40);
}

TEST_F(ControlsTest, HeldButtonsReachThePlayerCarsInputsEasedOverAFewFrames) {
    // An assertion, because the controls write to the player vehicle and the checks below mean
    // nothing if that is another car.
    ASSERT_EQ(VehicleRegistry::player(), c);
    // One button goes through the pointer event and the other through Press; both must lead to the
    // same held state.
    button("Gas").on_pointer_down(); // as a touch or the driver's press would
    button("Right").Press();
    step(1); // one 1/60 s frame: throttle eases by 8/60, steering by 4/60
    EXPECT_NEAR(c->throttleInput, 8.0f / 60, 1e-5f);
    EXPECT_NEAR(c->steerInput, 4.0f / 60, 1e-5f);
    // At 4 per second steering needs 15 frames to reach 1 and throttle, at 8 per second, needs 8,
    // so 21 frames in all are plenty. The exact 1 shows that easing stops at the limit without
    // overshooting.
    step(20);
    EXPECT_EQ(c->throttleInput, 1);
    EXPECT_EQ(c->steerInput, 1);
    button("NoS").Press();
    // Boost is not eased: a single frame takes it from 0 to 1.
    step(1);
    EXPECT_EQ(c->boostInput, 1);

    button("Gas").on_pointer_up();
    button("Right").Release();
    button("Left").Press();
    button("NoS").Release();
    // Steering has to cross from 1 to −1, a change of 2 at 4 per second, which takes 30 frames; 40
    // leave a margin.
    step(40);
    EXPECT_EQ(c->throttleInput, 0);
    EXPECT_EQ(c->steerInput, -1);
    EXPECT_EQ(c->boostInput, 0);
    EXPECT_GT(c->speed, 5) << "the car drove off";
}

TEST_F(ControlsTest, TheBrakeRuleDecidesWhetherTheBrakeInputIsWritten) {
    bool allow = true;
    // The rule captures allow by reference, so the test can change its answer between frames
    // without registering again.
    HookHandle rule = DrivingControls::hooks().add({[&](CarController& car) {
        EXPECT_EQ(&car, c);
        return allow;
    }});
    button("Brake").Press();
    step(10);
    EXPECT_EQ(c->brakeInput, 1);
    allow = false;
    button("Brake").Release();
    step(10);
    EXPECT_EQ(c->brakeInput, 1) << "not written: it keeps its last value";
    allow = true;
    // One permitted frame must be enough to bring the input from the held 1 down to 0.
    step(1);
    EXPECT_EQ(c->brakeInput, 0);
}

TEST_F(ControlsTest, TheBrakeIsWrittenOnlyWhenEveryRuleAllowsIt) {
    bool first_allows = true, second_allows = true;
    HookHandle first = DrivingControls::hooks().add({[&](CarController&) { return first_allows; }});
    HookHandle second =
        DrivingControls::hooks().add({[&](CarController&) { return second_allows; }});
    button("Brake").Press();
    step(10);
    EXPECT_EQ(c->brakeInput, 1);
    // The first rule still says yes here, so this separates "all must allow" from "one is enough".
    second_allows = false;
    button("Brake").Release();
    step(10);
    EXPECT_EQ(c->brakeInput, 1) << "the second rule holds it";
    // second_allows is still false, so the write can resume only because the rule itself is gone.
    second.reset();
    step(1);
    EXPECT_EQ(c->brakeInput, 0) << "with the second registrant gone, the first one decides";
}

TEST_F(ControlsTest, ButtonHooksHearPressReleaseAndEveryInputUpdateAndHiddenButtonsTakeNoPress) {
    std::vector<std::string> calls;
    HookHandle hooks = DrivingButton::hooks().add(
        {[&](DrivingButton& b) {
             // The word "down" is added only if pressed is already set, which pins the order: the
             // state changes first, then the hook hears of it.
             calls.push_back("press " + b.role() + (b.pressed ? " down" : ""));
         },
         [&](DrivingButton& b) { calls.push_back("release " + b.role()); },
         [&](DrivingButton& b) {
             // Kept to one role so that the other buttons' frame calls don't fill the log.
             if (b.role() == "Brake") calls.push_back("frame Brake");
         }});
    button("Brake").Press();
    step(2);
    // No step follows before the log is checked, so the release hook has to run inside the call
    // itself.
    button("Brake").Release();
    EXPECT_EQ(calls, (std::vector<std::string>{"press Brake down", "frame Brake", "frame Brake",
                                               "release Brake"}));

    // A press on an inactive button is ignored altogether, so pressed stays false.
    button("Gas").game_object().set_active(false);
    button("Gas").Press();
    EXPECT_FALSE(button("Gas").pressed);
}

TEST_F(ControlsTest, TheKeyboardDrivesTheSameInputs) {
    // Lets go of everything first, so each call replaces the set of held keys instead of adding to
    // it.
    auto hold = [](std::initializer_list<Key> keys) {
        input().release_all();
        for (Key k : keys)
            input().set_key(k, true);
    };
    hold({Key::W, Key::Space, Key::LeftArrow});
    step(20);
    EXPECT_EQ(c->throttleInput, 1);
    EXPECT_EQ(c->handbrakeInput, 1);
    EXPECT_EQ(c->steerInput, -1);
    // Letters and arrow keys are mixed across the two rounds: W and the down arrow for throttle
    // and brake, the left arrow and D for steering.
    hold({Key::DownArrow, Key::D});
    step(40); // steering crosses from -1 to 1 in half a second
    EXPECT_EQ(c->throttleInput, 0);
    EXPECT_EQ(c->brakeInput, 1);
    EXPECT_EQ(c->handbrakeInput, 0);
    EXPECT_EQ(c->steerInput, 1);
}
