// What the level uses of the track's components on the player vehicle: the dispatcher's run
// state and the helicopter mover.

#include "platform/core/fixture.h"
#include "track/move_with.h"
#include "track/track_types.h"
#include "track/trigger_detector.h"

using namespace sky;
using namespace sky::test;

namespace {
class Track : public SceneFixture {
protected:
    Track() { track::register_track_types(); }
};
} // namespace

TEST_F(Track, TheDispatcherStartsEachRunWithThreeLivesAndNoCheckpoint) {
    load_json(R"({"scene": "Mode1", "objects": [
        {"name": "Car", "components": [
            {"type": "TriggerDetector", "fields": {"lives": 0, "coinsCollected": 2}}]}]})");
    track::TriggerDetector& d = *track::TriggerDetector::instance;
    EXPECT_EQ(&d.game_object(), engine.find_path("Car"));
    EXPECT_EQ(d.lives, 3);
    EXPECT_EQ(d.coinsCollected, 2);
    EXPECT_FALSE(d.checkpoint_recorded());
    d.vehicleRotation = math::euler(0, 0, 0); // a checkpoint facing straight ahead
    EXPECT_TRUE(d.checkpoint_recorded());
}

TEST_F(Track, TheMoverKeepsItsObjectAtTheHelicopterWhileEnabled) {
    load_json(R"({"scene": "Mode1", "objects": [
        {"name": "Heli", "position": [5, 20, 5]},
        {"name": "Car", "components": [{"type": "MoveWith", "fields": {"heliPosition": "Heli"}}]}]})");
    GameObject& heli = *engine.find_path("Heli");
    GameObject& car = *engine.find_path("Car");
    step(1);
    EXPECT_EQ(car.transform().position(), Vec3(5, 20, 5));
    heli.transform().set_position(Vec3(9, 18, -3));
    step(1);
    EXPECT_EQ(car.transform().position(), Vec3(9, 18, -3));
    car.get_component<track::MoveWith>()->set_enabled(false);
    heli.transform().set_position(Vec3(0, 30, 0));
    step(1);
    EXPECT_EQ(car.transform().position(), Vec3(9, 18, -3));
}
