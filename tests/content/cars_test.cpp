// The garage's cars as the gameplay scene places them, on a flat drag strip: each has the three
// children the level code relies on, and each drives as its garage stats promise, a faster car
// really faster and a quicker one really quicker.

#include "app/game.h"
#include "audio/car_audio.h"
#include "builder/scene_builder.h"
#include "gen/cars/cars.h"
#include "gen/garage_cars.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics_fixture.h"
#include "platform/vehicle/car_controller.h"

#include <cmath>

using namespace sky;
using namespace sky::test;
using namespace sky::content;

namespace {

// Each test builds a fresh strip per car with strip_with and looks at the loaded car or drives it.
// full_throttle turns one drive into a Run, and the tests hold those numbers against fixed bounds
// or against the car before it in garage_cars, so the order of that list matters.
class CarsTest : public PhysicsFixture {
protected:
    // The strip names its components as strings, so their types are registered before a test loads
    // it.
    CarsTest() { app::register_all_types(); }

    // Car `index` at the start of a straight, flat strip 4 km long.
    CarController& strip_with(int index) {
        SceneBuilder scene("Strip");
        // Half the width and half the length: the strip spans 40 m by 4000 m. Both triangles are
        // wound so that their normals point up, towards the car.
        const float h = 20, l = 2000;
        scene.object(ObjectBuilder("Ground").component(
            "MeshCollider", {{"mesh",
                              {{"vertices", {{-h, 0, -l}, {-h, 0, l}, {h, 0, l}, {h, 0, -l}}},
                               {"triangles", {0, 1, 2, 0, 2, 3}}}}}));
        ObjectBuilder car = cars::gameplay_car(index, "Car", "Car");
        // Starts 20 m in from the near end and a little above the ground. The 3980 m ahead outlast
        // the longest run: 50 s at 205 km/h is about 2850 m.
        car.position(0, 0.7f, -l + 20);
        scene.object(std::move(car));
        load_json(scene.text(), "strip.json");
        GameObject* o = engine.find_path("Car");
        EXPECT_TRUE(o);
        return *o->get_component<CarController>();
    }

    struct Run {
        float zero_to_100 = 0; ///< seconds; 0 if never reached
        float top = 0;         ///< km/h
        bool grounded = true;  ///< all four wheels down all the way
        float drift = 0;       ///< metres off the straight line
    };
    // Full throttle from a standstill for `seconds`.
    Run full_throttle(CarController& c, float seconds, float boost = 0) {
        // The drop onto the road must be over before measuring starts, or it would count as wheels
        // off the ground.
        steps(100); // settle on the springs
        Run r;
        c.throttleInput = 1;
        c.boostInput = boost;
        const int n = static_cast<int>(seconds * 50);
        for (int i = 0; i < n; ++i) {
            steps(1);
            // Zero means not reached yet, so only the first step at 100 km/h or more is kept. The
            // step has already run, hence i + 1: i = 249 gives 5.00 s.
            if (r.zero_to_100 == 0 && c.speed >= 100) r.zero_to_100 = (i + 1) * 0.02f;
            r.top = std::max(r.top, c.speed);
            r.grounded = r.grounded && c.all_wheels_grounded();
        }
        // The strip runs along Z through x = 0, so the final x is the sideways drift.
        r.drift = std::abs(c.transform().position().x);
        return r;
    }
};

TEST_F(CarsTest, EveryCarHasItsBodyWheelsAndSoundsInPlace) {
    for (int i = 0; i < int(garage_cars.size()); ++i) {
        SCOPED_TRACE(garage_cars[i].name);
        CarController& c = strip_with(i);
        GameObject& car = c.game_object();
        // Stops here on a wrong count, since the children are indexed below.
        ASSERT_EQ(car.children().size(), 3u);
        EXPECT_EQ(car.children()[0]->name(), "Body");
        EXPECT_EQ(car.children()[1]->name(), "Wheels");
        EXPECT_EQ(car.children()[2]->name(), "Sounds");
        Animator* stunts = car.children()[0]->get_component<Animator>();
        ASSERT_TRUE(stunts);
        EXPECT_FALSE(stunts->enabled()) << "the stunts' animator waits for the track code";
        std::vector<std::string> states;
        for (const AnimState& s : stunts->states)
            states.push_back(s.name);
        EXPECT_THAT(states, ::testing::UnorderedElementsAre("Rotation", "SideFlip", "FwdFlip"));
        ASSERT_EQ(c.wheels.size(), 4u);
        for (const auto& w : c.wheels)
            EXPECT_TRUE(w.get()) << "every wheel reference resolves";
        EXPECT_TRUE(car.children()[2]->get_component<audio::CarAudio>());
    }
}

TEST_F(CarsTest, TheWheelsTurnWithTheRoadAndTheFrontOnesSteer) {
    CarController& c = strip_with(0);
    Transform& front = *c.wheels[CarController::front_left];
    Transform& rear = *c.wheels[CarController::rear_left];
    steps(100);
    c.throttleInput = 1;
    steps(50);
    // Rolling forwards a wheel turns about +X (its top moving forwards), by the distance rolled
    // over its radius.
    const Quat r0 = rear.local_rotation;
    const float z0 = c.transform().position().z;
    // A single step keeps the turn small, so the angle read back is not a full turn out.
    steps(1);
    const Quat d = glm::inverse(r0) * rear.local_rotation;
    // The vector part along the axle is the sine of half the angle and w its cosine, which gives a
    // signed angle. Rolling 0.1 m on a 0.33 m radius should give about 0.30 rad.
    const float turned = 2 * std::atan2(glm::dot(Vec3(d.x, d.y, d.z), math::right), d.w);
    const float rolled = c.transform().position().z - z0;
    ASSERT_GT(rolled, 0.05f);
    EXPECT_NEAR(turned, rolled / 0.33f, 0.1f * rolled / 0.33f) << "rolled " << rolled << " m";
    // Spinning about X leaves the axle where it is; only steering would swing it.
    EXPECT_NEAR(glm::dot(rear.local_rotation * math::right, math::right), 1, 1e-4f)
        << "a rear wheel never steers";
    c.steerInput = 1;
    steps(5);
    const Vec3 axle = front.local_rotation * math::right;
    // Steering right swings the axle's +X end backwards; -0.1 is a little under 6 degrees.
    EXPECT_LT(axle.z, -0.1f) << "steering right turns the front wheel's nose right";
    EXPECT_GT(front.local_position.z, 0) << "the front wheel hangs at the front";
}

TEST_F(CarsTest, TopSpeedAndPickUpFollowTheGarageStats) {
    std::vector<Run> runs;
    for (int i = 0; i < int(garage_cars.size()); ++i) {
        CarController& c = strip_with(i);
        runs.push_back(full_throttle(c, 50));
        SCOPED_TRACE(garage_cars[i].name);
        EXPECT_TRUE(runs.back().grounded) << "no wheel leaves the road at full throttle";
        EXPECT_LT(runs.back().drift, 1.0f) << "and it runs straight";
        // Also keeps a car that never got there, recorded as 0, from passing unnoticed as the
        // quickest below.
        EXPECT_GT(runs.back().zero_to_100, 0) << "reaches 100 km/h";
        EXPECT_GT(runs.back().top, 110);
        EXPECT_LT(runs.back().top, 205);
    }
    for (size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(std::string(garage_cars[i - 1].name) + " before " + garage_cars[i].name);
        // The comparison of neighbours only means something if the garage lists its cars by
        // strictly rising stats.
        ASSERT_LT(garage_cars[i - 1].topSpeed, garage_cars[i].topSpeed);
        EXPECT_GT(runs[i].top, runs[i - 1].top + 5) << "a higher top speed is felt";
        ASSERT_LT(garage_cars[i - 1].accleration, garage_cars[i].accleration);
        EXPECT_LT(runs[i].zero_to_100, runs[i - 1].zero_to_100 - 0.1f) << "quicker off the line";
    }
}

TEST_F(CarsTest, MoreNitroIsAStrongerBoost) {
    float last_gain = 0;
    for (int i = 0; i < int(garage_cars.size()); ++i) {
        SCOPED_TRACE(garage_cars[i].name);
        const float plain = full_throttle(strip_with(i), 8).zero_to_100;
        const Run boosted = full_throttle(strip_with(i), 8, 1);
        // A ratio, so a slow car's longer time is not itself a bigger gain: 6 s plain and 4 s
        // boosted give 1.5.
        const float gain = plain / boosted.zero_to_100;
        EXPECT_GT(gain, 1.2f) << "boosting is felt";
        // Takes the garage order as the order of rising nitro; the first car is compared with 0.
        EXPECT_GT(gain, last_gain) << "and grows with the car's nitro";
        last_gain = gain;
    }
}

} // namespace
