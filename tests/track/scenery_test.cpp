// The scenery movers: followers, sliders and swingers, spinners and texture scrollers, each
// stepped frame by frame in a small scene.

#include "builder/scene_builder.h"
#include "level/game_manager.h"
#include "platform/physics/physics_fixture.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "track/scenery/auto_rotate.h"
#include "track/scenery/linear_movemnt.h"
#include "track/scenery/move_towards.h"
#include "track/scenery/move_upwards.h"
#include "track/scenery/rotate_object.h"
#include "track/track_types.h"

#include <cmath>
#include <functional>

using namespace sky;
using namespace sky::test;
using content::ObjectBuilder;
using content::ref;
using content::SceneBuilder;

namespace {

// Builds a tiny scene as JSON for each case, loads it into the fixture's engine, advances the
// clock and compares poses, velocities or texture offsets with values worked out by formula. The
// movers run on different time bases, so the tests step frames, seconds or physics steps to suit
// and read the matching clock. Component types are registered before a load, since scenes name
// them as text. The material library and the level controller's instance are global state that
// outlives a scene, so the tests that use them set or reset them themselves.
class Scenery : public PhysicsFixture {
protected:
    Scenery() {
        register_render_types();
        track::register_track_types();
        type_of<level::GameManager>();
    }
    void load(const SceneBuilder& scene) { load_json(scene.text()); }
    // The path has to name an object in the loaded scene, with slashes between parent and child; a
    // miss is reported with the path.
    GameObject& at(const std::string& path) {
        GameObject* o = engine.find_path(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    Vec3 position(const std::string& path) { return at(path).transform().position(); }
    float game_time() const { return static_cast<float>(engine.clock().game_time); }
};

/// The same rotation, to within `degrees`.
::testing::AssertionResult same_rotation(const Quat& a, const Quat& b, float degrees = 0.1f) {
    const float apart = math::angle(a, b);
    if (apart <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << apart << " degrees apart";
}

} // namespace

TEST_F(Scenery, LinearMovemntSlidesAlongItsOwnAxisAndSnapsBackToItsStart) {
    struct Case {
        // Either a name or a number: the last case gives 1 and expects a slide downwards.
        Json direction;
        Vec3 heading; ///< the object's Euler angles
        // A unit vector in world space. With a heading of 90 degrees local +x points along world
        // -z, so "left" comes out as world +z.
        Vec3 expected;
    };
    // Its own axes: a block turned a quarter to the right slides "forward" along world +x.
    const Case cases[] = {
        {"forward", {0, 0, 0}, {0, 0, 1}},    {"up", {0, 0, 0}, {0, 1, 0}},
        {"backward", {0, 90, 0}, {-1, 0, 0}}, {"forward", {0, 90, 0}, {1, 0, 0}},
        {"left", {0, 90, 0}, {0, 0, 1}},      {1, {0, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction.dump() + " heading " + std::to_string(c.heading.y));
        const Vec3 start(3, 20, -4);
        SceneBuilder scene("Sliders");
        scene.object(ObjectBuilder("Block")
                         .position(start.x, start.y, start.z)
                         .rotation(c.heading.x, c.heading.y, c.heading.z)
                         .component("LinearMovemnt", {{"movementDirections", c.direction},
                                                      {"movementSpeed", 5},
                                                      {"distanceToTravel", 10}}));
        load(scene);
        // Times are taken relative to this moment, so whatever the clock shows after the load does
        // not shift the expected 2 s.
        const double loaded = engine.clock().game_time;
        // 10 units at 5 a second: out for about 2 s, then back at its start in one frame.
        float farthest = 0;
        // Stays at -1 if no snap occurs within the 150 frames, about 2.5 s, and the time check
        // below then fails.
        double snapped_at = -1;
        for (int frame = 0; frame < 150 && snapped_at < 0; ++frame) {
            step(1);
            const Vec3 p = position("Block");
            const float d = glm::distance(p, start);
            // The distance grows on each outward frame, so the first drop marks the snap. It must
            // land exactly on the start, not merely nearer to it.
            if (d < farthest) {
                EXPECT_EQ(p, start) << "snaps back exactly";
                snapped_at = engine.clock().game_time - loaded;
            } else {
                // The offset from the start, made unit length, has to match the expected direction
                // on each outward frame, which also rules out sideways drift.
                EXPECT_LT(glm::distance(glm::normalize(p - start), c.expected), 1e-4f);
                farthest = d;
            }
        }
        // The turning point is only noticed on a frame boundary, so it may be off by one frame's
        // travel: 5 / 60, about 0.083 units.
        EXPECT_NEAR(farthest, 10, 5.0f / 60 + 1e-3f);
        EXPECT_NEAR(snapped_at, 2.0, 2.5 / 60);
        // And out again, over and over.
        run_for(1);
        // One second after the snap the block is 1 × 5 = 5 units out, halfway along its next trip.
        EXPECT_NEAR(glm::distance(position("Block"), start), 5, 0.1f);
    }
}

TEST_F(Scenery, LinearMovemntWithADirectionOutsideTheSixStaysWhereItIs) {
    SceneBuilder scene("Sliders");
    scene.object(ObjectBuilder("Block").position(1, 2, 3).component(
        "LinearMovemnt",
        {{"movementDirections", 7}, {"movementSpeed", 5}, {"distanceToTravel", 10}}));
    load(scene);
    // Longer than the 2 s a full trip takes, so neither a slide nor a snap back could go
    // unnoticed.
    run_for(3);
    EXPECT_EQ(position("Block"), Vec3(1, 2, 3));
    auto& mover = *at("Block").get_component<track::LinearMovemnt>();
    // A value without a name is kept and written back as its number, while one of the six is
    // written as its name. Saving a scene therefore does not lose the odd value.
    EXPECT_EQ(mover.type().find_field("movementDirections")->dump(mover), 7);
    mover.movementDirections = track::MovementDirections::right;
    EXPECT_EQ(mover.type().find_field("movementDirections")->dump(mover), "right");
    run_for(1);
    // Changing the direction on the live mover takes effect without a reload: from x = 1, one
    // second at 5 a second gives 6.
    EXPECT_NEAR(position("Block").x, 6, 0.1f);
}

TEST_F(Scenery, AMisspelledDirectionIsRefusedWithTheFieldAndTheChoices) {
    const std::string text = R"({"scene": "Sliders", "objects": [{"name": "Block", "components": [
        {"type": "LinearMovemnt", "fields": {"movementDirections": "forwards"}}]}]})";
    // Parsing alone finds the bad name, before any object is made. The error has to give the
    // source file, the field, the rejected text and a valid choice.
    auto desc = parse_scene(text, "sliders.json");
    ASSERT_FALSE(desc.ok());
    const std::string& message = desc.error().message;
    EXPECT_THAT(message, ::testing::HasSubstr("sliders.json"));
    EXPECT_THAT(message, ::testing::HasSubstr("movementDirections"));
    EXPECT_THAT(message, ::testing::HasSubstr("\"forwards\""));
    EXPECT_THAT(message, ::testing::HasSubstr("\"backward\""));
}

TEST_F(Scenery, LeftRightMoveSwingsAboutItsStartAlongItsLocalAxesOnly) {
    // Under a turned parent: the swing is along the parent's x, in local axes.
    SceneBuilder scene("Swing");
    // The blade starts away from its parent's origin, so a swing about zero instead of about its
    // own start would show.
    scene.object(ObjectBuilder("Frame").position(10, 0, 0).rotation(0, 90, 0).child(
        ObjectBuilder("Blade").position(1, 2, 3).component("LeftRightMove", {{"Xspeed", 2}})));
    load(scene);
    const Transform& blade = at("Frame/Blade").transform();
    float low = 1, high = 1;
    // Five seconds cover more than one full swing, since sin(2t) repeats after about 3.14 s. Both
    // extremes are therefore reached.
    for (int frame = 0; frame < 5 * 60; ++frame) {
        step(1);
        const Vec3 p = blade.local_position;
        ASSERT_EQ(p.y, 2);
        ASSERT_EQ(p.z, 3);
        // The swing follows the physics clock, which moves in fixed steps, so the frame clock
        // would give a slightly different x.
        const float t = static_cast<float>(engine.clock().fixed_time);
        ASSERT_NEAR(p.x, 1 + 1.5f * std::sin(2 * t), 1e-5f);
        // The frame is turned a quarter right: its x is world -z.
        ASSERT_NEAR(blade.position().z, -p.x, 1e-4f);
        // The parent's quarter turn sends local z to world x, so the blade stays at 10 + 3 = 13
        // throughout the swing.
        ASSERT_NEAR(blade.position().x, 13, 1e-4f);
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    // The reach is 1.5 either side of the start at 1, giving -0.5 and 2.5.
    EXPECT_NEAR(low, -0.5f, 0.01f);
    EXPECT_NEAR(high, 2.5f, 0.01f);
}

TEST_F(Scenery, RotateObjectKeepsStillForItsDelayThenTurnsByAPerFrameAmount) {
    struct Case {
        double frame_time;
    };
    for (const Case c : {Case{1.0 / 60}, Case{1.0 / 30}}) {
        SCOPED_TRACE(c.frame_time);
        SceneBuilder scene("Spin");
        scene.object(ObjectBuilder("Clock"));
        load(scene);
        step(15, c.frame_time); // created half a second into the run
        GameObject& fan = object("Fan");
        auto& r = fan.add_component<track::RotateObject>();
        r.m_delay = 2;
        r.RotateOffset = Vec3(0, 0, 3);
        const double created = engine.clock().game_time;
        // The delay is counted from the component's creation. Running the clock first makes that
        // differ from a delay counted from the start of the run.
        EXPECT_NEAR(r.m_Time, created, 1e-6);
        // Steps only while the next frame would still end before the 2 s are up; the small margin
        // absorbs rounding in the summed frame times.
        while (engine.clock().game_time + c.frame_time < created + 2 - 1e-6) {
            step(1, c.frame_time);
            ASSERT_EQ(fan.transform().rotation(), Quat(1, 0, 0, 0))
                << "still at " << engine.clock().game_time - created << " s";
        }
        // Two frames, because the first may land right on the end of the delay, where rounding
        // decides whether turning has begun.
        step(2, c.frame_time);
        EXPECT_GT(math::angle(fan.transform().rotation(), Quat(1, 0, 0, 0)), 0.01f);
        EXPECT_GT(r.RotateMulti.z, 0);
        // The turn eases in rather than starting at full rate. At 60 frames a second the limit
        // after these two frames is 3 × 2 / 60 = 0.1 degrees a frame.
        EXPECT_LT(r.RotateMulti.z, 3 * 2 * c.frame_time + 1e-4);
        // Eased up to 3 degrees a frame, whatever the frame rate.
        run_for(10, c.frame_time);
        EXPECT_NEAR(r.RotateMulti.z, 3, 1e-3f);
        const Quat before = fan.transform().rotation();
        step(1, c.frame_time);
        // The amount is per frame, not per second: 3 degrees a frame makes 180 degrees a second at
        // 60 frames and 90 at 30.
        EXPECT_NEAR(math::angle(before, fan.transform().rotation()), 3, 1e-2f);
    }
}

TEST_F(Scenery, SpinnersTurnAboutTheirOwnAxesOrToAnAngleOfThePhysicsClock) {
    SceneBuilder scene("Spin");
    scene.object(ObjectBuilder("Wheel").rotation(0, 0, 90).component("SimpleRotator",
                                                                     {{"direction", {0, 9, 0}}}));
    scene.object(ObjectBuilder("Mill1").component(
        "AutoRotate", {{"BaseRotation", {0, 0, 30}}, {"RotationSpeed", {0, 0, 45}}}));
    load(scene);
    // 9 × 10 = 90 degrees a second about its own up axis, scaled by the frame time.
    run_for(1, 1.0 / 30);
    // The turn is multiplied on the right of the starting rotation, which makes it about the
    // wheel's own axis. On the left it would be about the world's up axis.
    EXPECT_TRUE(same_rotation(at("Wheel").transform().rotation(),
                              math::euler(0, 0, 90) * math::euler(0, 90, 0)));
    // A second at twice the frame rate adds the same 90 degrees, for 180 in all.
    run_for(1, 1.0 / 60);
    EXPECT_TRUE(same_rotation(at("Wheel").transform().rotation(),
                              math::euler(0, 0, 90) * math::euler(0, 180, 0)));

    // A second mill made later, turned otherwise, stands in step with the first at once.
    GameObject& late = object("Mill2");
    // This tilt must vanish on the first step: the mill's rotation is set outright from the clock,
    // not added to what was there.
    late.transform().local_rotation = math::euler(50, 0, 0);
    auto& r = late.add_component<track::AutoRotate>();
    r.BaseRotation = Vec3(0, 0, 30);
    r.RotationSpeed = Vec3(0, 0, 45);
    for (int frame = 0; frame < 30; ++frame) {
        step(1);
        const float fixed = static_cast<float>(engine.clock().fixed_time);
        ASSERT_TRUE(same_rotation(late.transform().rotation(), at("Mill1").transform().rotation()));
        // The angle is the base plus speed times the physics clock, so at 2 s it would be 30 + 45
        // × 2 = 120 degrees, whenever the mill was made.
        ASSERT_TRUE(same_rotation(late.transform().rotation(), math::euler(0, 0, 30 + 45 * fixed)));
    }
}

TEST_F(Scenery, TextureScrollersMoveTheirTextureWithGameTime) {
    Material shared;
    shared.name = "SceneryTestArrows";
    // Scenes refer to the material by name, so it has to be in the global library before any of
    // them loads.
    MaterialLibrary::global().add(shared);
    struct Case {
        const char* what;
        std::string type;
        Json fields;
        bool own_material; ///< scrolls its renderer's own copy, not the shared one
        const char* texture;
        // Expected offsets are not wrapped into 0 to 1: the third case stands at (0.75, -3) after
        // 1.5 s. Cases that leave out scrollSpeed also pin its default, 0.5 for MovingOffSetY and
        // 1 for UVScroller_C.
        std::function<Vec2(float)> offset; ///< at game time t
    };
    const Case cases[] = {
        {"arrows along u",
         "MovingOffset",
         {{"scrollSpeed", 0.5}, {"arrows", "SceneryTestArrows"}},
         false,
         "_MainTex",
         [](float t) { return Vec2(t * 0.5f, 0); }},
        {"arrows down v",
         "MovingOffSetY",
         {{"arrows", "SceneryTestArrows"}},
         false,
         "_MainTex",
         [](float t) { return Vec2(0, -t * 0.5f); }},
        {"a belt, custom name ignored",
         "UVScroller_C",
         {{"scrollSpeed", 2},
          {"MainoffsetX", 0.25},
          {"MainoffsetY", -1},
          {"CustomTexName", "_DetailTex"}},
         true,
         "_MainTex",
         [](float t) { return Vec2(t * 2 * 0.25f, -t * 2); }},
        {"a belt, custom texture",
         "UVScroller_C",
         {{"MainoffsetY", 0.3}, {"UseCustomTex", true}, {"CustomTexName", "_DetailTex"}},
         true,
         "_DetailTex",
         [](float t) { return Vec2(0, t * 0.3f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaterialLibrary::global().add(shared); // back to no offsets
        const Json looks = {{"mesh", "box"}, {"material", "SceneryTestArrows"}};
        SceneBuilder scene("Scroll");
        scene.object(
            ObjectBuilder("Sign").component("MeshRenderer", looks).component(c.type, c.fields));
        scene.object(ObjectBuilder("Other").component("MeshRenderer", looks));
        load(scene);
        // Looks the material up through the renderer on each call, because a belt scrolls its
        // renderer's own copy and a reference taken earlier could be to the shared one. No
        // material reads as no offset.
        const auto texture_at = [&](const char* path, const char* name) {
            const MaterialRef& m = at(path).get_component<MeshRenderer>()->material;
            return m ? m->texture_offset(name) : Vec2(0);
        };
        // The slot the case does not scroll; it has to stay at zero, which catches a scroller
        // writing to the wrong texture.
        const char* other_texture =
            std::string_view(c.texture) == "_MainTex" ? "_DetailTex" : "_MainTex";
        for (int frame = 0; frame < 90; ++frame) {
            step(1);
            const Vec2 want = c.offset(game_time());
            ASSERT_LT(glm::distance(texture_at("Sign", c.texture), want), 1e-5f);
            ASSERT_EQ(texture_at("Sign", other_texture), Vec2(0));
            // A shared material scrolls on every renderer that uses it; an own copy alone.
            ASSERT_EQ(texture_at("Other", c.texture), c.own_material ? Vec2(0) : want);
        }
        // Paused, the texture stands still.
        const Vec2 held = texture_at("Sign", c.texture);
        // Frames still run at time scale 0 but game time does not advance, and an offset derived
        // from game time then stays exactly equal.
        engine.clock().set_time_scale(0);
        step(30);
        EXPECT_EQ(texture_at("Sign", c.texture), held);
        // The cases share one engine, so a clock left stopped would freeze the next one.
        engine.clock().set_time_scale(1);
    }
}

TEST_F(Scenery, MoveTowardsFliesToTheCarsPickUpPointWhateverTheSceneSet) {
    SceneBuilder scene("Pick-up");
    ObjectBuilder car("Car");
    car.position(0, 1, 0).component("TriggerDetector");
    // These four go in ahead of the pick-up point, making it the car's fifth child, so taking just
    // the first child would give the wrong target.
    for (const char* child : {"Body", "Child1", "Child2", "IntroRig"})
        car.child(ObjectBuilder(child));
    // A local height of 9 on a car at height 1 puts the point at world height 10, level with the
    // fighter, so the first flight runs along z alone.
    car.child(ObjectBuilder("PickPoint").position(0, 9, 0));
    scene.object(car);
    scene.object(ObjectBuilder("Decoy").position(100, 0, 0));
    scene.object(ObjectBuilder("Fighter").position(0, 10, 40).component(
        "MoveTowards", {{"PositionB", ref("Decoy")}, {"speed", 8}}));
    load(scene);
    const auto& mover = *at("Fighter").get_component<track::MoveTowards>();
    // The scene asked for the decoy, but the reference has been replaced by the time the load is
    // done.
    EXPECT_EQ(mover.PositionB.get(), &at("Car/PickPoint").transform());

    run_for(1);
    EXPECT_NEAR(position("Fighter").z, 40 - 8, 1e-3f);
    EXPECT_NEAR(position("Fighter").y, 10, 1e-4f);
    // It follows the point as the car moves, and stops on it, never past.
    at("Car").transform().set_position(Vec3(0, 1, 10));
    // The fighter is at z = 32 and the point now at 10: 22 units at 8 a second take 2.75 s, so 4 s
    // leave time to overshoot if it could.
    run_for(4);
    EXPECT_EQ(position("Fighter"), Vec3(0, 10, 10));
    run_for(1);
    EXPECT_EQ(position("Fighter"), Vec3(0, 10, 10));
}

TEST_F(Scenery, MoveTowardsWithoutADispatcherFliesWhereTheSceneSaid) {
    SceneBuilder scene("Flypast");
    scene.object(ObjectBuilder("Target").position(0, 0, 30));
    // With no TriggerDetector in the scene the target given here is kept: 2 s at 10 a second
    // covers 20 of the 30 units.
    scene.object(ObjectBuilder("Plane").component("MoveTowards",
                                                  {{"PositionB", ref("Target")}, {"speed", 10}}));
    load(scene);
    run_for(2);
    EXPECT_NEAR(position("Plane").z, 20, 1e-3f);
}

TEST_F(Scenery, MoveUpwardsClimbsAtItsSpeedInPhysicsStepsWhileEnabled) {
    struct Case {
        float speed;
        float per_second; ///< 5 units a step at most
    };
    // At 1000 a second a 0.02 s step would climb 20 units, but a step is capped at 5, so 50 steps
    // give 250.
    for (const Case c : {Case{3, 3}, Case{1000, 5 / 0.02f}}) {
        SCOPED_TRACE(c.speed);
        SceneBuilder scene("Beam");
        scene.object(
            ObjectBuilder("Car").position(2, 20, 5).component("MoveUpwards", {{"speed", c.speed}}));
        load(scene);
        // Fifty physics steps of 0.02 s make one second, so the climb can be compared with the
        // per-second figure directly.
        steps(50);
        EXPECT_NEAR(position("Car").y, 20 + c.per_second, 1e-3f * c.per_second);
        EXPECT_EQ(position("Car").x, 2);
        EXPECT_EQ(position("Car").z, 5);
        at("Car").get_component<track::MoveUpwards>()->set_enabled(false);
        const float held = position("Car").y;
        steps(50);
        EXPECT_EQ(position("Car").y, held);
    }
    // Time stopped, no steps: no climb.
    engine.clock().set_time_scale(0);
    // Enabled again, so that only the stopped clock can be what holds it still. The object is the
    // one left from the last case, with speed 1000.
    at("Car").get_component<track::MoveUpwards>()->set_enabled(true);
    const float held = position("Car").y;
    step(30);
    EXPECT_EQ(position("Car").y, held);
    engine.clock().set_time_scale(1);
}

TEST_F(Scenery, FollowersTakeTheirLeadersPoseEveryFrame) {
    SceneBuilder scene("Escort");
    scene.object(ObjectBuilder("PlayerPlane").position(4, 30, 8).rotation(0, 45, 10));
    scene.object(ObjectBuilder("Escort").component("MoveWithPlayerPlane",
                                                   {{"playerPlanePosition", ref("PlayerPlane")}}));
    scene.object(ObjectBuilder("Arrow").position(-3, 2, 0).component("LookRotation"));
    load(scene);
    // The level's selected vehicle, as the level controller has it (its own start-up left out).
    GameObject& holder = object("Game");
    // Has to come before the component is added: on an inactive object the controller's start-up
    // does not run, which is why its instance is set by hand below.
    holder.set_active(false);
    auto& game = holder.add_component<level::GameManager>();
    level::GameManager::instance = &game;
    game.selectedVehicle = &at("PlayerPlane");

    GameObject& plane = at("PlayerPlane");
    for (const Vec3 move : {Vec3(4, 30, 8), Vec3(-7, 12, 80)}) {
        // Position and heading both change in each round, 30 degrees more each time, so a follower
        // that read its leader only once would fall behind.
        plane.transform().set_pose(move, plane.transform().rotation() * math::euler(0, 30, 0));
        // A single frame is enough; the followers may not lag behind their leader.
        step(1);
        EXPECT_EQ(position("Escort"), move);
        EXPECT_TRUE(same_rotation(at("Escort").transform().rotation(), Quat(1, 0, 0, 0)))
            << "the escort keeps its own rotation";
        EXPECT_TRUE(
            same_rotation(at("Arrow").transform().rotation(), plane.transform().rotation()));
        EXPECT_EQ(position("Arrow"), Vec3(-3, 2, 0)) << "the arrow keeps its own place";
    }
    // The instance is static while the controller belongs to this test's scene. Left set, it would
    // point to a destroyed object in later tests.
    level::GameManager::instance = nullptr;
}

TEST_F(Scenery, APushedPropGainsTwoUnitsASecondAlongItsForwardAxis) {
    SceneBuilder scene("Carts");
    scene.object(ObjectBuilder("Cart")
                     .position(0, 5, 0)
                     .component("Rigidbody", {{"useGravity", false}})
                     .component("BoxCollider")
                     .component("carmovingscript"));
    load(scene);
    run_for(1.5);
    const Vec3 v = at("Cart").get_component<Rigidbody>()->velocity();
    // Two units a second gained each second, over 1.5 s, make 3.
    EXPECT_NEAR(v.z, 3, 0.05f);
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
}

TEST_F(Scenery, AMoverWithAnEmptyReferenceStopsItsOwnFrameOnly) {
    struct Case {
        std::string type;
        Json fields;
    };
    const Case cases[] = {
        {"MoveWithPlayerPlane", Json::object()}, {"MoveTowards", {{"speed", 3}}},
        {"MovingOffset", Json::object()},        {"MovingOffSetY", Json::object()},
        {"UVScroller_C", Json::object()},    // no renderer on its object
        {"LookRotation", Json::object()},    // no level controller
        {"carmovingscript", Json::object()}, // no body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh capture for each case, so a message logged by an earlier mover cannot satisfy
        // this one's checks.
        LogCapture log;
        level::GameManager::instance = nullptr;
        SceneBuilder scene("Broken");
        scene.object(ObjectBuilder("Prop").component(c.type, c.fields));
        // The fan comes after the broken prop in the scene and shows that the frame carries on
        // past the failure.
        scene.object(ObjectBuilder("Fan").component("SimpleRotator", {{"direction", {0, 9, 0}}}));
        load(scene);
        run_for(1);
        // The message names the object and the component together, as in "Prop:MoveTowards", so
        // the faulty one can be found in a large scene.
        EXPECT_TRUE(log.contains("Prop:" + c.type));
        EXPECT_TRUE(log.contains("missing reference"));
        EXPECT_EQ(position("Prop"), Vec3(0));
        // The fan turns its full 9 × 10 = 90 degrees in the second, so it has lost no frames to
        // its broken neighbour.
        EXPECT_TRUE(same_rotation(at("Fan").transform().rotation(), math::euler(0, 90, 0)));
    }
}
