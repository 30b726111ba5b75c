// Virtual cameras and their hand-over, dolly tracks and carts, and timelines.

#include "platform/anim/anim_types.h"
#include "platform/anim/animator.h"
#include "platform/cinematic/cinematic_types.h"
#include "platform/cinematic/dolly_cart.h"
#include "platform/cinematic/dolly_track.h"
#include "platform/cinematic/timeline.h"
#include "platform/cinematic/virtual_camera.h"
#include "platform/core/fixture.h"
#include "platform/ui/ui_types.h"

using namespace sky;
using namespace sky::test;

namespace {

/// Stands in for the renderer's camera: a component with a field of view.
class Lens : public Component {
    SKY_COMPONENT(Lens)
public:
    // 50 is the value the camera test expects back once no virtual camera is live, so the two must
    // change together.
    float fieldOfView = 50;
    // The platform code cannot know a type that lives in this test, so the field can be reached
    // from there only by the name registered here.
    static void declare(TypeBuilder<Lens>& t) { t.field("fieldOfView", &Lens::fieldOfView); }
};

class CinematicTest : public SceneFixture {
protected:
    // The base fixture has already registered the core types by the time this body runs. Scene
    // text names its components as strings, so the types must be registered before a test parses
    // any.
    CinematicTest() {
        register_ui_types();
        register_anim_types();
        register_cinematic_types();
        type_of<Lens>();
    }
    // The object has no parent, so `at` is also its world position. The component is enabled as it
    // is added, before its priority is set, so the order of calls to this helper is the order of
    // enabling that breaks a tie between equal priorities.
    VirtualCamera& vcam(const std::string& name, int priority, Vec3 at) {
        auto& c = add<VirtualCamera>(name);
        c.priority = priority;
        c.transform().local_position = at;
        return c;
    }
    // Splices `actions` into a scene and only parses it: nothing reaches the engine, so a message
    // returned here comes from checking the text itself. Car has an Animator and Intro has only a
    // Timeline, and some of the expected errors depend on that. If the text is accepted, the
    // result is an empty string and the caller's substring checks fail too.
    std::string refused(const std::string& actions) {
        auto r = parse_scene(R"({"objects": [{"name": "Car", "components": [{"type": "Animator"}]},
                                  {"name": "Intro", "components": [{"type": "Timeline", "fields": {"actions": )" +
                                 actions + "}}]}]}",
                             "intro.json");
        EXPECT_FALSE(r.ok()) << actions;
        return r.ok() ? "" : r.error().message;
    }
};

::testing::AssertionResult Near(Vec3 a, Vec3 b, float eps = 1e-3f) {
    // The tolerance applies to the distance between the two points, not to each axis on its own.
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

} // namespace

TEST_F(CinematicTest, TheLiveCameraWithTheHighestPriorityDrivesTheMainCamera) {
    GameObject& main = object("Main Camera");
    auto& lens = main.add_component<Lens>();
    auto& brain = main.add_component<CameraBrain>();
    main.transform().local_position = {0, 3, -8};
    // Runs a frame with a brain but no virtual camera, which must leave `live` false.
    step();
    EXPECT_FALSE(cinematic::live_shot().has_value())
        << "no virtual camera: the follow camera has it";
    EXPECT_FALSE(brain.live);

    // Sweep is enabled first with priority 10, then Close with 20. Position and field of view must
    // both come from Close, so {1, 1, 1} and 30 are expected rather than {5, 5, 5} and 40.
    VirtualCamera& sweep = vcam("Sweep", 10, {5, 5, 5});
    sweep.fieldOfView = 40;
    VirtualCamera& close = vcam("Close", 20, {1, 1, 1});
    close.fieldOfView = 30;
    step();
    EXPECT_EQ(VirtualCamera::live(), &close);
    EXPECT_TRUE(Near(main.transform().position(), {1, 1, 1}));
    EXPECT_FLOAT_EQ(lens.fieldOfView, 30) << "the brain sets the camera's lens";
    EXPECT_TRUE(brain.live);
    EXPECT_EQ(brain.liveCamera.get(), &close.game_object());

    // Deactivating the whole object takes its camera out of the choice, just as disabling the
    // component does further down.
    close.game_object().set_active(false);
    step();
    EXPECT_EQ(VirtualCamera::live(), &sweep) << "the next highest takes over";
    EXPECT_FLOAT_EQ(lens.fieldOfView, 40);

    VirtualCamera& rival = vcam("Rival", 10, {9, 9, 9});
    // Asked before any frame has run: the choice already reflects a camera that was enabled a
    // moment ago.
    EXPECT_EQ(VirtualCamera::live(), &rival) << "of equal priorities, the latest enabled";
    // This frame moves the main camera to Rival's {9, 9, 9}. Without it the camera would still
    // stand at Sweep's {5, 5, 5} and the last check would fail.
    step();
    sweep.set_enabled(false);
    rival.set_enabled(false);
    // The brain needs a frame to notice that nothing is live any more and to put back the lens
    // value of 50.
    step();
    EXPECT_FALSE(cinematic::live_shot().has_value());
    EXPECT_FALSE(brain.live);
    EXPECT_FLOAT_EQ(lens.fieldOfView, 50) << "the camera's own lens comes back";
    EXPECT_TRUE(Near(main.transform().position(), {9, 9, 9}))
        << "and it stays where it was, for the follow camera";
}

TEST_F(CinematicTest, AVirtualCameraFollowsAndLooksAtItsTargets) {
    GameObject& car = object("Car");
    car.transform().local_position = {10, 0, 0};
    car.transform().local_rotation = math::euler(0, 90, 0); // facing +X
    VirtualCamera& cam = vcam("Chase", 10, {0, 0, 0});
    cam.follow = &car.transform();
    cam.lookAt = &car.transform();
    // Two units up and five behind, measured in whichever space `followSpace` selects.
    cam.followOffset = {0, 2, -5};

    // With the car at {10, 0, 0}, world space just adds the offset and gives {10, 2, -5}. A yaw of
    // 90 turns the offset {0, 2, -5} into {-5, 2, 0}, giving {5, 2, 0}. Full rotation with a roll
    // of 180 also flips the height, so the offset becomes {-5, -2, 0} and the result {5, -2, 0}.
    const struct {
        FollowSpace space;
        // Holds all three Euler angles of the car in degrees; the third one is the roll proper.
        Vec3 roll;
        Vec3 at;
    } cases[] = {
        {FollowSpace::world, {0, 90, 0}, {10, 2, -5}},
        {FollowSpace::yaw, {0, 90, 0}, {5, 2, 0}},     // behind the car
        {FollowSpace::yaw, {0, 90, 180}, {5, 2, 0}},   // upside down: still behind and above
        {FollowSpace::full, {0, 90, 180}, {5, -2, 0}}, // turned with the car's roll
    };
    for (const auto& k : cases) {
        cam.followSpace = k.space;
        car.transform().local_rotation = math::euler(k.roll);
        // The shot is worked out from the targets as they stand now, so no frame has to run
        // between cases.
        const CameraShot s = cam.shot();
        EXPECT_TRUE(Near(s.position, k.at)) << static_cast<int>(k.space);
        // The aim is the unit vector from the expected camera position to the car, whatever the
        // follow space.
        EXPECT_TRUE(Near(s.rotation * math::forward, glm::normalize(Vec3(10, 0, 0) - k.at)));
    }
    // Only a frame writes the shot to the camera's own transform. The last case, full space with
    // the car rolled over, is still in force here.
    step();
    EXPECT_TRUE(Near(cam.transform().position(), cam.shot().position))
        << "its object shows where it is";
}

TEST_F(CinematicTest, ADollyTrackRunsThroughItsPointsInAnyUnits) {
    auto& track = add<DollyTrack>("Track");
    // Points are local to the track, so this lift puts 10 on the height of each world position
    // below.
    track.transform().local_position = {0, 10, 0};
    track.points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 20}};
    track.smooth = false;
    // The segments are 10 and 20 long, 30 in all. Path units count segments: 1.5 is halfway along
    // the second, at z = 10. Normalized 0.5 is distance 15, which is 5 into the second segment, at
    // z = 5. Distance 20 is 10 of the second segment's 20, hence path 1.5.
    EXPECT_EQ(track.segment_count(), 2);
    EXPECT_FLOAT_EQ(track.length(), 30);
    EXPECT_TRUE(Near(track.position_at(1.5f, PathUnits::path), {10, 10, 10}));
    EXPECT_TRUE(Near(track.position_at(5, PathUnits::distance), {5, 10, 0}));
    EXPECT_TRUE(Near(track.position_at(0.5f, PathUnits::normalized), {10, 10, 5}));
    EXPECT_NEAR(track.convert(20, PathUnits::distance, PathUnits::path), 1.5f, 1e-4f);
    EXPECT_NEAR(track.convert(1.5f, PathUnits::path, PathUnits::distance), 20, 1e-3f);
    EXPECT_TRUE(Near(track.rotation_at(1.5f) * math::forward, {0, 0, 1}))
        << "facing along the path";
    EXPECT_FLOAT_EQ(track.standardize(45, PathUnits::distance), 30) << "an open path ends";

    // Looping adds a closing segment from the last point to the first, so path positions now wrap
    // at 3 instead of stopping at the end: 3.5 becomes 0.5 and -0.5 becomes 2.5.
    track.looped = true;
    EXPECT_FLOAT_EQ(track.standardize(3.5f, PathUnits::path), 0.5f);
    EXPECT_FLOAT_EQ(track.standardize(-0.5f, PathUnits::path), 2.5f);
    track.smooth = true;
    // Whole path units fall on the points themselves, so `i` serves both as position and as index.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(
            Near(track.position_at(static_cast<float>(i)), track.points[i] + Vec3(0, 10, 0)))
            << "a smooth path still passes through point " << i;

    // Lengths follow the points and the track's place after they were first measured.
    track.looped = false;
    track.smooth = false;
    // The second segment is now 40 long, so the total is 10 + 40 = 50, although the length was
    // already measured above with the old point.
    track.points[2] = {10, 0, 40};
    EXPECT_FLOAT_EQ(track.length(), 50);
    // Lengths are in world units, so a scale of 2 doubles 50 to 100. Distance 10 is then 5 in
    // local units, which lands on world x = 10, while the track's own height stays 10.
    track.transform().local_scale = {2, 2, 2};
    EXPECT_FLOAT_EQ(track.length(), 100);
    EXPECT_TRUE(Near(track.position_at(10, PathUnits::distance), {10, 10, 0}));
}

TEST_F(CinematicTest, ADollyCartCarriesItsObjectWhileEnabledAndCanBeSetAnywhere) {
    auto& track = add<DollyTrack>("Track");
    track.points = {{0, 0, 0}, {0, 0, 100}};
    GameObject& plane = object("Plane");
    auto& cart = plane.add_component<DollyCart>();
    cart.path = &track;
    cart.speed = 10;

    // 30 frames of 0.1 s at speed 10 make 30 units of distance.
    step(30, 0.1); // 3 s
    EXPECT_NEAR(cart.position, 30, 1e-4f);
    EXPECT_TRUE(Near(plane.transform().position(), {0, 0, 30}, 0.01f))
        << "distances along a smooth path";
    cart.set_enabled(false);
    step(10, 0.1);
    EXPECT_FLOAT_EQ(cart.position, 30) << "a disabled cart stays";
    // The cart is still disabled here, so the move is made by the call itself and not by an
    // update.
    cart.set_position(0);
    EXPECT_TRUE(Near(plane.transform().position(), {0, 0, 0}))
        << "setting the position moves it at once";
    cart.set_enabled(true);
    // 20 s at speed 10 would cover 200, twice the length of the path, so the position has to be
    // held at 100.
    step(200, 0.1);
    EXPECT_FLOAT_EQ(cart.position, 100) << "it stops at the end of an open path";

    track.looped = true; // back from the end to the start: 200 long
    // The stored position is still 100 from the distance units, so it is set again below in the
    // new units before a frame runs.
    cart.positionUnits = PathUnits::path;
    cart.speed = 0.5f;
    cart.set_position(1.5f);
    // 1.2 s at 0.5 segments a second adds 0.6 to 1.5, which makes 2.1. The loop has two segments,
    // so that wraps to 0.1.
    step(12, 0.1);
    EXPECT_NEAR(cart.position, 0.1f, 1e-4f) << "round a looped path";
    cart.path = nullptr;
    step(1, 0.1);
    EXPECT_NEAR(cart.position, 0.1f, 1e-4f) << "without a path it does nothing";
}

TEST_F(CinematicTest, ATimelinePlaysItsActionsOnTimeFromWhenItBecomesActive) {
    // The actions are deliberately not listed in order of time: the one at 2 comes before the one
    // at 0. Cam1, the cart and the animator all start switched off, so each later check shows that
    // an action has switched something on.
    load_json(R"({"objects": [
        {"name": "Cam1", "active": false},
        {"name": "Car", "components": [{"type": "DollyCart", "enabled": false}, {"type": "Recorder"},
            {"type": "Animator", "enabled": false, "fields": {"states": [{"name": "Idle"}, {"name": "3Anim", "length": 1}]}}]},
        {"name": "Intro", "active": false, "components": [{"type": "Timeline", "fields": {"actions": [
            {"time": 2, "deactivate": "Cam1"},
            {"time": 0, "activate": "Cam1"},
            {"time": 1, "enable": {"target": "Car", "component": "DollyCart"}},
            {"time": 1.5, "play": {"target": "Car", "state": "3Anim"}},
            {"time": 2, "call": {"target": "Car", "component": "Recorder", "op": "PingInt", "arg": 2}}]}}]}]})");
    GameObject& cam = *engine.find_path("Cam1");
    GameObject& car = *engine.find_path("Car");
    GameObject& intro = *engine.find_path("Intro");
    auto* timeline = intro.get_component<Timeline>();
    // A full second passes with Intro inactive. If it counted, the action at 0 would already have
    // run.
    step(10, 0.1);
    EXPECT_FALSE(cam.active_self()) << "an inactive timeline plays nothing";

    intro.set_active(true);
    step(1, 0.1);
    EXPECT_TRUE(cam.active_self()) << "actions at 0 run in the first frame";
    step(9, 0.1); // 1.0 s
    EXPECT_TRUE(car.get_component<DollyCart>()->enabled());
    EXPECT_FALSE(car.get_component<Animator>()->enabled());
    // 5 s of real time pass at time scale 0, far beyond the action at 1.5, so a timeline running
    // on real time would fail the next check.
    engine.clock().time_scale = 0;
    step(50, 0.1);
    EXPECT_FALSE(car.get_component<Animator>()->enabled()) << "paused game time holds the timeline";
    engine.clock().time_scale = 1;
    step(5, 0.1);
    EXPECT_TRUE(car.get_component<Animator>()->enabled()) << "playing a state enables the animator";
    EXPECT_EQ(car.get_component<Animator>()->currentState, "3Anim");
    EXPECT_TRUE(cam.active_self());
    EXPECT_TRUE(entries("Car.PingInt").empty());
    // Both actions at 2 are due now, and since they are the last ones the timeline also reports
    // itself finished.
    step(5, 0.1); // 2.0 s
    EXPECT_FALSE(cam.active_self());
    EXPECT_THAT(entries("Car.PingInt"), ::testing::ElementsAre("Car.PingInt 2"));
    EXPECT_TRUE(timeline->finished);

    // Deactivated midway and activated again: it starts over.
    intro.set_active(false);
    // Cam1 was switched off at 2.0 s, so finding it active after one more frame shows that the
    // action at 0 has run a second time.
    intro.set_active(true);
    step(1, 0.1);
    EXPECT_TRUE(cam.active_self());
    intro.set_active(false);
    // 3 s is beyond the actions at 2. Had the timeline kept running, Cam1 would be off and there
    // would be a second PingInt entry; the one counted is from the first run.
    step(30, 0.1);
    EXPECT_TRUE(cam.active_self()) << "a stopped timeline runs no more actions";
    EXPECT_EQ(entries("Car.PingInt").size(), 1u);
}

TEST_F(CinematicTest, BadTimelineActionsInASceneFileAreRefusedWithWhatIsWrong) {
    // Each pair is an action list and a part of the message it must give. [0] is the index of the
    // offending action within its list.
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"activate": "Car"}])", "[0]: an action needs a \"time\""},
        {R"([{"time": -1, "activate": "Car"}])", "[0]: \"time\": cannot be negative"},
        {R"([{"time": 1}])", "[0]: an action needs one of"},
        {R"([{"time": 1, "activate": "Car", "deactivate": "Car"}])", "one action at a time"},
        {R"([{"time": 1, "activate": "Cr"}])", "\"activate\": no object at path 'Cr'"},
        {R"([{"time": 1, "fly": "Car"}])", "unknown key \"fly\""},
        {R"([{"time": 1, "play": {"target": "Intro", "state": "3Anim"}}])",
         "\"play\": object 'Intro' has no Animator component"},
        {R"([{"time": 1, "play": {"target": "Car"}}])",
         "\"play\": expected {\"target\": object path, \"state\": name}"},
        {R"([{"time": 1, "enable": {"target": "Car", "component": "Carriage"}}])",
         "unknown component type 'Carriage'"},
        {R"([{"time": 1, "call": {"target": "Car", "component": "Animator", "op": "Play"}}])",
         "needs a text \"arg\""},
    };
    // The common prefix checks that the message leads from the file through object and component
    // to the field, and the second part checks the particular reason.
    for (auto [actions, message] : cases)
        EXPECT_THAT(refused(actions),
                    ::testing::AllOf(
                        ::testing::HasSubstr(
                            "intro.json: object 'Intro': component Timeline: field 'actions': "),
                        ::testing::HasSubstr(message)));
}
