// What the level uses of the track's components on the player vehicle: the dispatcher's run
// state and the helicopter mover.

#include "platform/core/fixture.h"
#include "track/move_with.h"
#include "track/track_types.h"
#include "track/trigger_detector.h"

using namespace sky;
using namespace sky::test;

namespace {
// Registering the track types in the constructor runs ahead of each test body, so the component
// names in the scene JSON, such as "TriggerDetector", are known by the time load_json reads them.
class Track : public SceneFixture {
protected:
    Track() { track::register_track_types(); }
};
} // namespace

TEST_F(Track, TheDispatcherStartsEachRunWithThreeLivesAndNoCheckpoint) {
    // The file gives lives as 0 so that reading 3 below proves the start of the run overrides the
    // scene's value; coinsCollected stays at the file's 2, so the reset doesn't wipe every field.
    const std::string scene = R"({"scene": "Mode1", "objects": [
        {"name": "Gate", "position": [4, 2, 9]},
        {"name": "Car", "components": [
            {"type": "TriggerDetector", "fields": {"lives": 0, "coinsCollected": 2}}]}]})";
    load_json(scene);
    track::TriggerDetector* d = track::TriggerDetector::instance.get();
    ASSERT_TRUE(d);
    EXPECT_EQ(&d->game_object(), engine.find_path("Car"));
    EXPECT_EQ(d->lives, 3);
    EXPECT_EQ(d->coinsCollected, 2);
    EXPECT_FALSE(d->checkpoint());
    // With no checkpoint the field dumps as null rather than as [0, 0, 0], which would look like a
    // real position at the origin.
    EXPECT_EQ(d->type().find_field("checkPoint")->dump(*d), nullptr);

    // Both values are moved off their starting state so that anything carried over the reload
    // would show.
    d->record_checkpoint(engine.find_path("Gate")->transform());
    d->lives = 1;
    ASSERT_TRUE(d->checkpoint());

    // The next run (the scene loaded again) starts over.
    load_json(scene);
    // The reload builds the scene's objects anew, so the detector is fetched again instead of
    // using the earlier pointer.
    d = track::TriggerDetector::instance.get();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->lives, 3);
    EXPECT_FALSE(d->checkpoint());
}

TEST_F(Track, ACheckpointIsTheWorldPoseOfTheLastVolumeRecorded) {
    load_json(R"({"scene": "Mode1", "objects": [
        {"name": "Bridge", "position": [10, 0, 0], "rotation": [0, 90, 0], "children": [
            {"name": "Gate", "position": [0, 2, 5]}]},
        {"name": "Start"},
        {"name": "Car", "components": [{"type": "TriggerDetector"}]}]})");
    track::TriggerDetector& d = *track::TriggerDetector::instance;
    const Transform& gate = engine.find_path("Bridge/Gate")->transform();
    const Transform& start = engine.find_path("Start")->transform();
    struct Case {
        const char* name;
        const Transform& volume;
    };
    // The second volume sits at the origin facing straight ahead: a pose of zeros and no
    // rotation is a checkpoint like any other.
    for (const Case& c : {Case{"a gate on a turned bridge", gate}, Case{"the origin", start}}) {
        SCOPED_TRACE(c.name);
        // Both cases use the same detector, so the second pass also shows that a new recording
        // replaces the previous one.
        d.record_checkpoint(c.volume);
        const std::optional<track::CheckpointPose> pose = d.checkpoint();
        ASSERT_TRUE(pose);
        EXPECT_LT(glm::distance(pose->position, c.volume.position()), 1e-4f);
        // A quaternion and its negation are the same rotation, hence the absolute value: a dot
        // product near 1 or -1 is a match.
        EXPECT_GT(std::abs(glm::dot(pose->rotation, c.volume.rotation())), 1 - 1e-5f);
    }
    // The bridge's 90 degree yaw turns the gate's local (0, 2, 5) into (5, 2, 0), and adding the
    // bridge's (10, 0, 0) gives (15, 2, 0).
    EXPECT_LT(glm::distance(gate.position(), Vec3(15, 2, 0)), 1e-4f) << "the world position";
}

TEST_F(Track, ACheckpointCanComeFromTheSceneFileAndIsShownAsSet) {
    load_json(R"({"scene": "Mode1", "objects": [
        {"name": "Car", "components": [{"type": "TriggerDetector", "fields": {
            "checkPoint": [1, 2, 3], "vehicleRotation": [0, 0, 0, 1]}}]}]})");
    const track::TriggerDetector& d = *track::TriggerDetector::instance;
    const std::optional<track::CheckpointPose> pose = d.checkpoint();
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->position, Vec3(1, 2, 3));
    // The file lists a rotation as x, y, z, w while the Quat constructor takes w first, so [0, 0,
    // 0, 1] reads back as Quat(1, 0, 0, 0), the identity.
    EXPECT_EQ(pose->rotation, Quat(1, 0, 0, 0));
    EXPECT_EQ(d.type().find_field("checkPoint")->dump(d), Json::array({1, 2, 3}));
}

TEST_F(Track, TheMoverKeepsItsObjectAtTheHelicopterWhileEnabled) {
    load_json(R"({"scene": "Mode1", "objects": [
        {"name": "Heli", "position": [5, 20, 5]},
        {"name": "Car", "components": [{"type": "MoveWith", "fields": {"heliPosition": "Heli"}}]}]})");
    GameObject& heli = *engine.find_path("Heli");
    GameObject& car = *engine.find_path("Car");
    step(1);
    EXPECT_EQ(car.transform().position(), Vec3(5, 20, 5));
    // A second move shows the position is followed from frame to frame, not taken once at the
    // start.
    heli.transform().set_position(Vec3(9, 18, -3));
    step(1);
    EXPECT_EQ(car.transform().position(), Vec3(9, 18, -3));
    car.get_component<track::MoveWith>()->set_enabled(false);
    heli.transform().set_position(Vec3(0, 30, 0));
    step(1);
    // The helicopter is now at (0, 30, 0), but the car keeps the last position it was given while
    // the mover was enabled.
    EXPECT_EQ(car.transform().position(), Vec3(9, 18, -3));
}
