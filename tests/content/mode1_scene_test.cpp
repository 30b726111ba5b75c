// The shipped gameplay scene: its file's layout (levels, spawn points, cars and their children),
// a load of every kind of level without a warning and with every controller's references
// resolved, and a fresh player's run from the menu through level 1 and back, with the saved
// progress and the analytics events it leaves.

#include "app/driver_fixture.h"
#include "app/options.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log_capture.h"
#include "platform/core/type_info.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sky::test {
namespace {

constexpr int level_count = 46;

nlohmann::json shipped_scene() {
    std::ifstream f(std::string(SKYWAY_CONTENT_DIR) + "/scenes/Mode1.json");
    return nlohmann::json::parse(f);
}

const nlohmann::json* child(const nlohmann::json& parent, const std::string& name) {
    if (auto cs = parent.find("children"); cs != parent.end())
        for (const auto& c : *cs)
            if (c["name"] == name) return &c;
    return nullptr;
}

const nlohmann::json* root(const nlohmann::json& scene, const std::string& name) {
    for (const auto& o : scene["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

bool has_component(const nlohmann::json& o, const std::string& type) {
    for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c["type"] == type) return true;
    return false;
}

TEST(ShippedGameplaySceneFile, HoldsEveryLevelSpawnPointAndCarInOrder) {
    const nlohmann::json scene = shipped_scene();
    const nlohmann::json* levels = root(scene, "Levels");
    const nlohmann::json* spawns = root(scene, "SpawnPoints");
    const nlohmann::json* cars = root(scene, "Cars");
    ASSERT_TRUE(levels && spawns && cars);
    ASSERT_EQ((*levels)["children"].size(), size_t(level_count));
    ASSERT_EQ((*spawns)["children"].size(), size_t(level_count));
    for (int i = 0; i < level_count; ++i) {
        const auto& level = (*levels)["children"][size_t(i)];
        EXPECT_EQ(level["name"], "Level" + std::to_string(i));
        EXPECT_EQ(level.value("active", true), false) << i;
        EXPECT_TRUE(has_component(level, "LevelManager")) << i;
        const nlohmann::json* line = child(level, "Line");
        EXPECT_TRUE(line && has_component(*line, "CentreLine")) << i;
        const auto& spawn = (*spawns)["children"][size_t(i)];
        EXPECT_EQ(spawn["name"], "Spawn" + std::to_string(i));
        const nlohmann::json* cam = child(spawn, "StartCamera");
        EXPECT_TRUE(cam && has_component(*cam, "VirtualCamera")) << i;
    }
    // The garage's cars, each with the body, wheels and sounds, then the intro rig and the
    // spaceship's pick-up point where the track code looks for them.
    ASSERT_EQ((*cars)["children"].size(), 6u);
    for (const auto& car : (*cars)["children"]) {
        const auto& c = car["children"];
        ASSERT_GE(c.size(), 5u) << car["name"];
        EXPECT_EQ(c[0]["name"], "Body");
        EXPECT_EQ(c[3]["name"], "IntroRig");
        EXPECT_EQ(c[4]["name"], "PickPoint");
        for (const char* type : {"CarController", "TriggerDetector", "DollyCart", "MoveWith",
                                 "RotationAdjuster", "MoveUpwards"})
            EXPECT_TRUE(has_component(car, type)) << car["name"] << " " << type;
    }
}

class ShippedGameplayScene : public DriverFixture {
protected:
    void boot_headless(std::vector<const char*> extra = {}) {
        std::vector<const char*> argv = {"skyway", "--headless",         "--drive", "--ads",
                                         "never",  "--device-memory-mb", "4096"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        boot(app::parse_options(int(argv.size()), argv.data()).options);
    }
    void wait(double seconds) { ok(Json{{"cmd", "step"}, {"seconds", seconds}}.dump()); }
    void click(const std::string& path) { ok(Json{{"cmd", "click"}, {"path", path}}.dump()); }
    bool shown(const std::string& path) {
        return ok(Json{{"cmd", "object"}, {"path", path}}.dump())["activeInHierarchy"].get<bool>();
    }
    int scene_index() { return ok(R"({"cmd":"scene"})")["index"].get<int>(); }
    Json pref(const std::string& key) {
        return ok(Json{{"cmd", "pref"}, {"key", key}}.dump())["value"];
    }
    Json field(const std::string& component, const std::string& name) {
        return ok(
            Json{{"cmd", "field"}, {"component", component}, {"field", name}}.dump())["value"];
    }
    std::string text(const std::string& path) {
        return ok(Json{{"cmd", "text"}, {"path", path}}.dump())["text"].get<std::string>();
    }
    /// The names of the declared fields of the one live `type` that hold no reference, or a list
    /// with an empty entry.
    std::vector<std::string> empty_fields(const std::string& type) {
        std::vector<std::string> out;
        const TypeInfo* info = TypeRegistry::global().find(type);
        EXPECT_NE(info, nullptr) << type;
        if (!info) return out;
        for (const FieldInfo& f : info->fields) {
            const Json v = field(type, f.name);
            bool empty = v.is_null();
            if (v.is_array())
                for (const Json& e : v)
                    empty = empty || e.is_null();
            if (empty) out.push_back(f.name);
        }
        return out;
    }
};

// Every kind of level the controllers treat apart: the cut-scene intros, the fly-by and
// spaceship levels, a Sci-Fi level and the Korva level.
TEST_F(ShippedGameplayScene, EveryKindOfLevelLoadsWithoutAWordAndItsReferencesResolve) {
    boot_headless({"--scene", "Mode1"});
    LogCapture log;
    for (int level : {0, 1, 2, 3, 5, 24, 25, 26, 30, 45}) {
        SCOPED_TRACE("level index " + std::to_string(level));
        ok(Json{{"cmd", "pref"}, {"key", "LevelToLoad"}, {"type", "int"}, {"set", level}}.dump());
        ok(R"({"cmd":"load","scene":"Mode1"})");
        wait(0.1);
        EXPECT_EQ(log.lines, std::vector<std::string>{});
        log.clear();
        // What the level controller reads from the scene, and what it set up from it.
        // The level objects of the other levels are gone; the current one is there.
        EXPECT_EQ(empty_fields("GameManager"), std::vector<std::string>{"levels"});
        EXPECT_FALSE(field("GameManager", "levels")[size_t(level)].is_null());
        EXPECT_EQ(empty_fields("SoundManager"), std::vector<std::string>{});
        EXPECT_EQ(empty_fields("SkipButtonCutScene"), std::vector<std::string>{});
        EXPECT_EQ(empty_fields("Respawn"), std::vector<std::string>{});
        EXPECT_EQ(empty_fields("BoostController"), std::vector<std::string>{});
        const std::string car = field("GameManager", "selectedVehicle").get<std::string>();
        EXPECT_EQ(car, "Cars/Car0");
        const Json td = Json{{"cmd", "field"}, {"path", car}, {"component", "TriggerDetector"}};
        // The dispatcher finds its own car's parts when it starts; the intro of level index 25
        // hides the car before that.
        std::vector<std::string> refs = {"coinCollection",
                                         "brakeBtn",
                                         "pauseBtn",
                                         "checkPointImage",
                                         "livesText",
                                         "circularBarImageLives",
                                         "HorizentalBarImageLives",
                                         "spaceShipCylinderLevel25",
                                         "spaceShipLevel25",
                                         "planeComponents",
                                         "AIplane1",
                                         "AIplane2"};
        if (level != 25)
            refs.insert(refs.end(),
                        {"Player", "Rb", "carChild", "carChildSpaceShipPickPointLvl25"});
        for (const std::string& f : refs) {
            Json q = td;
            q["field"] = f;
            EXPECT_FALSE(ok(q.dump())["value"].is_null()) << f;
        }
        // Only the level played is left, with its own spawn point and intro camera.
        const std::string level_path = "Levels/Level" + std::to_string(level);
        EXPECT_TRUE(shown(level_path));
        EXPECT_TRUE(shown("SpawnPoints/Spawn" + std::to_string(level) + "/StartCamera"));
        int live_cameras = 0;
        const Json cameras = ok(R"({"cmd":"find","name":"StartCamera"})")["paths"];
        for (const Json& p : cameras)
            live_cameras += shown(p.get<std::string>());
        EXPECT_EQ(live_cameras, 1);
        EXPECT_FALSE(shown("Cameras/Follow"));
        EXPECT_TRUE(shown("UI/ObjectivePanel"));
        EXPECT_EQ(text("UI/HUD/Level/Value"), std::to_string(level + 1));
    }
}

// Each intro ends with the car standing on its level's start, three lives left, the follow
// camera on, no intro camera left live and the countdown run out.
TEST_F(ShippedGameplayScene, EveryIntroHandsTheCarOverStandingOnTheStart) {
    boot_headless({"--scene", "Mode1"});
    LogCapture log;
    struct Intro {
        int level;
        double hand_over; ///< seconds after the play button
    };
    for (const Intro& in : {Intro{0, 22.25}, Intro{1, 18}, Intro{2, 10}, Intro{3, 10}, Intro{5, 4},
                            Intro{25, 20}, Intro{26, 39.5}, Intro{45, 4}}) {
        SCOPED_TRACE("level index " + std::to_string(in.level));
        ok(Json{{"cmd", "pref"}, {"key", "LevelToLoad"}, {"type", "int"}, {"set", in.level}}
               .dump());
        ok(R"({"cmd":"load","scene":"Mode1"})");
        wait(0.1);
        const std::string spawn = "SpawnPoints/Spawn" + std::to_string(in.level);
        const Json start = ok(Json{{"cmd", "pose"}, {"path", spawn}}.dump())["position"];
        click("UI/ObjectivePanel/Card/PlayBtn");
        wait(in.hand_over - 0.2);
        EXPECT_FALSE(shown("Cameras/Follow"));
        wait(2.2);
        EXPECT_TRUE(shown("Cameras/Follow"));
        EXPECT_FALSE(shown(spawn + "/StartCamera"));
        for (const char* cam : {"Cameras/VirtualCam1", "Cameras/VirtualCam2",
                                "Cameras/VirtualCam1Level4", "UI/HUD/SkipBtn"})
            EXPECT_FALSE(shown(cam)) << cam;
        EXPECT_EQ(ok(R"({"cmd":"field","path":"Cars/Car0","component":"CarController",)"
                     R"("field":"canControl"})")["value"],
                  true);
        EXPECT_EQ(ok(R"({"cmd":"field","path":"Cars/Car0","component":"TriggerDetector",)"
                     R"("field":"lives"})")["value"],
                  3);
        const Json at = ok(R"({"cmd":"pose","path":"Cars/Car0"})")["position"];
        EXPECT_NEAR(at[1].get<double>(), start[1].get<double>(), 0.5);
        const double dx = at[0].get<double>() - start[0].get<double>();
        const double dz = at[2].get<double>() - start[2].get<double>();
        EXPECT_LT(std::sqrt(dx * dx + dz * dz), 60);
        // The countdown says GO with the hand-over, or as soon as it can, and is gone 4 s on.
        wait(std::max(in.hand_over - 6, 0.0) + 10 - (in.hand_over + 2) + 0.1);
        EXPECT_FALSE(shown("UI/ThreeTwoOne"));
        // Every step of the intro found what it names.
        EXPECT_EQ(log.lines, std::vector<std::string>{});
        log.clear();
    }
}

// The skip button comes up once the cut scene's last scripted move is under way, so a skip puts
// the car where the cut scene would have and nothing of the intro moves it again.
TEST_F(ShippedGameplayScene, SkippingACutSceneLeavesTheCarWhereTheCutSceneEnds) {
    boot_headless({"--scene", "Mode1"});
    struct Skip {
        int level;
        double shown_at, hand_over;
    };
    for (const Skip& k : {Skip{0, 10.25, 22.25}, Skip{1, 12, 18}}) {
        SCOPED_TRACE("level index " + std::to_string(k.level));
        ok(Json{{"cmd", "pref"}, {"key", "LevelToLoad"}, {"type", "int"}, {"set", k.level}}.dump());
        ok(R"({"cmd":"load","scene":"Mode1"})");
        wait(0.1);
        click("UI/ObjectivePanel/Card/PlayBtn");
        wait(k.shown_at - 0.2);
        EXPECT_FALSE(shown("UI/HUD/SkipBtn"));
        wait(0.5);
        ASSERT_TRUE(shown("UI/HUD/SkipBtn"));
        click("UI/HUD/SkipBtn");
        wait(0.1);
        EXPECT_FALSE(shown("UI/HUD/SkipBtn"));
        EXPECT_TRUE(shown("Cameras/Follow"));
        const std::string spot = "SpawnPoints/Spawn" + std::to_string(k.level) + "/SkipSpot";
        const Json target = ok(Json{{"cmd", "pose"}, {"path", spot}}.dump())["position"];
        wait(k.hand_over - k.shown_at + 1);
        // Level index 0 still brakes the car to the track at the hand-over, which pulls a car
        // that bobs on its springs back a few metres along -z.
        const Json at = ok(R"({"cmd":"pose","path":"Cars/Car0"})")["position"];
        for (int axis : {0, 2})
            EXPECT_NEAR(at[size_t(axis)].get<double>(), target[size_t(axis)].get<double>(), 8)
                << axis;
        EXPECT_EQ(ok(R"({"cmd":"field","path":"Cars/Car0","component":"TriggerDetector",)"
                     R"("field":"lives"})")["value"],
                  3);
    }
}

// A fresh install: the menu's way to level 1, its objective panel, the intro, the countdown,
// the drive to the finish with the gas held, the completion panel and home again.
TEST_F(ShippedGameplayScene, AFreshPlayerPlaysLevelOneFromTheMenuAndGoesHome) {
    boot_headless();
    for (int i = 0; i < 60 && scene_index() != 1; ++i) {
        wait(0.5);
        game->engine().wait_for_background_loads();
    }
    wait(2.1); // the menu's loading cover lifts
    ASSERT_EQ(scene_index(), 1);
    click("Canvas/MainPanel/Play");
    wait(3.1);
    click("Canvas/GaragePanel/BottomBar/Play");
    click("Canvas/ModeSelection/CLASSIC");
    wait(3.1);
    click("Canvas/ClassicModeLevels/List/Content/Level1/Tap");
    click("Canvas/PlayBtn");
    wait(2);
    game->engine().wait_for_background_loads();
    wait(0.1);
    ASSERT_EQ(scene_index(), 2);

    // Behind the objective panel, time stands still and the level waits.
    LogCapture log;
    EXPECT_TRUE(shown("UI/ObjectivePanel"));
    EXPECT_EQ(ok(R"({"cmd":"time"})")["timeScale"], 0);
    EXPECT_EQ(text("UI/HUD/Level/Value"), "1");
    wait(3);
    EXPECT_EQ(field("GameManager", "timer"), 0);
    click("UI/ObjectivePanel/Card/PlayBtn");
    EXPECT_EQ(ok(R"({"cmd":"time"})")["timeScale"], 1);

    // The intro: the dolly ride, the countdown, then the follow camera and control.
    wait(17);
    EXPECT_TRUE(shown("UI/ThreeTwoOne"));
    EXPECT_FALSE(shown("Cameras/Follow"));
    wait(5.5);
    EXPECT_TRUE(shown("Cameras/Follow"));
    EXPECT_FALSE(shown("SpawnPoints/Spawn0/StartCamera"));
    EXPECT_TRUE(shown("DrivingCanvas/Controls"));
    // The level's curves and jumps are driven by the autopilot, through the same buttons, and it
    // stops on this level's completion panel.
    ok(R"({"cmd":"autopilot","on":true})");
    const std::string pilot = ok(R"({"cmd":"find","name":"Autopilot"})")["paths"][0];
    ok(Json{{"cmd", "set"},
            {"path", pilot},
            {"component", "Autopilot"},
            {"field", "lastLevel"},
            {"value", 0}}
           .dump());
    for (int i = 0; i < 180 && !shown("UI/LevelCompletePanel"); ++i)
        wait(1);
    ASSERT_TRUE(shown("UI/LevelCompletePanel"));
    EXPECT_EQ(log.lines, std::vector<std::string>{});

    // What the run earned, on the panel and in the saved progress.
    const int coins = ok(R"({"cmd":"field","path":"Cars/Car0","component":"TriggerDetector",)"
                         R"("field":"coinsCollected"})")["value"];
    EXPECT_GT(coins, 0) << "the coins lie along the line driven";
    const double points = field("GameManager", "levelCompletionPoints");
    const double bonus = field("GameManager", "timeBonusPoints");
    EXPECT_EQ(points, bonus + coins);
    EXPECT_EQ(text("UI/LevelCompletePanel/Card/CoinsRow/Coins"), std::to_string(coins));
    EXPECT_EQ(text("UI/LevelCompletePanel/Card/LevelCompletionRow/LevelCompletion"),
              std::to_string(int(points)));
    EXPECT_EQ(text("UI/LevelCompletePanel/Card/BestTime").rfind("NEW BEST", 0), 0u);
    EXPECT_EQ(pref("LevelCompletePoints"), points);
    EXPECT_EQ(pref("Level1status"), 1);
    EXPECT_EQ(pref("LevelToLoad"), 0);
    EXPECT_EQ(pref("SelectedVehicle"), 0);
    EXPECT_EQ(pref("VehicleStatus0"), 1);

    click("UI/LevelCompletePanel/Card/HomeBtn");
    wait(0.1);
    EXPECT_TRUE(shown("UI/LoadingPanel"));
    wait(3.1);
    game->engine().wait_for_background_loads();
    wait(0.1);
    EXPECT_EQ(scene_index(), 1);
    // Leaving the finish's slow motion may leave the time scale a step over 1.
    EXPECT_NEAR(ok(R"({"cmd":"time"})")["timeScale"].get<double>(), 1, 0.02);

    // The highlight of the level list logs its event once a frame while the list comes up; the
    // run's events otherwise come once each, in order.
    std::vector<std::string> path;
    const Json events = ok(R"({"cmd":"events"})")["events"];
    for (const auto& e : events)
        if (path.empty() || path.back() != e.get<std::string>()) path.push_back(e);
    EXPECT_EQ(path, (std::vector<std::string>{
                        "Main_Menu", "Garage_Panel", "Mode_selection", "classic_mode_selected",
                        "Classicmode_Level_Selected_0", "classicmode_LevelStarted0",
                        "Classicmode_LevelCompleted0", "Main_Menu"}));
}

} // namespace
} // namespace sky::test
