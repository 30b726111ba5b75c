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
#include "builder/scene_builder.h"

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

namespace level_scene_parts {

using namespace sky::content;

/// A button whose click calls `op` of `component` on `target`.
inline ObjectBuilder button(const std::string& name, const Path& target,
                            const std::string& component, const std::string& op) {
    return ObjectBuilder(name).component("Button", {{"onClick", {binding(target, component, op)}}});
}
inline ObjectBuilder game_button(const std::string& name, const std::string& op) {
    return button(name, "Game", "GameManager", op);
}
inline ObjectBuilder label(const std::string& name, const std::string& text = "") {
    return ObjectBuilder(name).component("Text", {{"text", text}});
}
/// An animator state of one second that holds the scale at 1.
inline Json state(const std::string& name) {
    return {{"name", name},
            {"length", 1},
            {"curves", {{{"property", "localScale"}, {"keys", {{0, 1}, {1, 1}}}}}}};
}
inline ObjectBuilder animated(const std::string& name, std::vector<std::string> states,
                              bool enabled = true) {
    Json list = Json::array();
    for (const std::string& s : states)
        list.push_back(state(s));
    return ObjectBuilder(name).component("Animator", {{"states", list}}, enabled);
}
inline std::string numbered(const std::string& name, int i) {
    return name + std::to_string(i);
}

} // namespace level_scene_parts

/// The rotation adjuster, mover, dolly cart and intro rig of each car start switched off.
inline nlohmann::json level_scene(const LevelSceneOptions& o = {}) {
    using namespace level_scene_parts;

    // Levels and their effect groups.
    ObjectBuilder levels("Levels");
    for (int i = 0; i < o.levels; ++i) {
        ObjectBuilder level = ObjectBuilder(numbered("Level", i)).inactive();
        const Path path = Path("Levels") / level.name();
        Json fields = Json::object();
        std::vector<ObjectBuilder> groups;
        auto group = [&](const char* field, const char* name, int count) {
            if (count == 0) return;
            ObjectBuilder g(name);
            for (int k = 0; k < count; ++k)
                g.child(ObjectBuilder(numbered(name, k)).inactive());
            groups.push_back(std::move(g));
            fields[field] = ref(path / name);
        };
        group("fireParticlesParent", "TrackFire", o.track_fire);
        group("endFireParticlesParent", "EndFire", o.end_fire);
        group("endFireWorksParent", "EndFireWorks", o.end_fireworks);
        group("level4StartFireParticlesParent", "IntroFire", o.intro_fire);
        levels.child(level.component("LevelManager", fields).children(groups));
    }

    ObjectBuilder spawns("SpawnPoints");
    std::vector<Path> start_paths;
    for (int i = 0; i < o.levels; ++i) {
        spawns.child(ObjectBuilder(numbered("Spawn", i))
                         .position(20.0f * float(i), 1, 0)
                         .rotation(0, float(i), 0));
        start_paths.push_back(Path("Cameras") / numbered("Start", i));
    }

    ObjectBuilder cars("Cars");
    std::vector<Path> car_paths;
    for (int i = 0; i < o.cars; ++i) {
        cars.child(
            ObjectBuilder(numbered("Car", i))
                .inactive()
                .component("BoxCollider", {{"size", {1.8, 0.7, 4.2}}, {"center", {0, 0.35, 0}}})
                .component("Rigidbody", {{"mass", 1200}, {"drag", 0.01}})
                .component("CarController")
                .disabled_component("DollyCart", {{"speed", 5}})
                .disabled_component("MoveWith", {{"heliPosition", ref("Heli")}})
                .disabled_component("RotationAdjuster")
                .component("TriggerDetector")
                .child(ObjectBuilder("Body"))
                .child(ObjectBuilder("Child1"))
                .child(ObjectBuilder("Child2"))
                .child(animated("IntroRig", {"Ride"}, false).inactive())
                .child(ObjectBuilder("PickPoint")));
        car_paths.push_back(Path("Cars") / numbered("Car", i));
    }

    ObjectBuilder intro("Intro");
    for (int level : {0, 1, 2, 3, 25, 26})
        intro.child(ObjectBuilder(numbered("Timeline", level)))
            .child(ObjectBuilder(numbered("Sound", level)));
    auto timeline = [](int level) { return Path("Intro") / numbered("Timeline", level); };
    auto cut_sound = [](int level) { return Path("Intro") / numbered("Sound", level); };

    ObjectBuilder hud("HUD");
    hud.child(label("LevelNo"))
        .child(label("Timer", "00:00"))
        .child(label("Speed", "0"))
        .child(game_button("PauseBtn", "_PauseGameBtn"))
        .child(ObjectBuilder("Controls").inactive())
        .child(button("RespawnBtn", "UI/HUD/RespawnBtn", "Respawn", "RespawnBtn")
                   .component("Respawn", {{"spawnButtonText", ref("UI/HUD/RespawnBtn/Caption")}})
                   .child(label("Caption")))
        .child(button("SkipBtn", "UI/HUD/SkipBtn", "SkipButtonCutScene", "SkipCutScene")
                   .component("SkipButtonCutScene",
                              {{"spawnPoints", refs({"SkipSpots/Skip0", "SkipSpots/Skip1"})},
                               {"timelineObjectsforCutScenes", refs({timeline(0), timeline(1)})},
                               {"cutScenesSound", refs({cut_sound(0), cut_sound(1)})}}));

    ObjectBuilder ui("UI");
    ui.child(hud)
        .child(ObjectBuilder("ObjectivePanel")
                   .inactive()
                   .child(game_button("PlayBtn", "PlayBtnObjectivePanel")))
        .child(ObjectBuilder("PausePanel")
                   .inactive()
                   .child(game_button("ResumeBtn", "_ResumeGameBtn"))
                   .child(game_button("HomeBtn", "_HomeGameBtn"))
                   .child(game_button("RestartBtn", "_RestartGameBtn")))
        .child(ObjectBuilder("LevelFailedPanel")
                   .inactive()
                   .child(game_button("ReviveBtn", "RewardedAdLevelFailRevive"))
                   .child(game_button("HomeBtn", "_HomeGameBtn"))
                   .child(game_button("RestartBtn", "_RestartGameBtn")))
        .child(ObjectBuilder("LevelCompletePanel")
                   .inactive()
                   .child(game_button("NextBtn", "NextLevel"))
                   .child(game_button("RewardBtn", "RewardedAdLevelComplete"))
                   .child(game_button("HomeBtn", "_HomeGameBtn"))
                   .child(label("TimeBonus"))
                   .child(label("Coins"))
                   .child(label("LevelCompletion")))
        .child(animated("VictoryPanel", {"Victory"}, false).inactive())
        .child(ObjectBuilder("ThreeTwoOne")
                   .component("Animator",
                              {{"states",
                                {state("3Anim"), state("2Anim"), state("1Anim"), state("GOAnim")}},
                               {"defaultState", "3Anim"}}))
        .child(ObjectBuilder("AdLoadingPanel").component("Image", {{"color", {0.2, 0.4, 0.6, 0}}}))
        .child(ObjectBuilder("LoadingPanel").inactive())
        .child(ObjectBuilder("DrivingCanvas"));

    ObjectBuilder cameras("Cameras");
    cameras.child(ObjectBuilder("Follow").inactive().component("FollowCamera"))
        .child(ObjectBuilder("VirtualCam1").component("VirtualCamera"))
        .child(ObjectBuilder("VirtualCam2").component("VirtualCamera"))
        .child(ObjectBuilder("VirtualCam1Level4").component("VirtualCamera"))
        .child(ObjectBuilder("VirtualCamsLevel25").inactive().component("VirtualCamera"))
        .child(ObjectBuilder("RewardCamera").inactive());
    for (int i = 0; i < o.levels; ++i)
        cameras.child(ObjectBuilder(numbered("Start", i)));

    const Json game_fields = {
        {"vechicles", refs(car_paths)},
        {"spawnPosParent", ref("SpawnPoints")},
        {"levelNo", ref("UI/HUD/LevelNo")},
        {"levelsParent", ref("Levels")},
        {"pausePanel", ref("UI/PausePanel")},
        {"levelFailedPanel", ref("UI/LevelFailedPanel")},
        {"levelCompletePanel", ref("UI/LevelCompletePanel")},
        {"victoryPanel", ref("UI/VictoryPanel")},
        {"nextBtnLevelCompletionPanel", ref("UI/LevelCompletePanel/NextBtn")},
        {"objectivePanel", ref("UI/ObjectivePanel")},
        {"timeBonus", ref("UI/LevelCompletePanel/TimeBonus")},
        {"levelCompletion", ref("UI/LevelCompletePanel/LevelCompletion")},
        {"timerText", ref("UI/HUD/Timer")},
        {"coinsCollected", ref("UI/LevelCompletePanel/Coins")},
        {"startingCamera", refs(start_paths)},
        {"followCamera", ref("Cameras/Follow")},
        {"threeTwoOne", ref("UI/ThreeTwoOne")},
        {"speedText", ref("UI/HUD/Speed")},
        {"controlsButtons", ref("UI/HUD/Controls")},
        {"Skybox_mat1", "Skybox_mat1"},
        {"Skybox_mat2", "Skybox_mat2"},
        {"Skybox_mat3", "Skybox_mat3"},
        {"adLoadingPanel", ref("UI/AdLoadingPanel")},
        {"loadingPanel", ref("UI/LoadingPanel")},
        {"virtualCam1", ref("Cameras/VirtualCam1")},
        {"virtualCam2", ref("Cameras/VirtualCam2")},
        {"virtualCam1Level4", ref("Cameras/VirtualCam1Level4")},
        {"virtualCamsLevel25", ref("Cameras/VirtualCamsLevel25")},
        {"selectedVehicleDollyTrackLevel1", ref("DollyTrackLevel1")},
        {"cutSceneCar1Level3", ref("Props/CutSceneCar1Level3")},
        {"cutSceneCar2Level3", ref("Props/CutSceneCar2Level3")},
        {"dollyTackSpaceShip2Lvl27", ref("Props/SpaceShip2Lvl27")},
        {"spaceShip2SmokeEffectLvl27", ref("Props/SmokeLvl27")},
        {"drivingCanvas", ref("UI/DrivingCanvas")},
        {"level1Timeline", ref(timeline(0))},
        {"level2Timeline", ref(timeline(1))},
        {"level3Timeline", ref(timeline(2))},
        {"level4Timeline", ref(timeline(3))},
        {"level26Timeline", ref(timeline(25))},
        {"level27Timeline", ref(timeline(26))},
        {"level1CutSceneSound", ref(cut_sound(0))},
        {"level2CutSceneSound", ref(cut_sound(1))},
        {"level3CutSceneSound", ref(cut_sound(2))},
        {"level4CutSceneSound", ref(cut_sound(3))},
        {"level26CutSceneSound", ref(cut_sound(25))},
        {"level27CutSceneSound", ref(cut_sound(26))},
        {"cameraLevelCompleteReward", ref("Cameras/RewardCamera")},
        {"particleSystemLevelCompleteReward", ref("RewardParticles")},
    };

    SceneBuilder scene("Mode1");
    scene
        .object(ObjectBuilder("Ground")
                    .position(0, -0.5f, 0)
                    .component("BoxCollider", {{"size", {4000, 1, 4000}}}))
        .object(ObjectBuilder("Game").rotation(10, 0, 20).component("GameManager", game_fields))
        .object(ObjectBuilder("Environment")
                    .component("Environment", {{"skybox", {{"shader", "skybox"}, {"stars", 1}}}}))
        .object(std::move(levels))
        .object(std::move(spawns))
        .object(std::move(cars))
        .object(ObjectBuilder("Heli").position(5, 20, 5))
        .object(ObjectBuilder("HeliCutSceneDollyCart").disabled_component("DollyCart"))
        .object(animated("HeliLevel2", {"Fly"}, false))
        .object(std::move(cameras))
        .object(
            ObjectBuilder("DollyTrackLevel1")
                .component("DollyTrack", {{"points", {{0, 1, 0}, {0, 1, 100}}}, {"smooth", false}}))
        .object(ObjectBuilder("Props")
                    .child(animated("CutSceneCar1Level3", {"Drive"}))
                    .child(animated("CutSceneCar2Level3", {"Drive"}))
                    .child(ObjectBuilder("SpaceShip2Lvl27").disabled_component("DollyCart"))
                    .child(ObjectBuilder("SmokeLvl27").inactive()))
        .object(std::move(intro))
        .object(std::move(ui))
        .object(ObjectBuilder("SkipSpots")
                    .child(ObjectBuilder("Skip0").position(100, 1, 100).rotation(0, 45, 0))
                    .child(ObjectBuilder("Skip1").position(200, 1, 200).rotation(0, 90, 0)))
        .object(ObjectBuilder("RewardParticles").inactive())
        .object(sound_root(o.effects_start_themselves));
    return scene.json();
}

} // namespace sky::test
