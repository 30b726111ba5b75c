// A level played through the headless driver over real volumes on its track: the car takes its
// coins and finishes through the finish volume with them in the score, or falls four times and
// fails the level.

#include "app/driver_fixture.h"
#include "level/level_scene.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

using namespace sky;
using namespace sky::app;
using namespace sky::test;
using Json = nlohmann::json;

namespace {

constexpr int level = 5; ///< spawn point at (100, 1, 0), heading 5 degrees

/// A volume across the road `d` metres ahead of the spawn point.
LevelVolume across(const std::string& name, const std::string& tag, float d) {
    const float yaw = glm::radians(float(level));
    return {name, tag, {100 + d * std::sin(yaw), 1, d * std::cos(yaw)}, {12, 4, 2}, float(level)};
}

class DrivenTrack : public DriverFixture {
protected:
    void start(std::vector<LevelVolume> volumes) {
        LevelSceneOptions o;
        o.volumes = std::move(volumes);
        o.road = true;
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "Mode1.json") << level_scene(o).dump();
        std::ofstream(dir / "MainMenu.json")
            << content::SceneBuilder("MainMenu").object(content::ObjectBuilder("Menu")).text();
        boot(driving((dir / "MainMenu.json").string()));
        ASSERT_TRUE(driver);
        game->engine().set_scene_list({{"Splash", dir / "MainMenu.json"},
                                       {"MainMenu", dir / "MainMenu.json"},
                                       {"Mode1", dir / "Mode1.json"}});
        ok(R"({"cmd":"pref","key":"LevelToLoad","type":"int","set":5})");
        ok(R"({"cmd":"load","scene":"Mode1"})");
        ok(R"({"cmd":"click","path":"UI/ObjectivePanel/PlayBtn"})");
        step(4); // the countdown hands the car over
        ok(R"({"cmd":"set","path":"Cars/Car0","component":"CarController","field":"throttleInput","value":1})");
    }
    void step(double seconds) { ok(R"({"cmd":"step","seconds":)" + std::to_string(seconds) + "}"); }
    Json track(const std::string& field) {
        return ok(R"({"cmd":"field","path":"Cars/Car0","component":"TriggerDetector","field":")" +
                  field + R"("})")["value"];
    }
    Json level_field(const std::string& field) {
        return ok(R"({"cmd":"field","component":"GameManager","field":")" + field +
                  R"("})")["value"];
    }
    bool shown(const std::string& path) {
        return ok(R"({"cmd":"object","path":")" + path + R"("})")["activeInHierarchy"].get<bool>();
    }
    /// Steps a tenth of a second at a time until `done` holds, for at most `limit` seconds.
    template <typename F> bool until(F done, double limit = 20) {
        for (double t = 0; t < limit; t += 0.1) {
            if (done()) return true;
            step(0.1);
        }
        return done();
    }
};

} // namespace

TEST_F(DrivenTrack, TheCarTakesItsCoinsAndFinishesWithThemInTheScore) {
    start({across("Coin1", "Coins", 10), across("Coin2", "Coins", 16), across("Coin3", "Coins", 22),
           across("Finish", "LevelComplete", 40)});
    ASSERT_TRUE(until([&] { return level_field("levelComplete").get<bool>(); }));
    EXPECT_EQ(track("coinsCollected"), 3);
    for (const char* coin : {"Track/Coin1", "Track/Coin2", "Track/Coin3"})
        EXPECT_FALSE(ok(R"({"cmd":"object","path":")" + std::string(coin) + R"("})")["exists"]);
    const double bonus = level_field("timeBonusPoints");
    EXPECT_EQ(level_field("levelCompletionPoints").get<double>(), bonus + 3);
    EXPECT_TRUE(shown("UI/VictoryPanel"));
    step(6);
    EXPECT_TRUE(shown("UI/LevelCompletePanel"));
    EXPECT_EQ(ok(R"({"cmd":"text","path":"UI/LevelCompletePanel/Coins"})")["text"], "3");
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"LevelCompletePoints"})")["value"], bonus + 3);
}

TEST_F(DrivenTrack, FourFallsRespawnThreeTimesAtTheCheckpointAndThenFailTheLevel) {
    start({across("Gate", "CheckPoint", 6), across("Drop", "LevelFailed", 20)});
    ASSERT_TRUE(until([&] { return !track("checkPoint").is_null(); }));
    const Json gate = ok(R"({"cmd":"pose","path":"Track/Gate"})");
    for (int left : {2, 1, 0}) {
        SCOPED_TRACE(left);
        ASSERT_TRUE(until([&] { return track("lives") == left; }));
        EXPECT_EQ(ok(R"({"cmd":"text","path":"UI/HUD/Lives/Count"})")["text"],
                  std::to_string(left));
        EXPECT_TRUE(shown("UI/HUD/Lives/Bar"));
        // Put back at the gate, facing along the road, and driving on into the drop again.
        ASSERT_TRUE(until([&] { return !shown("UI/HUD/Lives/Bar"); }, 2));
        const Json car = ok(R"({"cmd":"pose","path":"Cars/Car0"})");
        for (int i : {0, 2})
            EXPECT_NEAR(car["position"][i].get<double>(), gate["position"][i].get<double>(), 0.5);
        EXPECT_FALSE(shown("UI/LevelFailedPanel"));
    }
    ASSERT_TRUE(until([&] { return track("lives") == -1; }));
    EXPECT_TRUE(track("once").get<bool>());
    step(1.1);
    EXPECT_TRUE(shown("UI/LevelFailedPanel"));
}
