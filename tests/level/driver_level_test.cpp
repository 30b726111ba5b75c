// A fixture level driven from outside through the headless driver, as bots and outside checks
// drive the game: the objective panel's play button, pause, resume, restart and home, the timer
// and the panels.

#include "app/driver_fixture.h"
#include "level/level_scene.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sky;
using namespace sky::app;
using namespace sky::test;
using Json = nlohmann::json;

namespace {

// Every helper sends one JSON command and reads the reply, so the tests see the level as an
// outside program does. Paths go into the command unescaped and must hold no quotes or
// backslashes.
class DrivenLevel : public DriverFixture {
protected:
    void SetUp() override {
        // The scene files have to be on disk before boot, because the options name the menu file
        // as the scene to start with.
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "Mode1.json") << test::level_scene().dump();
        std::ofstream(dir / "MainMenu.json")
            << content::SceneBuilder("MainMenu").object(content::ObjectBuilder("Menu")).text();
        Options o = driving((dir / "MainMenu.json").string());
        o.device_memory_mb = 4096;
        boot(o);
        if (!driver) return;
        // The scene list with this fixture in the gameplay scene's place.
        game->engine().set_scene_list({{"Splash", dir / "MainMenu.json"},
                                       {"MainMenu", dir / "MainMenu.json"},
                                       {"Mode1", dir / "Mode1.json"}});
    }
    // Asks for the state in the hierarchy, so an object that is on under a hidden parent counts as
    // not shown.
    bool shown(const std::string& path) {
        return ok(R"({"cmd":"object","path":")" + path + R"("})")["activeInHierarchy"].get<bool>();
    }
    std::string text(const std::string& path) {
        return ok(R"({"cmd":"text","path":")" + path + R"("})")["text"].get<std::string>();
    }
    double timer() {
        return ok(R"({"cmd":"field","component":"GameManager","field":"timer"})")["value"];
    }
    double time_scale() { return ok(R"({"cmd":"time"})")["timeScale"]; }
    void click(const std::string& path) { ok(R"({"cmd":"click","path":")" + path + R"("})"); }
    // std::to_string writes six decimals, so a frame of 1.0 / 60 is sent as 0.016667.
    void step(double seconds) { ok(R"({"cmd":"step","seconds":)" + std::to_string(seconds) + "}"); }
};

} // namespace

TEST_F(DrivenLevel, PlayPauseResumeRestartAndHomeFromOutside) {
    // The level is read from the store on loading, so it is set first. It counts from zero and the
    // HUD from one, hence the "6" below.
    ok(R"({"cmd":"pref","key":"LevelToLoad","type":"int","set":5})");
    EXPECT_EQ(ok(R"({"cmd":"load","scene":"Mode1"})")["index"], 2);
    EXPECT_TRUE(shown("UI/ObjectivePanel"));
    EXPECT_EQ(time_scale(), 0);
    EXPECT_EQ(text("UI/HUD/LevelNo"), "6");

    click("UI/ObjectivePanel/PlayBtn");
    EXPECT_FALSE(shown("UI/ObjectivePanel"));
    EXPECT_EQ(time_scale(), 1);
    step(4); // the intro hands the car over
    // The intro's four seconds are not part of the run, so the timer starts from zero once the car
    // is handed over.
    EXPECT_EQ(timer(), 0);
    step(2.5);
    EXPECT_NEAR(timer(), 2.5, 0.05);
    // The display drops the fraction: 2.5 s reads as 00:02.
    EXPECT_EQ(text("UI/HUD/Timer"), "00:02");
    EXPECT_TRUE(shown("UI/HUD/Controls"));

    click("UI/HUD/PauseBtn");
    step(0.2);
    EXPECT_TRUE(shown("UI/PausePanel"));
    EXPECT_EQ(time_scale(), 0);
    // Taken once the pause has taken hold, so the two seconds stepped next must leave it exactly
    // unchanged.
    const double paused_at = timer();
    step(2);
    EXPECT_EQ(timer(), paused_at);

    click("UI/PausePanel/ResumeBtn");
    EXPECT_FALSE(shown("UI/PausePanel"));
    EXPECT_EQ(time_scale(), 1);
    step(1);
    EXPECT_GT(timer(), paused_at + 0.9);

    click("UI/HUD/PauseBtn");
    step(0.2);
    click("UI/PausePanel/RestartBtn");
    // One frame is enough for the restart to replace the scene, and the timer and objective panel
    // are then as on a first load.
    step(1.0 / 60);
    Json scene = ok(R"({"cmd":"scene"})");
    EXPECT_EQ(scene["name"], "Mode1");
    EXPECT_EQ(scene["index"], 2);
    EXPECT_EQ(timer(), 0);
    EXPECT_EQ(text("UI/HUD/LevelNo"), "6") << "the same level again";
    EXPECT_TRUE(shown("UI/ObjectivePanel"));

    click("UI/ObjectivePanel/PlayBtn");
    step(4);
    click("UI/HUD/PauseBtn");
    step(0.2);
    click("UI/PausePanel/HomeBtn");
    step(1.0 / 60);
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["name"], "MainMenu");
    // Home was pressed while time stood still, and a scale left at 0 would freeze the menu.
    EXPECT_EQ(time_scale(), 1);
}

TEST_F(DrivenLevel, TheCompletionPanelShowsTheRunsFigures) {
    ok(R"({"cmd":"pref","key":"LevelToLoad","type":"int","set":5})");
    ok(R"({"cmd":"load","scene":"Mode1"})");
    click("UI/ObjectivePanel/PlayBtn");
    step(4);
    // A time of 45 s lies in the band from 40 to 60 s, which pays 300. With the 12 coins set next,
    // the run is worth 312.
    ok(R"({"cmd":"set","component":"GameManager","field":"timer","value":45})");
    ok(R"({"cmd":"set","component":"TriggerDetector","path":"Cars/Car0","field":"coinsCollected","value":12})");
    ok(R"({"cmd":"call","component":"GameManager","op":"LevelComplete"})");
    EXPECT_TRUE(shown("UI/VictoryPanel"));
    // Four seconds of victory panel and two more bring up the completion panel.
    step(6);
    EXPECT_TRUE(shown("UI/LevelCompletePanel"));
    EXPECT_EQ(text("UI/LevelCompletePanel/TimeBonus"), "300");
    EXPECT_EQ(text("UI/LevelCompletePanel/Coins"), "12");
    EXPECT_EQ(text("UI/LevelCompletePanel/LevelCompletion"), "312");
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"Level6status"})")["value"], 1);
    // The balance equals this run's points alone because nothing was stored before it.
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"LevelCompletePoints"})")["value"], 312);

    click("UI/LevelCompletePanel/NextBtn");
    ok(R"({"cmd":"step","frames":1})");
    // Stepping advances game time and does not wait for a load in the background. This call blocks
    // until the load is done, and the frame after it brings the next level in.
    game->engine().wait_for_background_loads();
    ok(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(text("UI/HUD/LevelNo"), "7") << "the next level";
}
