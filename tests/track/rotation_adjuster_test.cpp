// The rotation adjuster on a car in real physics: it levels pitch and roll by the short way in
// the air with nothing below, keeps the heading, and leaves the car to the physics when ground is
// in its probe or a wheel touches.

#include "platform/core/math.h"
#include "platform/vehicle/vehicle_fixture.h"
#include "track/rotation_adjuster.h"
#include "track/track_types.h"

using namespace sky;
using namespace sky::test;

namespace {

class RotationAdjusterTest : public VehicleFixture {
protected:
    RotationAdjusterTest() { track::register_track_types(); }

    /// A car at `at` turned by `euler` degrees, at rest, with an adjuster of range 5 and rate 5
    /// (a tenth of the way per step).
    track::RotationAdjuster& tumbling(const Vec3& at, const Vec3& euler) {
        c = &car("Car", at);
        c->transform().set_rotation(math::euler(euler));
        adjuster = &c->game_object().add_component<track::RotationAdjuster>();
        adjuster->raycastRange = 5;
        adjuster->lerpSpeed = 5;
        return *adjuster;
    }
    Vec3 angles() const { return c->transform().euler_angles(); }

    CarController* c = nullptr;
    track::RotationAdjuster* adjuster = nullptr;
};

} // namespace

TEST_F(RotationAdjusterTest, InTheAirItEasesPitchAndRollToZeroByTheShortWayAndKeepsTheHeading) {
    ground();
    struct Case {
        Vec3 start; // pitch, yaw, roll
    };
    int n = 0;
    for (const Case k : {Case{{350, 30, 0}}, Case{{20, 200, 340}}, Case{{0, 90, 45}},
                         Case{{0, 120, 0}}, Case{{300, 10, 100}}}) {
        SCOPED_TRACE(testing::Message() << k.start.x << " " << k.start.y << " " << k.start.z);
        tumbling(Vec3(40.0f * float(n++), 300, 0), k.start);
        const float pitch0 = math::delta_angle(0, k.start.x),
                    roll0 = math::delta_angle(0, k.start.z);
        float last_pitch = std::abs(pitch0), last_roll = std::abs(roll0);
        for (int s = 1; s <= 10; ++s) {
            steps(1);
            const Vec3 e = angles();
            const float pitch = math::delta_angle(0, e.x), roll = math::delta_angle(0, e.z);
            // Each step takes a tenth of what is left, never through 180.
            EXPECT_NEAR(pitch, pitch0 * std::pow(0.9f, float(s)), 0.05f) << "step " << s;
            EXPECT_NEAR(roll, roll0 * std::pow(0.9f, float(s)), 0.05f) << "step " << s;
            EXPECT_LE(std::abs(pitch), last_pitch + 1e-3f);
            EXPECT_LE(std::abs(roll), last_roll + 1e-3f);
            last_pitch = std::abs(pitch);
            last_roll = std::abs(roll);
            EXPECT_NEAR(math::delta_angle(k.start.y, e.y), 0, 0.01f) << "the heading stays";
        }
        c->game_object().set_active(false); // out of the next case's way
    }
}

TEST_F(RotationAdjusterTest, GroundInTheProbeOrADisabledAdjusterLeavesATiltedCarAlone) {
    GameObject& g = ground();
    g.set_layer(5);
    struct Case {
        const char* name;
        float height; // above the ground
        LayerMask mask;
        bool enabled;
        bool levels;
    };
    int n = 0;
    for (const Case k : {Case{"ground within the probe", 3, layer_bit(5), true, false},
                         Case{"ground beyond the probe", 8, layer_bit(5), true, true},
                         Case{"ground not of the probe's layers", 3, layer_bit(0), true, true},
                         Case{"switched off", 30, all_layers, false, false}}) {
        SCOPED_TRACE(k.name);
        tumbling(Vec3(40.0f * float(n++), k.height, 0), Vec3(20, 0, 0));
        adjuster->layerMask = int(k.mask);
        adjuster->set_enabled(k.enabled);
        steps(5);
        ASSERT_TRUE(c->airborne());
        const float pitch = math::delta_angle(0, angles().x);
        if (k.levels)
            EXPECT_NEAR(pitch, 20 * std::pow(0.9f, 5.0f), 0.05f);
        else
            EXPECT_NEAR(pitch, 20, 0.01f);
        c->game_object().set_active(false);
    }
}

TEST_F(RotationAdjusterTest, ACarThatLandsOnAWheelIsLeftToThePhysicsFromThatStepOn) {
    ground();
    // Rolled, so one side comes down first; the probe sees nothing, so only the wheels stop it.
    tumbling(Vec3(0, 1.6f, 0), Vec3(0, 0, 40));
    adjuster->layerMask = 0;
    adjuster->lerpSpeed = 1;
    int s = 0;
    while (c->airborne() && s < 100) {
        steps(1);
        ++s;
    }
    ASSERT_FALSE(c->airborne()) << "it landed";
    EXPECT_GT(math::delta_angle(0, angles().z), 1) << "it touched down still rolled";
    // From here the step changes nothing of the car's pose.
    for (int i = 0; i < 3 && !c->airborne(); ++i) {
        const Quat before = c->transform().rotation();
        adjuster->fixed_update();
        EXPECT_EQ(c->transform().rotation(), before);
        steps(1);
    }
}

TEST_F(RotationAdjusterTest, OnASlopeWithAllWheelsDownTheCarKeepsTheSlopesPitch) {
    GameObject& slope = object("Slope");
    slope.set_active(false);
    slope.transform().local_rotation = math::euler(-15, 0, 0); // rising ahead
    auto& m = slope.add_component<MeshCollider>();
    m.mesh.vertices = {{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}};
    m.mesh.triangles = {0, 1, 2, 0, 2, 3};
    slope.set_active(true);
    tumbling(Vec3(0, 0.8f, 0), Vec3(-15, 0, 0));
    adjuster->layerMask = 0; // only the wheels can hold it off
    steps(100);
    ASSERT_TRUE(c->all_wheels_grounded());
    EXPECT_NEAR(math::delta_angle(0, angles().x), -15, 1.5f);
}
