// Animators: states by name, keyframed poses, events, rebind to the rest pose, and scene data.

#include "platform/anim/anim_types.h"
#include "platform/anim/animator.h"
#include "platform/core/fixture.h"
#include "platform/ui/group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

using namespace sky;
using namespace sky::test;

namespace {

// Runs Animators in small scenes loaded from JSON and stepped in frames of 0.1 s, then compares
// poses, state names and event calls with values worked out from the keys. Most tests load a body
// with a wheel through load_rig(), which also fills the body, wheel and anim pointers, so it has
// to come before they are used. Event calls go to a Recorder component and are read back from the
// journal. Broken state data goes through refused() instead, which only parses the scene and
// returns the error text.
class AnimatorTest : public SceneFixture {
protected:
    // Scene JSON names component types as text, so they have to be registered before a test loads
    // or parses a scene.
    AnimatorTest() {
        register_ui_types();
        register_anim_types();
    }
    // Frames of 0.1 s, so times land on keys.
    void frames(int n) { step(n, 0.1); }

    /// A car body with a wheel, and an animator whose states come from scene JSON.
    void load_rig(const std::string& states, const std::string& extra_fields = "") {
        // Both strings are pasted in as raw JSON. states is a whole array, and extra_fields lands
        // right behind it among the fields, so it has to be empty or begin with a comma. The
        // wheel's scale of 2 appears in no curve of flips, so a return to the rest pose can be
        // told from a key.
        load_json(R"({"objects": [
            {"name": "Body", "position": [0, 1, 0],
             "components": [{"type": "Recorder"}, {"type": "Animator", "fields": {"states": )" +
                  states + extra_fields + R"(}}],
             "children": [{"name": "Wheel", "scale": [2, 2, 2]}]}]})");
        body = engine.find_path("Body");
        wheel = engine.find_path("Body/Wheel");
        anim = body->get_component<Animator>();
    }
    // Parses a scene whose only animator has these states and returns the error message. If the
    // scene parses after all, the check here fails and the empty result fails the caller's text
    // match too.
    std::string refused(const std::string& states) {
        auto r = parse_scene(
            R"({"objects": [{"name": "A", "components": [{"type": "Animator", "fields": {"states": )" +
                states + "}}]}]}",
            "rig.json");
        EXPECT_FALSE(r.ok()) << states;
        return r.ok() ? "" : r.error().message;
    }

    GameObject* body = nullptr;
    GameObject* wheel = nullptr;
    Animator* anim = nullptr;
};

::testing::AssertionResult Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    // Compares the distance between the points, not each component on its own.
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Jump has no next, so it holds its end at 1 s, its last key. FwdFlip lasts 0.4 s and hands over
// to Idle. Idle comes first, which makes it the default state when the scene names none.
const std::string flips = R"([
    {"name": "Idle"},
    {"name": "Jump", "curves": [
        {"property": "localPosition", "keys": [[0, 0, 1, 0], [1, 0, 3, 0]]},
        {"path": "Wheel", "property": "localScale", "keys": [[0, 1], [1, 0.5]]}]},
    {"name": "FwdFlip", "next": "Idle", "curves": [
        {"property": "localRotation", "keys": [[0, 0, 0, 0], [0.4, 360, 0, 0]]}]}
])";

} // namespace

TEST_F(AnimatorTest, PlayingAStateMovesItsObjectsAlongTheKeysAndHoldsTheEnd) {
    load_rig(flips);
    anim->Play("Jump");
    // 0.5 s into Jump, y is halfway from 1 to 3, so 2, and the scale halfway from 1 to 0.5, so
    // 0.75. Keys replace the rest pose and are not added to it: the wheel's own scale of 2 has no
    // part in the result.
    frames(5);
    EXPECT_EQ(anim->currentState, "Jump");
    EXPECT_TRUE(Near(body->transform().local_position, {0, 2, 0}));
    EXPECT_TRUE(Near(wheel->transform().local_scale, {0.75f, 0.75f, 0.75f}))
        << "a single number scales evenly";
    frames(10);
    EXPECT_TRUE(Near(body->transform().local_position, {0, 3, 0})) << "held at the last key";
    EXPECT_FLOAT_EQ(anim->stateTime, 1);

    anim->Play("FwdFlip");
    // 0.2 s of 0.4 s gives 180 degrees. Blending between the two end rotations would give no turn
    // at all, since 0 and 360 degrees are the same pose.
    frames(2);
    EXPECT_NEAR(math::angle(body->transform().local_rotation, Quat(1, 0, 0, 0)), 180, 1e-2)
        << "halfway through a key of 360: Euler keys turn the long way";
    // This makes 0.5 s in all, just past the end at 0.4 s.
    frames(3);
    EXPECT_EQ(anim->currentState, "Idle") << "a state that ends moves on to its next";
}

TEST_F(AnimatorTest, RebindPutsEveryAnimatedPropertyBackToItsRestPose) {
    load_rig(flips);
    anim->Play("Jump");
    frames(3);
    // FwdFlip has curves for rotation only, so position and scale are left over from Jump.
    // Rebind() then has to restore properties that the current state does not animate.
    anim->Play("FwdFlip");
    frames(1);
    ASSERT_FALSE(Near(body->transform().local_position, {0, 1, 0}));

    anim->Rebind();
    // Disabled before another frame can pass; otherwise the default state would start and
    // currentState would not stay empty.
    anim->set_enabled(false);
    EXPECT_TRUE(Near(body->transform().local_position, {0, 1, 0}));
    EXPECT_TRUE(Near(wheel->transform().local_scale, {2, 2, 2}));
    EXPECT_NEAR(math::angle(body->transform().local_rotation, Quat(1, 0, 0, 0)), 0, 1e-3);
    frames(5);
    EXPECT_TRUE(Near(body->transform().local_position, {0, 1, 0}))
        << "a disabled animator moves nothing";
    EXPECT_EQ(anim->currentState, "");

    anim->set_enabled(true);
    frames(1);
    EXPECT_EQ(anim->currentState, "Idle") << "after a rebind it starts over at the default state";
}

TEST_F(AnimatorTest, ADisabledAnimatorWaitsAndAPausedGameHoldsIt) {
    load_rig(flips, R"(, "defaultState": "Jump")");
    anim->set_enabled(false);
    frames(5);
    EXPECT_EQ(anim->currentState, "") << "nothing runs while disabled";
    anim->set_enabled(true);
    frames(5);
    EXPECT_EQ(anim->currentState, "Jump") << "enabled, it plays its default state";
    // Only the 0.5 s since enabling count. With the five disabled frames included, Jump would be
    // at its end and y would be 3.
    EXPECT_TRUE(Near(body->transform().local_position, {0, 2, 0}));

    engine.clock().time_scale = 0;
    frames(5);
    EXPECT_FLOAT_EQ(anim->stateTime, 0.5f) << "game time stands still";
    anim->unscaledTime = true;
    // Two frames of 0.1 s take the state from 0.5 to 0.7 while time_scale is still 0.
    frames(2);
    EXPECT_NEAR(anim->stateTime, 0.7f, 1e-5f) << "real time does not";
}

TEST_F(AnimatorTest, EventsCallTheirBindingsOnceEachTimeTheStatePassesThem) {
    load_rig(R"([
        {"name": "Spin", "loop": true, "length": 1, "events": [
            {"time": 0, "call": {"target": "Body", "component": "Recorder", "op": "PingInt", "arg": 0}},
            {"time": 0.5, "call": {"target": "Body", "component": "Recorder", "op": "PingInt", "arg": 5}}]},
        {"name": "Land", "events": [
            {"time": 0.2, "call": {"target": "Body", "component": "Animator", "op": "Play", "arg": "Spin"}},
            {"time": 0.2, "call": {"target": "Body", "component": "Recorder", "op": "Ping"}}]}
    ])");
    // The event at 0 is called as the state starts, and again on each new round. The last frame
    // reaches 2.5 s, which is 0.5 in the third round, so an event exactly at the time reached
    // counts as passed.
    frames(25); // 2.5 loops of Spin
    EXPECT_THAT(entries("Body.PingInt"),
                ::testing::ElementsAre("Body.PingInt 0", "Body.PingInt 5", "Body.PingInt 0",
                                       "Body.PingInt 5", "Body.PingInt 0", "Body.PingInt 5"));
    journal().clear();
    anim->Play("Spin");
    anim->advance(0.3f);
    // Goes from 0.3 to 1.7 in one call and so passes 0.5, then 1.0 (time 0 of the next round),
    // then 1.5. Together with the 0 from the first call that gives 0, 5, 0, 5.
    anim->advance(1.4f); // past the end and round again in one go
    EXPECT_THAT(entries("Body.PingInt"), ::testing::ElementsAre("Body.PingInt 0", "Body.PingInt 5",
                                                                "Body.PingInt 0", "Body.PingInt 5"))
        << "in the order the time passes them";
    journal().clear();
    anim->Play("Land");
    // Both events of Land are due at 0.2 s. The first one plays Spin, so the second must not be
    // called any more.
    frames(2);
    EXPECT_EQ(anim->currentState, "Spin") << "an event may play another state";
    EXPECT_TRUE(entries("Body.Ping").empty()) << "the events after it belong to the state it left";
}

TEST_F(AnimatorTest, AVeryShortLoopCallsItsEventsAFewTimesAFrameAndDoesNotStall) {
    load_rig(R"([{"name": "Buzz", "loop": true, "length": 1e-9, "events": [
        {"time": 0, "call": {"target": "Body", "component": "Recorder", "op": "Ping"}}]}])");
    // One frame of 0.1 s holds about 100 million rounds of this loop, and calling the event for
    // each would stall the frame. The checks only set bounds, so the exact number of calls is left
    // open.
    frames(1);
    EXPECT_GE(entries("Body.Ping").size(), 1u);
    EXPECT_LE(entries("Body.Ping").size(), 20u);
}

TEST_F(AnimatorTest, AlphaCurvesFadeAGroupOrElseTheGraphicsOfTheirTarget) {
    load_json(R"({"objects": [{"name": "Banner",
        "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}, {"type": "Text"},
                       {"type": "Animator", "fields": {"states": [
                           {"name": "Fade", "curves": [{"property": "alpha", "keys": [[0, 1], [1, 0]]},
                                                       {"path": "Panel", "property": "alpha", "keys": [[0, 0], [1, 1]]}]}]}}],
        "children": [{"name": "Panel", "components": [{"type": "UiGroup", "fields": {"alpha": 0.3}}, {"type": "Image"}]}]}]})");
    GameObject& banner = *engine.find_path("Banner");
    auto* img = banner.get_component<ui::Image>();
    auto* panel_group = engine.find_path("Banner/Panel")->get_component<UiGroup>();
    // After 0.4 s the curve from 1 to 0 stands at 0.6 and the one from 0 to 1 at 0.4. Banner has
    // no UiGroup, so its curve goes to both its Image and its Text.
    frames(4);
    EXPECT_NEAR(img->color.a, 0.6f, 1e-5f);
    EXPECT_NEAR(banner.get_component<Text>()->color.a, 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(img->color.r, 1) << "only the alpha changes";
    EXPECT_NEAR(panel_group->alpha, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(engine.find_path("Banner/Panel")->get_component<ui::Image>()->color.a, 1)
        << "the group fades, not its images";
    banner.get_component<Animator>()->Rebind();
    EXPECT_FLOAT_EQ(img->color.a, 1);
    // The rest value is the 0.3 from the scene, not the curve's first key, which is 0.
    EXPECT_FLOAT_EQ(panel_group->alpha, 0.3f);
}

TEST_F(AnimatorTest, AnUnknownStateIsLoggedAndChangesNothing) {
    load_rig(flips);
    anim->Play("Jump");
    frames(2);
    LogCapture log;
    anim->Play("Rotation");
    EXPECT_TRUE(log.contains("Body:Animator: no state named 'Rotation'"));
    // The time goes on from 0.2 to 0.3 s, so the refused Play() has not restarted Jump either.
    frames(1);
    EXPECT_EQ(anim->currentState, "Jump");
    EXPECT_NEAR(anim->stateTime, 0.3f, 1e-5f);
}

TEST_F(AnimatorTest, BadStatesInASceneFileAreRefusedWithWhatIsWrong) {
    // Each row pairs states with one mistake with a part of the message it should give. Numbers in
    // brackets count from 0, so a repeated name is reported at [1], the second of the two.
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"curves": []}])", "[0]: a state needs a \"name\" text"},
        {R"([{"name": "A"}, {"name": "A"}])", "[1]: two states are named 'A'"},
        {R"([{"name": "A", "next": "B"}])", "[0]: \"next\": no state named 'B'"},
        {R"([{"name": "A", "loop": 1}])", "state 'A': \"loop\": expected true or false"},
        {R"([{"name": "A", "length": -1}])", "state 'A': \"length\": cannot be negative"},
        {R"([{"name": "A", "curves": [{"property": "colour", "keys": [[0, 1]]}]}])",
         "\"curves\": [0]: \"property\": expected \"localPosition\", \"localRotation\", "
         "\"localScale\" or \"alpha\""},
        {R"([{"name": "A", "curves": [{"property": "localPosition", "keys": [[0, 1, 2]]}]}])",
         "\"keys\": [0]: expected a key [time, x, y, z], got a list of 3"},
        {R"([{"name": "A", "curves": [{"property": "alpha", "keys": [[1, 1], [0.5, 0]]}]}])",
         "\"keys\": [1]: keys must be in time order"},
        {R"([{"name": "A", "curves": [{"property": "alpha", "keys": []}]}])", "at least one"},
        {R"([{"name": "A", "events": [{"time": 1, "call": {"target": "A", "component": "Animator", "op": "Fly"}}]}])",
         "\"events\": [0]: \"call\": component Animator has no operation 'Fly'"},
        {R"([{"name": "A", "speed": "fast"}])", "\"speed\": expected a number"},
    };
    // The message also has to lead from the file through object and component to the field, so
    // that whoever edits the scene can find the place.
    for (auto [states, message] : cases)
        EXPECT_THAT(
            refused(states),
            ::testing::AllOf(
                ::testing::HasSubstr("rig.json: object 'A': component Animator: field 'states': "),
                ::testing::HasSubstr(message)));
}
