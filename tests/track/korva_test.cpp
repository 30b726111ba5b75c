// A Korva car in a played level: its landing on the ground, the plane launch and its hiding,
// and the boost pushing it once it has come into play.

#include "platform/cinematic/dolly_cart.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"
#include "track/cars.h"
#include "track/trigger_detector_korva_cars.h"
#include "track_fixture.h"

namespace sky::test {
namespace {

// The Korva trigger sits on the level car's own object, so `body()` and `controller()` from the
// base fixture read the very car under test.
class KorvaCars : public TrackFixture {
protected:
    using Korva = track::TriggerDetectorKorvaCars;

    void SetUp() override {
        start_driving(3, {{"Ground", "Ground", {0, 300, 0}, {1, 1, 1}, 0},
                          {"Launch", "PlaneComponentsOn", {0, 320, 0}, {1, 1, 1}, 0}});
        pieces = &obj("SetPieces/PlaneComponents");
        plane = &engine.create_object("Plane", pieces);
        GameObject& from = engine.create_object("LaunchPoint");
        from.transform().set_position(Vec3(10, 60, 200));
        from.transform().set_rotation(math::euler(Vec3(0, 30, 0)));
        for (GameObject* ai : {&*td().AIplane1, &*td().AIplane2}) {
            engine.create_object("Path", ai);
            carts.push_back(&engine.create_object("Cart", ai).add_component<DollyCart>());
            // A cart starts away from 0, so a later reading of 0 shows that the launch rewound it.
            carts.back()->position = 7;
        }
        // The Korva car: the level car's own object, given the Korva trigger as a scene would.
        korva = &car();
        // Hidden while the trigger is added and wired, so that its first activation, at
        // `set_active(true)`, finds these four fields filled.
        korva->set_active(false);
        Korva& k = korva->add_component<Korva>();
        k.planeComponents = pieces;
        k.planeComponentsSpawnPoint = &from;
        // The same two planes the level's own detector holds, which is why the launch test can
        // check them through `td()`.
        k.AIPlane1 = td().AIplane1;
        k.AIPlane2 = td().AIplane2;
        korva->set_active(true);
        step(1);
    }

    Korva& k() { return *korva->get_component<Korva>(); }
    // Calls the handler directly, so a test picks the moment of entry without driving the car into
    // the volume.
    void enter(const std::string& name) { k().OnTriggerEnter(volume(name)); }

    GameObject* pieces = nullptr;
    GameObject* plane = nullptr;
    GameObject* korva = nullptr;
    std::vector<DollyCart*> carts;
};

// `SetUp` never fills `Rb` or `Player`; the trigger has to find them itself during activation or
// the one frame after it.
TEST_F(KorvaCars, FirstActivationMakesItTheBoostTarget) {
    EXPECT_EQ(&*Korva::instance, &k());
    EXPECT_EQ(&*k().Rb, &body());
    EXPECT_EQ(&*k().Player, &controller());
    EXPECT_EQ(&*boost().currentCar, &controller());
    EXPECT_EQ(track::korva_car_body(engine), &body());
    korva->set_active(false);
    EXPECT_EQ(track::korva_car_body(engine), nullptr) << "a hidden Korva car is out of play";
}

TEST_F(KorvaCars, LandingDampsTheBounceForAFewTenths) {
    // Any value but 25 would do: the check for 25 below then proves that the end of the damping
    // sets it.
    controller().downForce = 5;
    enter("Ground");
    EXPECT_TRUE(k().not_Bounce);
    EXPECT_FLOAT_EQ(body().drag, 1);
    body().set_velocity(Vec3(3, 4, -2));
    step(1);
    EXPECT_LE(body().velocity().y, 0) << "the rise is cancelled after the frame";
    // Only the rise goes. Drag of 1 over one frame takes about 3 / 60 = 0.05 off the sideways
    // speed, well inside the tolerance.
    EXPECT_NEAR(body().velocity().x, 3, 0.5f);
    seconds(0.35);
    EXPECT_FALSE(k().not_Bounce);
    EXPECT_FLOAT_EQ(body().drag, 0.01f);
    EXPECT_FLOAT_EQ(controller().downForce, 25);
    body().set_velocity(Vec3(0, 4, 0));
    step(1);
    EXPECT_GT(body().velocity().y, 1) << "no damping after it ended";
}

// A second launch within the 5 s restarts the escorts from 0; the car goes at the first's 5 s.
TEST_F(KorvaCars, LaunchStartsThePlaneAndAReEntryDoesNotDelayTheHide) {
    // Both are switched on first, so finding them off afterwards is the launch's doing.
    game().drivingCanvas->set_active(true);
    game().followCamera->set_active(true);
    enter("Launch");
    expect_pose(plane->transform(), Vec3(10, 60, 200), math::euler(Vec3(0, 30, 0)));
    EXPECT_TRUE(pieces->active_self());
    EXPECT_TRUE(td().AIplane1->active_self());
    EXPECT_TRUE(td().AIplane2->active_self());
    EXPECT_FALSE(game().drivingCanvas->active_self());
    EXPECT_FALSE(game().followCamera->active_self());
    for (DollyCart* c : carts)
        EXPECT_FLOAT_EQ(c->position, 0);
    seconds(3);
    // Moved off 0 again, so the next check can only pass if the second entry resets the carts too.
    for (DollyCart* c : carts)
        c->position = 7;
    enter("Launch");
    for (DollyCart* c : carts)
        EXPECT_FLOAT_EQ(c->position, 0);
    // 3 + 1.9 = 4.9 s after the first launch the car is still there, and at 5.1 s it is gone. A
    // wait restarted by the second entry would have kept it until 8 s.
    seconds(1.9);
    EXPECT_TRUE(korva->active_self());
    seconds(0.2);
    EXPECT_FALSE(korva->active_self());
}

} // namespace
} // namespace sky::test
