// The spaceship's scripted flight and hazards: the ship flying off to its target pose, asteroids
// blown up by the volume that meets them, the victory volume and the object riding with the ship.

#include "builder/scene_builder.h"
#include "platform/physics/physics_fixture.h"
#include "spaceship/scripted_moves.h"
#include "spaceship/spaceship_types.h"
#include "track/track_types.h"
#include "track/trigger_detector.h"

#include <string>

using namespace sky;
using namespace sky::test;
using content::ObjectBuilder;
using content::SceneBuilder;
using spaceship::SpaceShipMoveToSpace;

namespace {

// Flies the scripted ship through small scenes that are built in code, loaded as JSON text and
// stepped frame by frame. The constructor registers the track and spaceship types first, so that a
// scene's component names are known when it loads. The flight tests share one scene from
// load_ship, while the asteroid and victory tests build their own with colliders and advance by
// physics steps. The helpers look an object up by path on each call, so a test can load a second
// scene and go on using them.
class ScriptedMoves : public PhysicsFixture {
protected:
    ScriptedMoves() {
        track::register_track_types();
        spaceship::register_spaceship_types();
    }
    void load(const SceneBuilder& scene) { load_json(scene.text()); }
    GameObject* find(const std::string& path) { return engine.find_path(path); }
    // For objects that must exist: a missing one is reported with its path. Use find() where
    // absence is the expected result.
    GameObject& at(const std::string& path) {
        GameObject* o = find(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    Vec3 position(const std::string& path) { return at(path).transform().position(); }
    Quat rotation(const std::string& path) { return at(path).transform().rotation(); }
    // Works for a ship loaded with the component disabled too, since load_ship adds it either way.
    SpaceShipMoveToSpace& mover() { return *at("Ship").get_component<SpaceShipMoveToSpace>(); }
    double game_time() const { return engine.clock().game_time; }

    /// A ship at the origin heading +z, to fly to a target 100 units ahead turned 90° right.
    void load_ship(float speed, bool enabled = true) {
        // The speed is a distance per frame, not per second: at 0.5 the 100 units take 200 frames.
        SceneBuilder scene("Flight");
        scene.object(ObjectBuilder("Target").position(0, 0, 100).rotation(0, 90, 0));
        const Json fields = {{"PositionB", "Target"}, {"speed", speed}};
        ObjectBuilder ship("Ship");
        if (enabled)
            ship.component("SpaceShipMoveToSpace", fields);
        else
            ship.disabled_component("SpaceShipMoveToSpace", fields);
        scene.object(ship);
        // The rider starts off the ship and with a tilt of its own, so a copied position and an
        // untouched rotation can both be told from the starting state.
        scene.object(ObjectBuilder("Rider").position(5, 5, 5).rotation(0, 0, 30).component(
            "MoveWithSpaceShip", {{"spaceShipPosition", "Ship"}}));
        load(scene);
    }
};

} // namespace

TEST_F(ScriptedMoves, TheShipTurnsAtOnceAndSetsOffOneSecondLaterByAFixedStepPerFrame) {
    load_ship(0.5f);
    step(1);
    EXPECT_TRUE(mover().rotated);
    // Quat takes w first, so (1, 0, 0, 0) is no rotation, the ship's starting pose.
    EXPECT_GT(math::angle(rotation("Ship"), Quat(1, 0, 0, 0)), 0.5f) << "turning from the start";
    EXPECT_EQ(position("Ship"), Vec3(0)) << "no travel before the delay";
    step(50); // 0.85 s in
    EXPECT_FALSE(mover().canMove);
    EXPECT_EQ(position("Ship"), Vec3(0));
    // 66 frames of 1/60 s make 1.1 s, so the ship may have travelled for a few frames already; z
    // is therefore read, not assumed.
    step(15); // past 1 s: MoveToPos has run
    ASSERT_TRUE(mover().canMove);
    // From now on half a unit per frame, whatever the frame takes.
    const float z = position("Ship").z;
    EXPECT_GT(z, 0.0f);
    // A speed scaled by time would give 0.05 units for this frame and 0.0005 for the next, instead
    // of 0.5 for both.
    step(1, 0.1);
    EXPECT_NEAR(position("Ship").z, z + 0.5f, 1e-4f);
    step(1, 0.001);
    EXPECT_NEAR(position("Ship").z, z + 1.0f, 1e-4f);
    // The rotation keeps easing onto the target's.
    step(300);
    EXPECT_LT(math::angle(rotation("Ship"), math::euler(0, 90, 0)), 0.01f);
}

TEST_F(ScriptedMoves, AStepLongerThanWhatIsLeftLandsTheShipExactlyOnItsTarget) {
    load_ship(1000);
    run_for(1.1);
    // Compared exactly, since the last step must end on the target's own position: 1000 a frame is
    // ten times the whole distance.
    EXPECT_EQ(position("Ship"), Vec3(0, 0, 100)) << "there in one frame, not past it";
    step(5);
    EXPECT_EQ(position("Ship"), Vec3(0, 0, 100)) << "and stays there";

    // Short of the target by less than a step: it ends on it, not beyond.
    load_ship(7);
    run_for(1.1);
    // In steps of 7 the loop ends at 98, after 91. A full step from there would reach 105, so the
    // next frame shows the shortened one.
    while (position("Ship").z < 95)
        step(1);
    step(1);
    EXPECT_EQ(position("Ship"), Vec3(0, 0, 100));
}

TEST_F(ScriptedMoves, PausedTheShipHoldsItsRotationAndItsDelayButKeepsTravelling) {
    load_ship(0.5f);
    // One running frame first, so the pause catches the ship partway through its turn and not at
    // rest.
    step(1);
    engine.clock().set_time_scale(0);
    const Quat held = rotation("Ship");
    step(120); // two seconds of real time, no game time
    EXPECT_EQ(rotation("Ship"), held) << "the easing factor is 0";
    EXPECT_FALSE(mover().canMove) << "the delay runs on game time";
    EXPECT_EQ(position("Ship"), Vec3(0));

    engine.clock().set_time_scale(1);
    run_for(1.1);
    ASSERT_TRUE(mover().canMove);
    engine.clock().set_time_scale(0);
    step(1); // the new scale counts from the next frame
    // Sampled only after the frame above; taken earlier, the rotation could still change in a
    // frame that runs at the old scale.
    const Vec3 from = position("Ship");
    const Quat turned = rotation("Ship");
    step(10);
    EXPECT_NEAR(position("Ship").z, from.z + 5.0f, 1e-4f) << "half a unit a frame, paused or not";
    EXPECT_EQ(rotation("Ship"), turned);
}

TEST_F(ScriptedMoves, DisablingFreezesTheShipAndEnablingAgainDoesNotRestartTheDelay) {
    load_ship(0.5f);
    step(30); // half a second: turning, MoveToPos pending
    mover().set_enabled(false);
    const Vec3 p = position("Ship");
    const Quat q = rotation("Ship");
    // Long enough for the delay to end while the component is off, so canMove becomes true without
    // the ship moving.
    run_for(2);
    EXPECT_EQ(position("Ship"), p);
    EXPECT_EQ(rotation("Ship"), q);
    EXPECT_TRUE(mover().canMove) << "the pending MoveToPos ran while it was off";

    mover().set_enabled(true);
    step(1);
    EXPECT_NEAR(position("Ship").z, p.z + 0.5f, 1e-4f) << "travelling at its first frame back";

    // Enabled late for the first time, it waits its second from then.
    load_ship(0.5f, false);
    run_for(3);
    EXPECT_FALSE(mover().rotated);
    mover().set_enabled(true);
    // 0.9 s and then 1.1 s after enabling bracket the one-second delay; the three seconds spent
    // disabled count for nothing.
    run_for(0.9);
    EXPECT_FALSE(mover().canMove);
    run_for(0.2);
    EXPECT_TRUE(mover().canMove);
}

TEST_F(ScriptedMoves, TheRiderKeepsToTheShipsPositionAndItsOwnRotation) {
    load_ship(1000);
    const Quat own = rotation("Rider");
    step(1);
    EXPECT_EQ(position("Rider"), Vec3(0));
    run_for(1.1);
    // One more frame after the ship's arrival, so the check does not depend on which of the two
    // updates first.
    step(1);
    EXPECT_EQ(position("Rider"), Vec3(0, 0, 100));
    EXPECT_LT(math::angle(rotation("Rider"), own), 1e-3f)
        << "it does not turn with the ship, which has turned "
        << math::angle(rotation("Ship"), Quat(1, 0, 0, 0));
}

namespace {

/// A still rock in space: a ball body without gravity.
ObjectBuilder rock(const std::string& name, const std::string& tag, float x, float z) {
    // Without gravity it stays at y 0, which the check on the explosions' height relies on.
    return ObjectBuilder(name)
        .tag(tag)
        .position(x, 0, z)
        .component("SphereCollider")
        .component("Rigidbody", {{"useGravity", false}});
}

} // namespace

TEST_F(ScriptedMoves, EachAsteroidInTheVolumeBecomesOneExplosionWhereItWas) {
    SceneBuilder scene("Belt");
    // The template is rotated so that the test can see this rotation dropped when an explosion is
    // placed.
    scene.templ(ObjectBuilder("Boom").rotation(10, 20, 30).child(ObjectBuilder("Debris")));
    // Centred on the origin, the box reaches 10 units either way in x and 2 in z: it holds the
    // first four rocks, while Late at z 30 starts well outside.
    scene.object(ObjectBuilder("Nose")
                     .component("BoxCollider", {{"size", {20, 4, 4}}, {"isTrigger", true}})
                     .component("TriggerDetectorAsteriod",
                                {{"asteriodDestruction", content::template_ref("Boom")}}));
    scene.object(rock("RockA", "Asteriod", -5, 0));
    scene.object(rock("RockB", "Asteriod", 6, 0.5f));
    scene.object(rock("Buoy", "Untagged", 2, 0)); // any other tag is left alone
    // Differs from the matching tag only in case, and must survive.
    scene.object(rock("Lower", "asteriod", -2, 0));
    scene.object(rock("Late", "Asteriod", 0, 30));
    load(scene);
    steps(1);
    const double hit = game_time();
    steps(1);

    EXPECT_EQ(find("RockA"), nullptr);
    EXPECT_EQ(find("RockB"), nullptr);
    EXPECT_NE(find("Buoy"), nullptr);
    EXPECT_NE(find("Lower"), nullptr);
    std::vector<GameObject*> booms = engine.find_all_named("Boom");
    ASSERT_EQ(booms.size(), 2u) << "one explosion for each asteroid";
    std::vector<float> xs;
    for (GameObject* b : booms) {
        EXPECT_EQ(b->transform().rotation(), Quat(1, 0, 0, 0)) << "placed with no rotation";
        EXPECT_EQ(b->transform().position().y, 0.0f);
        xs.push_back(b->transform().position().x);
    }
    // Sorted because the order in which the explosions are found is not part of the rule.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{-5, 6}));

    // A further asteroid arriving about a second later blows up too, and does not put off the
    // volume's end.
    at("Late").get_component<Rigidbody>()->set_velocity(Vec3(0, 0, -30));
    // Late covers the roughly 28 units to the box at 30 a second, so a little under a second; the
    // limit of 100 steps ends the loop if it is never destroyed.
    for (int i = 0; i < 100 && find("Late"); ++i)
        steps(1);
    EXPECT_EQ(find("Late"), nullptr);
    EXPECT_GT(game_time(), hit + 0.8);
    EXPECT_EQ(engine.find_all_named("Boom").size(), 3u);
    // 2.4 and 2.6 s bracket the volume's end. Had Late's hit restarted the 2.5 s, Nose would last
    // until about 3.4 s and still be found at the second check.
    while (game_time() < hit + 2.4)
        steps(1);
    EXPECT_NE(find("Nose"), nullptr);
    while (game_time() < hit + 2.6)
        steps(1);
    EXPECT_EQ(find("Nose"), nullptr) << "gone 2.5 s after its first hit";
    EXPECT_EQ(engine.find_all_named("Boom").size(), 3u) << "the explosions stay";
}

// The flag belongs to the car's detector, reached through its static instance, while the ship
// carries the component that meets the gate. Each case loads a fresh scene, and the flag is
// checked to be false before the ship moves.
TEST_F(ScriptedMoves, OnlyTheVictoryVolumeSetsTheDispatchersVictoryFlag) {
    struct Case {
        const char* tag;
        bool victory;
    };
    const Case cases[] = {{"VictoryTrigger", true},
                          {"victoryTrigger", false},
                          {"Finish", false},
                          {"Asteriod", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        SceneBuilder scene("Victory");
        // The car has no collider, so it cannot meet the gate itself and a set flag must come from
        // the ship.
        scene.object(ObjectBuilder("Car").component("TriggerDetector"));
        scene.object(ObjectBuilder("Gate").tag(c.tag).position(0, 0, 5).component(
            "BoxCollider", {{"size", {10, 10, 1}}, {"isTrigger", true}}));
        scene.object(ObjectBuilder("Ship")
                         .component("SphereCollider")
                         .component("Rigidbody", {{"useGravity", false}})
                         .component("TriggerDetectorForSpaceShip"));
        load(scene);
        steps(2);
        ASSERT_FALSE(track::TriggerDetector::instance->victoryTrigger);
        at("Ship").get_component<Rigidbody>()->set_velocity(Vec3(0, 0, 10));
        // 60 steps of 0.02 s at 10 units a second carry the ship about 12 units, past the gate,
        // which spans z 4.5 to 5.5.
        steps(60); // through the gate
        EXPECT_EQ(track::TriggerDetector::instance->victoryTrigger, c.victory);
    }
}
