// The running level: the HUD's timer and speed, the driving buttons, the braking after the
// finish, and the pause panel with its ways out.

#include "level/level_fixture.h"
#include "platform/ui/image.h"

#include <fstream>

using namespace sky;
using namespace sky::test;

namespace {

// Plays level 5 in the fixture's scene, pressing buttons by their UI path and stepping frames of
// 1/60 s, then reads the HUD, the panels, the car and the clock. The order is play, press_play,
// then about four seconds of intro before the car can be driven. Tests that need a car under way
// start from driving(), while those that look at the intro or the ad cover make the calls
// themselves. The engine clock's time scale is the shared state to watch: at 0 the frames go on,
// but the timer and the intro stand still.
class Running : public LevelFixture {
protected:
    /// Level 5 with the car handed over.
    GameManager& driving() {
        GameManager& g = play(5);
        press_play();
        seconds(4);
        EXPECT_TRUE(controller().canControl);
        return g;
    }
};

} // namespace

TEST_F(Running, TheTimerShowsWholeMinutesAndSecondsZeroPadded) {
    GameManager& g = driving();
    engine.clock().time_scale = 0; // the frames below add nothing to the timer
    const std::pair<float, const char*> cases[] = {
        {0, "00:00"}, {59.99f, "00:59"}, {60, "01:00"}, {65.7f, "01:05"}, {6000, "100:00"}};
    // Seconds are cut, not rounded: 65.7 gives 1 minute and 5 seconds. Minutes go past 99 without
    // turning into hours, so 6000 s reads 100:00.
    for (auto [seconds, shown] : cases) {
        g.timer = seconds;
        step(1);
        EXPECT_EQ(text("UI/HUD/Timer"), shown) << seconds;
    }
}

TEST_F(Running, TheTimerAndTheDrivingButtonsRunOnlyWhileTheCarCanBeDrivenAndStopAtTheFinish) {
    GameManager& g = play(5);
    press_play();
    seconds(3);
    EXPECT_EQ(g.timer, 0);
    EXPECT_FALSE(active("UI/HUD/Controls"));
    seconds(1);
    seconds(2.5);
    // Control arrives about 4 s after play is pressed, so 6.5 s in the timer holds about 2.5 s.
    // The tolerance of one and a half frames allows for the frame on which the handover falls.
    EXPECT_NEAR(g.timer, 2.5f, 1.5f / 60);
    EXPECT_EQ(text("UI/HUD/Timer"), "00:02");
    EXPECT_TRUE(active("UI/HUD/Controls"));

    controller().canControl = false;
    // One frame lets the level see the lost control before the timer is read as the value to hold.
    step(1);
    const float held = g.timer;
    seconds(1);
    EXPECT_EQ(g.timer, held);
    EXPECT_FALSE(active("UI/HUD/Controls"));

    controller().canControl = true;
    seconds(1);
    g.LevelComplete();
    const float final_time = g.timer;
    seconds(3);
    EXPECT_EQ(g.timer, final_time);
    // About 2.5 s of driving plus 1 s more makes 3.5 s; had the timer run on through the 3 s after
    // the finish, it would read 00:06.
    EXPECT_EQ(text("UI/HUD/Timer"), "00:03");
    EXPECT_FALSE(active("UI/HUD/Controls"));
}

TEST_F(Running, TheSpeedShowsThePlayerVehiclesSpeedCutTowardZero) {
    GameManager& g = driving();
    engine.clock().time_scale = 0; // no physics step rewrites the speed
    // The negative case tells cutting from flooring: -3.7 must give -3, where a floor would give
    // -4.
    for (auto [kmh, shown] : {std::pair{87.9f, "87"}, {-3.7f, "-3"}, {0.4f, "0"}}) {
        controller().speed = kmh;
        step(1);
        EXPECT_EQ(text("UI/HUD/Speed"), shown) << kmh;
        EXPECT_EQ(g.speed, std::stoi(shown));
    }
}

TEST_F(Running, TheFirstFrameAfterTheFinishBrakesTheCarHardForThreeTenthsOfASecond) {
    GameManager& g = driving();
    g.LevelComplete();
    step(1);
    EXPECT_FALSE(controller().engineRunning);
    EXPECT_EQ(body().get_drag(), 10);
    EXPECT_EQ(controller().downForce, 50);
    EXPECT_FALSE(g.atOnce);
    // With the first frame this makes 18 frames, or 0.3 s, and the drag still holds; the next
    // frame lowers it to 2 while the down force stays.
    step(17);
    EXPECT_EQ(body().get_drag(), 10);
    step(1);
    EXPECT_EQ(body().get_drag(), 2);
    EXPECT_EQ(controller().downForce, 50);
    // A marker value that the braking never sets: a second run would overwrite it with 10 or 2.
    body().set_drag(5);
    seconds(1);
    EXPECT_EQ(body().get_drag(), 5) << "once per level";
}

TEST_F(Running, PauseDuringTheObjectivePanelWaitsUntilGameTimeRuns) {
    GameManager& g = play(5);
    press("UI/HUD/PauseBtn");
    seconds(5);
    EXPECT_FALSE(active("UI/PausePanel"));
    press_play();
    step(8);
    EXPECT_FALSE(active("UI/PausePanel"));
    step(1); // 0.15 s of game time
    EXPECT_TRUE(active("UI/PausePanel"));
    EXPECT_TRUE(g.pause);
    EXPECT_EQ(engine.clock().time_scale, 0);

    seconds(10); // the intro stands still behind the pause panel
    EXPECT_FALSE(controller().canControl);
    press("UI/PausePanel/ResumeBtn");
    EXPECT_FALSE(active("UI/PausePanel"));
    EXPECT_FALSE(g.pause);
    EXPECT_EQ(engine.clock().time_scale, 1);
    // The intro had already run 0.15 s before the pause took hold, so only the rest of its 4 s is
    // left; the 10 s spent paused count for nothing.
    seconds(4 - 0.15);
    EXPECT_TRUE(controller().canControl);
}

TEST_F(Running, EveryPauseAsksForAnInterstitialAndTheBannerOnlyOnDevicesOfMoreThan1000MB) {
    ads::AdsManager& ads = ads_ready();
    // 1001 and 1000 sit on either side of the limit, which is exclusive: 1000 MB already counts as
    // a small device.
    for (int mb : {4096, 1001, 1000}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        set_memory(mb);
        driving();
        const bool big = mb > 1000;
        // Counted once the car is under way, so that requests made while the level started stay
        // out of the difference.
        const int shown = interstitials_requested();
        for (int i = 0; i < 2; ++i) {
            press("UI/HUD/PauseBtn");
            seconds(0.15);
            ASSERT_TRUE(active("UI/PausePanel"));
            EXPECT_EQ(ads._isBannerShowing, big);
            press("UI/PausePanel/ResumeBtn");
            EXPECT_FALSE(ads._isBannerShowing);
        }
        // The pause interstitial is not the level's one: each pause asks again.
        EXPECT_EQ(interstitials_requested() - shown, big ? 2 : 0);
    }
}

TEST_F(Running, HomeAndRestartSetTheTimeScaleBackBeforeTheyLeave) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("skyway_level_running_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Mode1.json") << level_scene().dump();
    std::ofstream(dir / "MainMenu.json")
        << content::SceneBuilder("MainMenu").object(content::ObjectBuilder("Menu")).text();
    // Leaving the level loads a scene by way of this list, so the scenes must exist as files.
    // Splash can share the menu's file because the test never checks for it.
    engine.set_scene_list({{"Splash", dir / "MainMenu.json"},
                           {"MainMenu", dir / "MainMenu.json"},
                           {"Mode1", dir / "Mode1.json"}});

    for (const char* way : {"UI/PausePanel/RestartBtn", "UI/PausePanel/HomeBtn"}) {
        SCOPED_TRACE(way);
        driving();
        seconds(2);
        press("UI/HUD/PauseBtn");
        seconds(0.15);
        // Without a stopped clock here, the check for a scale of 1 after the press would prove
        // nothing.
        ASSERT_EQ(engine.clock().time_scale, 0);
        press(way);
        // Checked before the next step, while the old level is still there; the new scene is
        // active only after that step.
        EXPECT_EQ(engine.clock().time_scale, 1);
        EXPECT_FALSE(game().pause);
        step(1);
        const bool restart = std::string(way).find("Restart") != std::string::npos;
        EXPECT_EQ(engine.active_scene().name(), restart ? "Mode1" : "MainMenu");
        if (restart) {
            // game() is asked again because the restart has replaced the scene. The 2 s driven
            // before the pause make a timer of 0 proof of a fresh start.
            EXPECT_EQ(game().lvlsIdx, 5);
            EXPECT_EQ(game().timer, 0);
            EXPECT_TRUE(active("UI/ObjectivePanel"));
        }
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Running, TheAdCoverTakesTheAlphaItIsGivenAndKeepsItsColour) {
    play(5);
    ui::Image& cover = *obj("UI/AdLoadingPanel").get_component<ui::Image>();
    // Going to 1 and back to 0 shows that the alpha is set each time, not added up, with red,
    // green and blue left at the scene's values.
    for (int alpha : {1, 0}) {
        ASSERT_TRUE(succeeded(call_op(game(), "AdLoadingScreen", alpha)));
        EXPECT_EQ(cover.color, (Color{0.2f, 0.4f, 0.6f, static_cast<float>(alpha)}));
    }
}
