#pragma once
// A gameplay scene for the level's tests, as scene data: every level, spawn point and intro
// camera, two cars, the HUD and the panels with their buttons, the intro props, the cameras and
// the sound manager, wired to one GameManager as a level scene is.
//
// Paths the tests use: "Game" (GameManager, rotated (10, 0, 20)), "Levels/Level<i>",
// "SpawnPoints/Spawn<i>" (at (20 i, 1, 0), heading i degrees), "Cars/Car<i>" (children "Body",
// "Child1", "Child2", "IntroRig", "PickPoint"), "Cameras/Follow", "Cameras/Start<i>",
// "UI/HUD/...", "UI/<Panel>/<Button>", "Intro/Timeline<level>", "Intro/Sound<level>", "Sound".

#include "audio/sound_scene.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sky::test {

struct LevelSceneOptions {
    int levels = 46;
    int cars = 2;
    /// Children of each effect group's parent on every level object (0: the level has no such
    /// group, the parent is left empty).
    int track_fire = 0, end_fire = 0, end_fireworks = 0, intro_fire = 0;
    bool effects_start_themselves = false;
};

/// The rotation adjuster, mover, dolly cart and intro rig of each car start switched off.
inline nlohmann::json level_scene(const LevelSceneOptions& o = {}) {
    using Json = nlohmann::json;
    auto node = [](const std::string& name, Json components = Json::array(),
                   Json children = Json::array()) {
        return Json{{"name", name}, {"components", components}, {"children", children}};
    };
    auto comp = [](const std::string& type, Json fields = Json::object(), bool enabled = true) {
        return Json{{"type", type}, {"enabled", enabled}, {"fields", fields}};
    };
    auto inactive = [](Json n) {
        n["active"] = false;
        return n;
    };
    auto button = [&](const std::string& name, const std::string& target,
                      const std::string& component, const std::string& op,
                      Json children = Json::array()) {
        return node(
            name,
            {comp("Button",
                  {{"onClick", {{{"target", target}, {"component", component}, {"op", op}}}}})},
            children);
    };
    auto game_button = [&](const std::string& name, const std::string& op) {
        return button(name, "Game", "GameManager", op);
    };
    auto label = [&](const std::string& name, const std::string& text = "") {
        return node(name, {comp("Text", {{"text", text}})});
    };
    auto state = [](const std::string& name) {
        return Json{{"name", name},
                    {"length", 1},
                    {"curves", {{{"property", "localScale"}, {"keys", {{0, 1}, {1, 1}}}}}}};
    };

    // Levels and their effect groups.
    Json levels = Json::array();
    for (int i = 0; i < o.levels; ++i) {
        const std::string path = "Levels/Level" + std::to_string(i);
        Json fields = Json::object();
        Json groups = Json::array();
        auto group = [&](const char* field, const char* name, int count) {
            if (count == 0) return;
            Json members = Json::array();
            for (int k = 0; k < count; ++k)
                members.push_back(inactive(node(std::string(name) + std::to_string(k))));
            groups.push_back(node(name, Json::array(), members));
            fields[field] = path + "/" + name;
        };
        group("fireParticlesParent", "TrackFire", o.track_fire);
        group("endFireParticlesParent", "EndFire", o.end_fire);
        group("endFireWorksParent", "EndFireWorks", o.end_fireworks);
        group("level4StartFireParticlesParent", "IntroFire", o.intro_fire);
        levels.push_back(
            inactive(node("Level" + std::to_string(i), {comp("LevelManager", fields)}, groups)));
    }

    Json spawns = Json::array(), starts = Json::array(), start_paths = Json::array();
    for (int i = 0; i < o.levels; ++i) {
        Json s = node("Spawn" + std::to_string(i));
        s["position"] = {20.0 * i, 1, 0};
        s["rotation"] = {0, i, 0};
        spawns.push_back(s);
        starts.push_back(node("Start" + std::to_string(i)));
        start_paths.push_back("Cameras/Start" + std::to_string(i));
    }

    Json cars = Json::array(), car_paths = Json::array();
    for (int i = 0; i < o.cars; ++i) {
        cars.push_back(inactive(node(
            "Car" + std::to_string(i),
            {comp("BoxCollider", {{"size", {1.8, 0.7, 4.2}}, {"center", {0, 0.35, 0}}}),
             comp("Rigidbody", {{"mass", 1200}, {"drag", 0.01}}), comp("CarController"),
             comp("DollyCart", {{"speed", 5}}, false),
             comp("MoveWith", {{"heliPosition", "Heli"}}, false),
             comp("RotationAdjuster", Json::object(), false), comp("TriggerDetector")},
            {node("Body"), node("Child1"), node("Child2"),
             inactive(node("IntroRig", {comp("Animator", {{"states", {state("Ride")}}}, false)})),
             node("PickPoint")})));
        car_paths.push_back("Cars/Car" + std::to_string(i));
    }

    Json intro = Json::array();
    for (int level : {0, 1, 2, 3, 25, 26}) {
        intro.push_back(node("Timeline" + std::to_string(level)));
        intro.push_back(node("Sound" + std::to_string(level)));
    }
    auto intro_path = [](const char* kind, int level) {
        return std::string("Intro/") + kind + std::to_string(level);
    };

    Json heli = node("Heli");
    heli["position"] = {5, 20, 5};
    Json skip0 = node("Skip0"), skip1 = node("Skip1");
    skip0["position"] = {100, 1, 100};
    skip0["rotation"] = {0, 45, 0};
    skip1["position"] = {200, 1, 200};
    skip1["rotation"] = {0, 90, 0};
    Json ground = node("Ground", {comp("BoxCollider", {{"size", {4000, 1, 4000}}})});
    ground["position"] = {0, -0.5, 0};

    Json hud = node(
        "HUD", Json::array(),
        {label("LevelNo"), label("Timer", "00:00"), label("Speed", "0"),
         game_button("PauseBtn", "_PauseGameBtn"), inactive(node("Controls")),
         node("RespawnBtn",
              {comp("Button", {{"onClick",
                                {{{"target", "UI/HUD/RespawnBtn"},
                                  {"component", "Respawn"},
                                  {"op", "RespawnBtn"}}}}}),
               comp("Respawn", {{"spawnButtonText", "UI/HUD/RespawnBtn/Caption"}})},
              {label("Caption")}),
         node("SkipBtn",
              {comp("Button", {{"onClick",
                                {{{"target", "UI/HUD/SkipBtn"},
                                  {"component", "SkipButtonCutScene"},
                                  {"op", "SkipCutScene"}}}}}),
               comp("SkipButtonCutScene",
                    {{"spawnPoints", {"SkipSpots/Skip0", "SkipSpots/Skip1"}},
                     {"timelineObjectsforCutScenes",
                      {intro_path("Timeline", 0), intro_path("Timeline", 1)}},
                     {"cutScenesSound", {intro_path("Sound", 0), intro_path("Sound", 1)}}})})});

    Json ui = node(
        "UI", Json::array(),
        {hud,
         inactive(node("ObjectivePanel", Json::array(),
                       {game_button("PlayBtn", "PlayBtnObjectivePanel")})),
         inactive(node("PausePanel", Json::array(),
                       {game_button("ResumeBtn", "_ResumeGameBtn"),
                        game_button("HomeBtn", "_HomeGameBtn"),
                        game_button("RestartBtn", "_RestartGameBtn")})),
         inactive(node("LevelFailedPanel", Json::array(),
                       {game_button("ReviveBtn", "RewardedAdLevelFailRevive"),
                        game_button("HomeBtn", "_HomeGameBtn"),
                        game_button("RestartBtn", "_RestartGameBtn")})),
         inactive(node("LevelCompletePanel", Json::array(),
                       {game_button("NextBtn", "NextLevel"),
                        game_button("RewardBtn", "RewardedAdLevelComplete"),
                        game_button("HomeBtn", "_HomeGameBtn"), label("TimeBonus"), label("Coins"),
                        label("LevelCompletion")})),
         inactive(
             node("VictoryPanel", {comp("Animator", {{"states", {state("Victory")}}}, false)})),
         node("ThreeTwoOne",
              {comp("Animator",
                    {{"states", {state("3Anim"), state("2Anim"), state("1Anim"), state("GOAnim")}},
                     {"defaultState", "3Anim"}})}),
         node("AdLoadingPanel", {comp("Image", {{"color", {0.2, 0.4, 0.6, 0}}})}),
         inactive(node("LoadingPanel")), node("DrivingCanvas")});

    Json cameras = node("Cameras", Json::array(),
                        {inactive(node("Follow", {comp("FollowCamera")})),
                         node("VirtualCam1", {comp("VirtualCamera")}),
                         node("VirtualCam2", {comp("VirtualCamera")}),
                         node("VirtualCam1Level4", {comp("VirtualCamera")}),
                         inactive(node("VirtualCamsLevel25", {comp("VirtualCamera")})),
                         inactive(node("RewardCamera"))});
    for (auto& s : starts)
        cameras["children"].push_back(s);

    Json game_fields = {
        {"vechicles", car_paths},
        {"spawnPosParent", "SpawnPoints"},
        {"levelNo", "UI/HUD/LevelNo"},
        {"levelsParent", "Levels"},
        {"pausePanel", "UI/PausePanel"},
        {"levelFailedPanel", "UI/LevelFailedPanel"},
        {"levelCompletePanel", "UI/LevelCompletePanel"},
        {"victoryPanel", "UI/VictoryPanel"},
        {"nextBtnLevelCompletionPanel", "UI/LevelCompletePanel/NextBtn"},
        {"objectivePanel", "UI/ObjectivePanel"},
        {"timeBonus", "UI/LevelCompletePanel/TimeBonus"},
        {"levelCompletion", "UI/LevelCompletePanel/LevelCompletion"},
        {"timerText", "UI/HUD/Timer"},
        {"coinsCollected", "UI/LevelCompletePanel/Coins"},
        {"startingCamera", start_paths},
        {"followCamera", "Cameras/Follow"},
        {"threeTwoOne", "UI/ThreeTwoOne"},
        {"speedText", "UI/HUD/Speed"},
        {"controlsButtons", "UI/HUD/Controls"},
        {"Skybox_mat1", "Skybox_mat1"},
        {"Skybox_mat2", "Skybox_mat2"},
        {"Skybox_mat3", "Skybox_mat3"},
        {"adLoadingPanel", "UI/AdLoadingPanel"},
        {"loadingPanel", "UI/LoadingPanel"},
        {"virtualCam1", "Cameras/VirtualCam1"},
        {"virtualCam2", "Cameras/VirtualCam2"},
        {"virtualCam1Level4", "Cameras/VirtualCam1Level4"},
        {"virtualCamsLevel25", "Cameras/VirtualCamsLevel25"},
        {"selectedVehicleDollyTrackLevel1", "DollyTrackLevel1"},
        {"cutSceneCar1Level3", "Props/CutSceneCar1Level3"},
        {"cutSceneCar2Level3", "Props/CutSceneCar2Level3"},
        {"dollyTackSpaceShip2Lvl27", "Props/SpaceShip2Lvl27"},
        {"spaceShip2SmokeEffectLvl27", "Props/SmokeLvl27"},
        {"drivingCanvas", "UI/DrivingCanvas"},
        {"level1Timeline", intro_path("Timeline", 0)},
        {"level2Timeline", intro_path("Timeline", 1)},
        {"level3Timeline", intro_path("Timeline", 2)},
        {"level4Timeline", intro_path("Timeline", 3)},
        {"level26Timeline", intro_path("Timeline", 25)},
        {"level27Timeline", intro_path("Timeline", 26)},
        {"level1CutSceneSound", intro_path("Sound", 0)},
        {"level2CutSceneSound", intro_path("Sound", 1)},
        {"level3CutSceneSound", intro_path("Sound", 2)},
        {"level4CutSceneSound", intro_path("Sound", 3)},
        {"level26CutSceneSound", intro_path("Sound", 25)},
        {"level27CutSceneSound", intro_path("Sound", 26)},
        {"cameraLevelCompleteReward", "Cameras/RewardCamera"},
        {"particleSystemLevelCompleteReward", "RewardParticles"},
    };
    Json game = node("Game", {comp("GameManager", game_fields)});
    game["rotation"] = {10, 0, 20};

    Json track =
        node("DollyTrackLevel1",
             {comp("DollyTrack", {{"points", {{0, 1, 0}, {0, 1, 100}}}, {"smooth", false}})});
    Json props =
        node("Props", Json::array(),
             {node("CutSceneCar1Level3", {comp("Animator", {{"states", {state("Drive")}}})}),
              node("CutSceneCar2Level3", {comp("Animator", {{"states", {state("Drive")}}})}),
              node("SpaceShip2Lvl27", {comp("DollyCart", Json::object(), false)}),
              inactive(node("SmokeLvl27"))});

    Json objects = Json::array(
        {ground, game,
         node("Environment",
              {comp("Environment", {{"skybox", {{"shader", "skybox"}, {"stars", 1}}}})}),
         node("Levels", Json::array(), levels), node("SpawnPoints", Json::array(), spawns),
         node("Cars", Json::array(), cars), heli,
         node("HeliCutSceneDollyCart", {comp("DollyCart", Json::object(), false)}),
         node("HeliLevel2", {comp("Animator", {{"states", {state("Fly")}}}, false)}), cameras,
         track, props, node("Intro", Json::array(), intro), ui,
         node("SkipSpots", Json::array(), {skip0, skip1}), inactive(node("RewardParticles")),
         sound_root(o.effects_start_themselves)});
    return {{"scene", "Mode1"}, {"objects", objects}};
}

} // namespace sky::test
