// Best times and the ghost from outside, through the headless driver: a level finished twice
// shows the better time in its entry of the shipped menu's level list, and the third attempt has
// the ghost of that run.

#include "app/driver_fixture.h"
#include "app/options.h"
#include "level/level_scene.h"

#include <fstream>

namespace sky::test {
namespace {

class DrivenRecords : public DriverFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir);
        LevelSceneOptions o;
        o.records = true;
        std::ofstream(dir / "Mode1.json") << level_scene(o).dump();
        const char* argv[] = {"skyway"};
        const std::filesystem::path scenes =
            app::parse_options(1, argv).options.content_dir / "scenes";
        app::Options opts = driving((scenes / "MainMenu.json").string());
        opts.ads_profile = "never";
        boot(opts);
        if (!driver) return;
        // The shipped menu, with the level fixture in the gameplay scene's place.
        game->engine().set_scene_list({{"Splash", scenes / "Splash.json"},
                                       {"MainMenu", scenes / "MainMenu.json"},
                                       {"Mode1", dir / "Mode1.json"}});
    }
    Json field(const std::string& path, const std::string& component, const std::string& name) {
        return ok(Json{{"cmd", "field"}, {"path", path}, {"component", component}, {"field", name}}
                      .dump())["value"];
    }
    std::string text(const std::string& path) {
        return ok(Json{{"cmd", "text"}, {"path", path}}.dump())["text"];
    }
    bool shown(const std::string& path) {
        return ok(Json{{"cmd", "object"}, {"path", path}}.dump())["activeInHierarchy"];
    }
    /// Plays level index 2 to its finish with `seconds` on the timer.
    void finish_level_3(double seconds) {
        ok(R"({"cmd":"pref","key":"LevelToLoad","type":"int","set":2})");
        ok(R"({"cmd":"load","scene":"Mode1"})");
        ok(R"({"cmd":"step","frames":2})");
        ok(R"({"cmd":"click","path":"UI/ObjectivePanel/PlayBtn"})");
        ok(R"({"cmd":"step","seconds":5})");
        ok(Json{
            {"cmd", "set"}, {"component", "GameManager"}, {"field", "timer"}, {"value", seconds}}
               .dump());
        ok(R"({"cmd":"call","component":"GameManager","op":"LevelComplete"})");
        ok(R"({"cmd":"step","seconds":7})"); // the victory display, then the panel
    }
};

const std::string entry_of_level_3 = "Canvas/ClassicModeLevels/List/Content/Level3/BestTime";

TEST_F(DrivenRecords, ALevelFinishedTwiceShowsTheBetterTimeAndAGhostOnTheThirdAttempt) {
    ASSERT_TRUE(driver);
    // Never finished: the entry shows no time.
    ok(R"({"cmd":"step","frames":2})");
    ok(R"({"cmd":"call","component":"MainMenuManager","op":"ClassicModeLevels"})");
    ok(R"({"cmd":"step","frames":2})");
    EXPECT_TRUE(shown(entry_of_level_3));
    EXPECT_EQ(text(entry_of_level_3), "");

    finish_level_3(47.5);
    EXPECT_TRUE(shown("UI/LevelCompletePanel"));
    EXPECT_EQ(text("UI/LevelCompletePanel/BestTime"), "NEW BEST 00:47.50");
    finish_level_3(52.25);
    EXPECT_EQ(text("UI/LevelCompletePanel/BestTime"), "BEST 00:47.50  +4.75 s");
    EXPECT_EQ(field("Records", "LevelRecords", "newBest"), false);

    ok(R"({"cmd":"load","scene":"MainMenu"})");
    ok(R"({"cmd":"step","frames":2})");
    ok(R"({"cmd":"call","component":"MainMenuManager","op":"ClassicModeLevels"})");
    ok(R"({"cmd":"step","frames":2})");
    EXPECT_TRUE(shown(entry_of_level_3));
    EXPECT_EQ(text(entry_of_level_3), "BEST 00:47.50");
    EXPECT_EQ(text("Canvas/ClassicModeLevels/List/Content/Level4/BestTime"), "");

    ok(R"({"cmd":"pref","key":"LevelToLoad","type":"int","set":2})");
    ok(R"({"cmd":"load","scene":"Mode1"})");
    ok(R"({"cmd":"step","frames":2})");
    EXPECT_TRUE(shown("Ghost"));
    EXPECT_EQ(field("Ghost", "GhostCar", "playing"), true);
    EXPECT_EQ(field("Ghost", "GhostCar", "ghostTime"), 47.5);
    EXPECT_EQ(field("Ghost", "GhostCar", "ghostsEnabled"), true);

    // Turned off, the next attempt has none.
    ok(R"({"cmd":"pref","key":"GhostsEnabled","type":"int","set":0})");
    ok(R"({"cmd":"load","scene":"Mode1"})");
    ok(R"({"cmd":"step","frames":2})");
    EXPECT_FALSE(shown("Ghost"));
    EXPECT_EQ(field("Ghost", "GhostCar", "ghostsEnabled"), false);
}

} // namespace
} // namespace sky::test
