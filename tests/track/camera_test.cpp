// The follow camera's reactions to the dispatcher's flags, the finish and the boost: per-frame
// steps up to their limits and back to exactly the rest settings.

#include "track/track_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

struct Settings {
    float distance, height, horizontal, offset_x, fov;
};

class Camera : public TrackFixture {
protected:
    void SetUp() override { start_driving(5); }
    Settings now() {
        const FollowCamera& c = camera();
        return {c.distance, c.height, c.horizontalOffset, c.offset.x, c.fieldOfView};
    }
    static void expect_rest(const Settings& s) {
        // Exactly: the equality tests are what end the return.
        EXPECT_EQ(s.distance, 6.0f);
        EXPECT_EQ(s.height, 1.5f);
        EXPECT_EQ(s.horizontal, 0.0f);
        EXPECT_EQ(s.offset_x, 0.0f);
        EXPECT_EQ(s.fov, 60.0f);
    }
};

} // namespace

TEST_F(Camera, EachViewStepsPerFrameToItsLimitAndBackToExactlyTheRest) {
    struct Case {
        const char* name;
        std::function<void(bool)> set;
        Settings after_one; ///< one frame after the flag went on
        Settings held;      ///< long after, at the limits
    };
    TriggerDetector& d = td();
    auto flag = [](bool& f) { return [&f](bool on) { f = on; }; };
    const Case cases[] = {
        // View A: distance twice 0.05 a frame less the return of view B's step, offsets twice
        // 0.125; they stop once past 12, 8 and -10.
        {"forward flip",
         flag(d.fwdFlip),
         {6.05f, 1.5f, 0.25f, -0.25f, 60},
         {12, 1.5f, 8.125f, -10.125f, 60}},
        {"Foker view",
         flag(d.fokerPlaneCamView),
         {6.05f, 1.5f, 0.25f, -0.25f, 60},
         {12, 1.5f, 8.125f, -10.125f, 60}},
        {"stealth left",
         flag(d.stealthCamViewLeft),
         {6.05f, 1.5f, 0.25f, -0.25f, 60},
         {12, 1.5f, 8.125f, -10.125f, 60}},
        // View B: height 0.125 a frame up to past 8; its distance step is taken back by view A's
        // return to 6 on the next frame.
        {"stealth up",
         flag(d.stealthCamViewUp),
         {6.05f, 1.625f, 0, 0, 60},
         {6.05f, 8.125f, 0, 0, 60}},
        {"fighter view",
         flag(d.fighterPlaneCamView),
         {6.05f, 1.625f, 0, 0, 60},
         {6.05f, 8.125f, 0, 0, 60}},
        {"dual Foker",
         flag(d.dualFokerTrigger),
         {6.05f, 1.625f, 0, 0, 60},
         {6.05f, 8.125f, 0, 0, 60}},
        {"car rotation", flag(d.CarRotation), {6.05f, 1.625f, 0, 0, 60}, {6.05f, 8.125f, 0, 0, 60}},
        // The boost widens the view by 0.125 a frame to 75.
        {"boost",
         [](bool on) { track::BoostController::bc->boostEffectOnOff = on; },
         {6, 1.5f, 0, 0, 60.125f},
         {6, 1.5f, 0, 0, 75}},
        // The finish jumps to 100 at once.
        {"finish",
         [](bool on) { level::GameManager::instance->levelCompleted = on; },
         {6, 1.5f, 0, 0, 100},
         {6, 1.5f, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_rest(now());
        c.set(true);
        step(1);
        const Settings one = now();
        EXPECT_FLOAT_EQ(one.distance, c.after_one.distance);
        EXPECT_EQ(one.height, c.after_one.height);
        EXPECT_EQ(one.horizontal, c.after_one.horizontal);
        EXPECT_EQ(one.offset_x, c.after_one.offset_x);
        EXPECT_EQ(one.fov, c.after_one.fov);
        step(200); // within a full boost bar's 4.9 s
        const Settings held = now();
        EXPECT_NEAR(held.distance, c.held.distance, 0.06f);
        EXPECT_EQ(held.height, c.held.height);
        EXPECT_EQ(held.horizontal, c.held.horizontal);
        EXPECT_EQ(held.offset_x, c.held.offset_x);
        EXPECT_EQ(held.fov, c.held.fov);
        c.set(false);
        step(600);
        expect_rest(now());
        step(60);
        expect_rest(now()); // and it stays there
    }
}

TEST_F(Camera, LeavingTheFinishLetsTheViewFallBackFrom100ByAnEighthAFrame) {
    game().levelCompleted = true;
    step(5);
    ASSERT_EQ(camera().fieldOfView, 100);
    game().levelCompleted = false;
    step(1);
    EXPECT_EQ(camera().fieldOfView, 99.875f);
    step(318);
    EXPECT_EQ(camera().fieldOfView, 60.125f);
    step(1);
    EXPECT_EQ(camera().fieldOfView, 60);
}

TEST_F(Camera, TheFinishPullsAViewOutsideItsRangeBackTo60) {
    // Outside 59..100 the finish sets 60 at once.
    for (float start : {40.0f, 58.0f, 120.0f}) {
        SCOPED_TRACE(start);
        camera().fieldOfView = start;
        game().levelCompleted = true;
        step(1);
        EXPECT_EQ(camera().fieldOfView, 60);
        game().levelCompleted = false;
        step(1);
    }
}

TEST_F(Camera, ASideFlipLeavesTheCameraWhereItIs) {
    start_driving(5, {{"Side", "SideFlipTrigger", {0, 300, 0}, {1, 1, 1}, 0}});
    td().OnTriggerEnter(volume("Side"));
    step(60);
    EXPECT_TRUE(td().isReduceTimeScale);
    expect_rest(now());
}

TEST_F(Camera, TheCameraIsLeftAloneWithoutACarToFollow) {
    td().fwdFlip = true;
    camera().set_target(nullptr);
    step(30);
    EXPECT_EQ(camera().distance, 6.0f);
    td().fwdFlip = false;
}

TEST_F(Camera, TheCameraHookEndsWithTheDispatcherThatOwnsIt) {
    EXPECT_EQ(FollowCamera::hooks().size(), 1u);
    // The level again: the old car's registration went with its scene.
    start_driving(5);
    EXPECT_EQ(FollowCamera::hooks().size(), 1u);
    engine.destroy(car());
    step(1);
    EXPECT_TRUE(FollowCamera::hooks().empty());
}
