// The intros: the objective panel holds game time; each level's own intro hands the car over at
// its time; the countdown, the end of the dolly ride and the skip button.

#include "audio/sound_manager.h"
#include "level/level_fixture.h"
#include "level/level_manager.h"
#include "level/skip_button_cut_scene.h"
#include "platform/anim/animator.h"
#include "platform/cinematic/dolly_cart.h"
#include "platform/cinematic/virtual_camera.h"
#include "platform/sound/audio_source.h"
#include "track/move_with.h"
#include "track/rotation_adjuster.h"

using namespace sky;
using namespace sky::test;

namespace {

// Levels are numbered from zero in the code and from one in the test names: play(0) is the first
// level and play(25) the twenty-sixth.
class Intro : public LevelFixture {
protected:
    // Looked up on each call, because every play() loads a scene with new cars. The scene has this
    // component and the dolly cart switched off, so finding either one on means that the game or
    // the test enabled it.
    track::RotationAdjuster& adjuster() { return *car().get_component<track::RotationAdjuster>(); }
    DollyCart& cart() { return *car().get_component<DollyCart>(); }
    // A hand-over is complete only when all three hold: the controller accepts input, the follow
    // camera is on and the level's own start camera is off.
    bool handed_over(int level) {
        return controller().canControl && active("Cameras/Follow") &&
               !active("Cameras/Start" + std::to_string(level));
    }
};

} // namespace

TEST_F(Intro, TheObjectivePanelHoldsTheIntroUntilPlayThenControlComesExactlyFourSecondsLater) {
    GameManager& g = play(5);
    seconds(30); // nothing advances at time scale 0
    EXPECT_TRUE(active("UI/ObjectivePanel"));
    EXPECT_FALSE(handed_over(5));
    EXPECT_TRUE(active("Cameras/Start5"));

    press_play();
    EXPECT_FALSE(active("UI/ObjectivePanel"));
    EXPECT_EQ(engine.clock().time_scale, 1);
    EXPECT_FALSE(g.pause);
    // Four seconds are 240 frames, so control must be absent after 239 and present after one more.
    // The 30 s spent at time scale 0 must not count towards them.
    step(239);
    EXPECT_FALSE(controller().canControl);
    EXPECT_FALSE(active("Cameras/Follow"));
    step(1);
    EXPECT_TRUE(handed_over(5));
    // This holds at the moment of hand-over. One second later the adjuster is off again on this
    // level, as the table in the next test expects.
    EXPECT_TRUE(adjuster().enabled());
}

TEST_F(Intro, EveryIntroHandsOverAtItsOwnTimeAndLeavesTheRotationAdjusterAsItsLevelWants) {
    struct Case {
        int level;
        double control_at; ///< seconds of game time after play
        // The first is forced on the adjuster before play is pressed; the second is expected one
        // second after the hand-over, not at it.
        bool adjuster_before, adjuster_after;
        bool cut_scene; ///< its timeline and sound wait for the play button
    };
    // Levels 2 and 25 come twice, starting with the adjuster on and off, to show that the end
    // state does not depend on the start. Level 45 starts with it on and must end with it off.
    const Case cases[] = {
        {0, 22.25, false, true, true}, {1, 18, false, true, true},    {2, 10, true, true, true},
        {2, 10, false, false, true},   {3, 10, false, true, true},    {25, 20, true, true, true},
        {25, 20, false, false, true},  {26, 39.5, false, true, true}, {45, 4, true, false, false},
        {5, 4, false, true, false},    {44, 4, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        play(c.level);
        adjuster().set_enabled(c.adjuster_before);
        const std::string timeline = "Intro/Timeline" + std::to_string(c.level);
        const std::string sound = "Intro/Sound" + std::to_string(c.level);
        if (c.cut_scene) {
            // The scene creates the timeline and sound objects active, so finding them off here
            // means that start-up switched them off.
            EXPECT_FALSE(active(timeline));
            EXPECT_FALSE(active(sound));
        }
        press_play();
        if (c.cut_scene) {
            EXPECT_TRUE(active(timeline));
            EXPECT_TRUE(active(sound));
        }
        // Stops one frame short of the hand-over: 22.25 s is 1335 frames, so level 0 runs 1334
        // here and the last one below.
        step(static_cast<int>(std::lround(c.control_at * 60)) - 1);
        EXPECT_FALSE(controller().canControl);
        EXPECT_TRUE(active("Cameras/Start" + std::to_string(c.level)));
        step(1);
        EXPECT_TRUE(handed_over(c.level));
        seconds(1);
        EXPECT_EQ(adjuster().enabled(), c.adjuster_after);
    }
}

TEST_F(Intro, TheFirstLevelCarriesTheCarOnItsDollyTrackAndBrakesItToTheTrackAfterwards) {
    GameManager& g = play(0);
    // The scene gives the cart a speed but no path, so start-up must have assigned the manager's
    // track before play was pressed.
    EXPECT_EQ(cart().path.get(), g.selectedVehicleDollyTrackLevel1.get());
    VirtualCamera& sweep = *obj("Cameras/VirtualCam1").get_component<VirtualCamera>();
    EXPECT_EQ(sweep.follow.get(), &car().transform());
    EXPECT_EQ(sweep.lookAt.get(), &car().transform());
    EXPECT_EQ(obj("Cameras/VirtualCam2").get_component<VirtualCamera>()->lookAt.get(),
              &car().transform());

    press_play();
    seconds(10);
    EXPECT_TRUE(cart().enabled());
    EXPECT_FALSE(active("Cars/Car0/IntroRig"));
    seconds(0.25);
    EXPECT_TRUE(active("Cars/Car0/IntroRig"));
    EXPECT_TRUE(obj("Cars/Car0/IntroRig").get_component<Animator>()->enabled());
    // 10 s, 0.25 s and 12 s add up to 22.25 s, the hand-over time of this level. The braking that
    // begins there must be over 0.8 s, or 48 frames, later.
    seconds(12);
    EXPECT_TRUE(handed_over(0));
    EXPECT_TRUE(track().yandxVelocityZero);
    EXPECT_FALSE(cart().enabled());
    seconds(0.8);
    EXPECT_FALSE(track().yandxVelocityZero);
    EXPECT_TRUE(adjuster().enabled());
}

TEST_F(Intro, TheSecondLevelRidesUnderTheHelicopterAndSetsTheCarDownAlongTheTrack) {
    play(1);
    press_play();
    step(1);
    // The car was placed at its spawn point, 19 m below the helicopter; one frame with this
    // component on is enough to bring it to the helicopter's position.
    EXPECT_TRUE(car().get_component<track::MoveWith>()->enabled());
    EXPECT_NEAR(glm::distance(car().transform().position(), obj("Heli").transform().position()), 0,
                1e-4f);
    seconds(2);
    EXPECT_TRUE(track().drag);
    EXPECT_TRUE(obj("HeliCutSceneDollyCart").get_component<DollyCart>()->enabled());
    // 1 + 120 + 599 = 720 frames, the last of them being the one in which the car is set down.
    step(599); // 12 s after play
    EXPECT_FALSE(car().get_component<track::MoveWith>()->enabled());
    // Heading along the track; pitch and roll a frame's step from this object's (10, 20)
    // towards level.
    const Vec3 e = car().transform().euler_angles();
    // The 10 and 20 are the tilt that the scene gives the Game object. After one frame of
    // levelling 9.833 and 19.667 remain, so a later look would find other angles.
    EXPECT_NEAR(e.y, 90, 1e-3f);
    EXPECT_NEAR(e.x, 10 * (1 - 1 / 60.0f), 1e-3f);
    EXPECT_NEAR(e.z, 20 * (1 - 1 / 60.0f), 1e-3f);
    seconds(6);
    EXPECT_TRUE(handed_over(1));
    EXPECT_FALSE(track().drag);
    EXPECT_TRUE(obj("HeliLevel2").get_component<Animator>()->enabled());
}

TEST_F(Intro, TheThirdAndTwentySeventhLevelsStopTheirPropsAndStartTheSpaceship) {
    play(2);
    press_play();
    seconds(10);
    // Both prop animators are enabled in the scene, so the intro must have stopped them.
    EXPECT_FALSE(obj("Props/CutSceneCar1Level3").get_component<Animator>()->enabled());
    EXPECT_FALSE(obj("Props/CutSceneCar2Level3").get_component<Animator>()->enabled());

    play(26);
    press_play();
    seconds(4.5);
    EXPECT_TRUE(obj("Props/SpaceShip2Lvl27").get_component<DollyCart>()->enabled());
    EXPECT_TRUE(active("Props/SmokeLvl27"));
}

TEST_F(Intro, TheFourthLevelHoldsTheCarWhileItsStartIsLitAndPutOut) {
    LevelSceneOptions o;
    o.intro_fire = 10;
    play(3, 0, o);
    VirtualCamera& sweep = *obj("Cameras/VirtualCam1Level4").get_component<VirtualCamera>();
    EXPECT_EQ(sweep.follow.get(), &car().transform());
    EXPECT_TRUE(track().drag);
    // Object k is lit at 6 + 0.5 k seconds and put out at 10 + 0.5 k, so each burns for 4 s and
    // the two passes overlap: at 10 s object 0 goes out just as object 8 comes on.
    auto lit = [&](int k) {
        return active("Levels/Level3/IntroFire/IntroFire" + std::to_string(k));
    };
    press_play();
    step(359);
    EXPECT_FALSE(lit(0));
    step(1); // 6 s: one object every 0.5 s
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(1));
    seconds(0.5);
    EXPECT_TRUE(lit(1));
    seconds(3.5); // 10 s: the group goes out one by one while the last two are still being lit
    EXPECT_FALSE(track().drag);
    EXPECT_TRUE(handed_over(3));
    EXPECT_FALSE(lit(0));
    EXPECT_TRUE(lit(8));
    EXPECT_FALSE(lit(9));
    seconds(0.5);
    EXPECT_FALSE(lit(1));
    EXPECT_TRUE(lit(9));
    // Now 15.5 s after play; the last object, number 9, went out at 14.5 s.
    seconds(5);
    for (int k = 0; k < 10; ++k)
        EXPECT_FALSE(lit(k)) << k;
}

TEST_F(Intro, TheTwentySixthLevelShowsTheCarAfterTwelveSecondsAndItsSkipOnlyBringsTheCamera) {
    play(25);
    press_play();
    step(719);
    EXPECT_FALSE(car().active_self());
    step(1);
    EXPECT_TRUE(car().active_self());
    // Called directly, not through the button. On this level the skip adds the follow camera but
    // neither gives control nor removes the start camera; both wait for the intro's own hand-over
    // at 12 + 8 = 20 s.
    level::SkipButtonCutScene::instance->SkipCutScene();
    EXPECT_TRUE(active("Cameras/Follow"));
    EXPECT_FALSE(controller().canControl);
    EXPECT_TRUE(active("Cameras/Start25"));
    seconds(8);
    EXPECT_TRUE(controller().canControl);
}

TEST_F(Intro, SkippingTheFirstLevelsCutSceneGivesTheCarAtOnceButTheIntroRunsOn) {
    // Before the dolly ride starts (10 s after play) and during it.
    for (const double skip_at : {5.0, 12.0}) {
        SCOPED_TRACE("skipped " + std::to_string(skip_at) + " s after play");
        play(0);
        press_play();
        seconds(skip_at);
        const bool riding = skip_at > 10;
        ASSERT_EQ(cart().enabled(), riding);
        press("UI/HUD/SkipBtn");
        EXPECT_TRUE(handed_over(0));
        // The pose of Skip0 in the scene, reached within the press itself, as no frame has run
        // since.
        expect_pose(car().transform(), Vec3(100, 1, 100), math::euler(0, 45, 0));
        EXPECT_FALSE(cart().enabled()) << "the skip stops the ride";
        EXPECT_FALSE(active("Intro/Timeline0"));
        EXPECT_FALSE(active("Intro/Sound0"));
        EXPECT_TRUE(adjuster().enabled());
        if (!riding) {
            seconds(10 - skip_at); // 10 s after play the intro's second step still runs
            EXPECT_TRUE(cart().enabled());
        } else {
            // 22.25 s after play its hand-over step still brakes the car to the track.
            seconds(22.25 - skip_at - 1 / 60.0);
            // 12 s are 720 frames and the wait added 614, which makes 1334 of the 1335 frames in
            // 22.25 s.
            EXPECT_FALSE(track().yandxVelocityZero);
            step(1);
            EXPECT_TRUE(track().yandxVelocityZero);
        }
    }
}

TEST_F(Intro, SkippingTheSecondLevelsCutSceneLeavesTheHelicopter) {
    play(1);
    press_play();
    seconds(3);
    ASSERT_TRUE(track().drag);
    press("UI/HUD/SkipBtn");
    EXPECT_TRUE(handed_over(1));
    // It has to be off, since while enabled it holds the car at the helicopter and would undo the
    // move to Skip1 checked next.
    EXPECT_FALSE(car().get_component<track::MoveWith>()->enabled());
    expect_pose(car().transform(), Vec3(200, 1, 200), math::euler(0, 90, 0));
    EXPECT_FALSE(track().drag);
    EXPECT_FALSE(active("Intro/Timeline1"));
    EXPECT_FALSE(active("Intro/Sound1"));
}

TEST_F(Intro, TheCountdownPlaysThreeTwoOneGoAndIsGoneTenSecondsAfterItsStart) {
    play(5);
    press_play();
    // Installed after play was pressed, so only later sounds are recorded, stamped with the same
    // game clock that t0 is read from.
    auto recording = std::make_unique<RecordingAudio>(&engine.clock().game_time);
    RecordingAudio& audio = *recording;
    sound::install(std::move(recording));
    const double t0 = engine.clock().game_time;
    ASSERT_TRUE(succeeded(call_op(game(), "StartingCamera")));
    Animator& countdown = *obj("UI/ThreeTwoOne").get_component<Animator>();
    const char* states[] = {"3Anim", "2Anim", "1Anim", "GOAnim"};
    // Each pass takes 2 s: one frame to let the new state show, then the remaining 119. The four
    // passes end 8 s after the start.
    for (int i = 0; i < 4; ++i) {
        step(1);
        EXPECT_EQ(countdown.currentState, states[i]);
        seconds(2 - 1 / 60.0);
    }
    // Compared exactly because this sound plays inside the call, before any frame has moved the
    // clock. The later ones come after many added frame times and need a tolerance.
    EXPECT_EQ(audio.times("Three"), std::vector<double>{t0});
    ASSERT_EQ(audio.times("Two").size(), 1u);
    EXPECT_NEAR(audio.times("Two")[0], t0 + 2, 1e-6);
    ASSERT_EQ(audio.times("One").size(), 1u);
    EXPECT_NEAR(audio.times("One")[0], t0 + 4, 1e-6);
    ASSERT_EQ(audio.times("Go").size(), 1u);
    EXPECT_NEAR(audio.times("Go")[0], t0 + 6, 1e-6);
    step(119); // 10 s less a frame after the start
    EXPECT_TRUE(active("UI/ThreeTwoOne"));
    step(1);
    EXPECT_FALSE(active("UI/ThreeTwoOne"));
}

TEST_F(Intro, TheDollyRideEndsWithTheCarBrakedToTheTrackForEightTenthsOfASecond) {
    play(0);
    press_play();
    seconds(11);
    ASSERT_TRUE(cart().enabled());
    // Ends the ride by hand about a second after it began, well before the intro's own hand-over,
    // so the 48 frames of braking below come from this call alone.
    ASSERT_TRUE(succeeded(call_op(game(), "DollyTrackOff")));
    EXPECT_FALSE(cart().enabled());
    EXPECT_TRUE(track().yandxVelocityZero);
    step(47);
    EXPECT_TRUE(track().yandxVelocityZero);
    step(1);
    EXPECT_FALSE(track().yandxVelocityZero);
}
