// Checkpoints, falls and respawn: where the car goes back to, the three automatic respawns with
// the lives display, the failure after the last one, and a revival that can fail again.

#include "platform/ui/text.h"
#include "track/track_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

class Checkpoints : public TrackFixture {
protected:
    /// Level 5 with the car handed over, a turned checkpoint gate, a silent checkpoint and a
    /// fall zone, all far above the road where the car never meets them by itself.
    void begin() {
        start_driving(5, {{"Gate", "CheckPoint", {40, 300, 60}, {4, 4, 1}, 30},
                          {"Quiet", "CheckPoint1", {-40, 300, 10}, {4, 4, 1}, -60},
                          {"Fall", "LevelFailed", {0, 200, 0}, {50, 1, 50}, 0}});
    }
    void fall() { td().OnTriggerEnter(volume("Fall")); }
    bool lives_shown() {
        return active("UI/HUD/Lives/Bar") && active("UI/HUD/Lives/Circle") &&
               obj("UI/HUD/Lives/Count").get_component<Text>()->enabled();
    }
    bool lives_hidden() {
        return !active("UI/HUD/Lives/Bar") && !active("UI/HUD/Lives/Circle") &&
               !obj("UI/HUD/Lives/Count").get_component<Text>()->enabled();
    }
};

} // namespace

TEST_F(Checkpoints, ThreeFallsRespawnAtTheCheckpointShowing210AndTheFourthFailsOnce) {
    begin();
    td().OnTriggerEnter(volume("Gate"));
    const Transform& gate = obj("Track/Gate").transform();
    for (int left : {2, 1, 0}) {
        SCOPED_TRACE(left);
        car().transform().set_position(Vec3(300, -20, 300)); // off the track, falling
        fall();
        EXPECT_EQ(td().lives, left);
        EXPECT_TRUE(lives_shown());
        EXPECT_EQ(text("UI/HUD/Lives/Count"), std::to_string(left));
        EXPECT_TRUE(obj("UI/HUD/Lives/Bar").get_component<Animator>()->enabled());
        step(89); // 1.5 s: still falling below the track
        EXPECT_TRUE(lives_shown());
        EXPECT_LT(car().transform().position().y, -20);
        step(1);
        EXPECT_TRUE(lives_hidden());
        EXPECT_FALSE(obj("UI/HUD/Lives/Bar").get_component<Animator>()->enabled());
        expect_pose(car().transform(), gate.position(), gate.rotation());
        EXPECT_TRUE(body().is_kinematic());
        step(11);
        EXPECT_TRUE(body().is_kinematic());
        step(1); // 0.2 s later it falls and drives again
        EXPECT_FALSE(body().is_kinematic());
        seconds(1);
    }
    EXPECT_FALSE(td().once);
    fall();
    EXPECT_EQ(td().lives, -1);
    EXPECT_TRUE(td().once);
    EXPECT_TRUE(lives_hidden()) << "no respawn for the fourth fall";
    seconds(1.1);
    EXPECT_TRUE(active("UI/LevelFailedPanel"));

    // Further falls in the same run change nothing more.
    obj("UI/LevelFailedPanel").set_active(false);
    fall();
    seconds(2);
    EXPECT_FALSE(active("UI/LevelFailedPanel"));
    EXPECT_TRUE(lives_hidden());
    EXPECT_EQ(td().lives, -2);
}

TEST_F(Checkpoints, AfterARevivalLosingEveryLifeAgainFailsTheLevelAgainWithOneInterstitial) {
    ads_ready();
    begin();
    td().OnTriggerEnter(volume("Gate"));
    for (int i = 0; i < 4; ++i) {
        fall();
        seconds(2);
    }
    ASSERT_TRUE(active("UI/LevelFailedPanel"));
    close_interstitial();
    const int interstitials = interstitials_requested();
    EXPECT_EQ(interstitials, 1);

    press("UI/LevelFailedPanel/ReviveBtn");
    answer_rewarded(Answer::finished(adnet::Choice::watch));
    until([&] { return car().active_self(); });
    seconds(1);
    EXPECT_EQ(td().lives, 3);
    EXPECT_TRUE(td().once) << "a revival does not clear the flag";
    EXPECT_FALSE(active("UI/LevelFailedPanel"));

    for (int left : {2, 1, 0}) {
        fall();
        EXPECT_EQ(text("UI/HUD/Lives/Count"), std::to_string(left));
        seconds(2);
        EXPECT_FALSE(active("UI/LevelFailedPanel"));
    }
    fall();
    seconds(1.1);
    EXPECT_TRUE(active("UI/LevelFailedPanel")) << "the player is offered the revival again";
    EXPECT_EQ(interstitials_requested(), interstitials) << "one interstitial per level";
}

TEST_F(Checkpoints, AFallBeforeAnyCheckpointGoesBackToTheSpawnPoint) {
    begin();
    fall();
    seconds(1.6);
    expect_pose(car().transform(), Vec3(100, 1, 0), math::euler(0, 5, 0));
}

TEST_F(Checkpoints, TheSilentCheckpointRecordsOnEveryEntryWithoutBannerOrSound) {
    begin();
    td().OnTriggerEnter(volume("Gate"));
    seconds(1.5);
    td().OnTriggerExit(volume("Gate"));
    seconds(1.5);
    ASSERT_TRUE(active("UI/HUD/PauseBtn"));
    const Transform& quiet = obj("Track/Quiet").transform();
    for (int i = 0; i < 2; ++i) {
        td().checkPoint.reset();
        td().OnTriggerEnter(volume("Quiet"));
        ASSERT_TRUE(td().checkPoint);
        expect_pose(quiet, *td().checkPoint, *td().vehicleRotation);
        EXPECT_TRUE(active("UI/HUD/PauseBtn"));
        EXPECT_FALSE(active("UI/HUD/CheckPoint"));
        td().OnTriggerExit(volume("Quiet"));
        EXPECT_TRUE(volume("Quiet").enabled());
    }
}

TEST_F(Checkpoints, TwoFallsInARowRespawnSideBySideAtTheSameCheckpoint) {
    begin();
    td().OnTriggerEnter(volume("Gate"));
    fall();
    seconds(0.5);
    fall();
    EXPECT_EQ(text("UI/HUD/Lives/Count"), "1");
    seconds(1.1); // the first is done, the second is still showing its display
    const Transform& gate = obj("Track/Gate").transform();
    expect_pose(car().transform(), gate.position(), gate.rotation());
    EXPECT_TRUE(lives_hidden()) << "the first sequence hid the shared display";
    seconds(0.45); // the second puts it there again, and holds it until 2.2 s
    expect_pose(car().transform(), gate.position(), gate.rotation());
    EXPECT_TRUE(body().is_kinematic());
    EXPECT_EQ(td().lives, 1);
}
