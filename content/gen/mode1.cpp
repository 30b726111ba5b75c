// The gameplay scene as a whole: the world, the levels and their spawn points with the intro
// cameras, the cars with their track components, the cameras, and the controllers' wiring.

#include "gen/mode1.h"

#include "gen/cars/cars.h"
#include "gen/garage_cars.h"
#include "gen/levels/levels.h"
#include "gen/records.h"

#include <array>
#include <cmath>

namespace sky::content::mode1 {

namespace {

constexpr float pi = 3.14159265f;
using levels::level_count;

// The first object tagged `tag` among `objects` and their children, by position (parents'
// rotations left out: the level's pieces sit unturned under the level object).
bool find_tagged(const Json& objects, const std::string& tag, float x, float y, float z,
                 std::array<float, 3>& out) {
    for (const Json& o : objects) {
        float px = x, py = y, pz = z;
        if (auto p = o.find("position"); p != o.end() && p->size() == 3) {
            px += (*p)[0].get<float>();
            py += (*p)[1].get<float>();
            pz += (*p)[2].get<float>();
        }
        if (o.value("tag", "") == tag) {
            out = {px, py, pz};
            return true;
        }
        if (auto c = o.find("children"); c != o.end() && find_tagged(*c, tag, px, py, pz, out))
            return true;
    }
    return false;
}

struct Anchors {
    levels::Pose spawn;
    std::array<float, 3> finish;
};

const Anchors& anchors_of(int level) {
    static const std::array<Anchors, level_count> all = [] {
        std::array<Anchors, level_count> out{};
        for (int i = 0; i < level_count; ++i) {
            const levels::LevelLayout l = levels::level_layout(i);
            Anchors& a = out[static_cast<size_t>(i)];
            a.spawn = l.spawn;
            Json objects = Json::array();
            for (const ObjectBuilder& o : l.objects)
                objects.push_back(o.json());
            // Without an "End" area, 300 m ahead of the start.
            if (!find_tagged(objects, "End", 0, 0, 0, a.finish)) {
                const float yaw = a.spawn.yaw * pi / 180;
                a.finish = {a.spawn.x + 300 * std::sin(yaw), a.spawn.y,
                            a.spawn.z + 300 * std::cos(yaw)};
            }
        }
        return out;
    }();
    return all.at(static_cast<size_t>(level));
}

const levels::Pose& spawn_of(int level) {
    return anchors_of(level).spawn;
}

std::string numbered(const std::string& name, int i) {
    return name + std::to_string(i);
}

// The intro camera as a child of its spawn point: the level's start pose, and a slow swing in
// towards the car while the intro runs (the animator runs in game time, so it waits behind the
// objective panel).
ObjectBuilder start_camera(int level, const levels::LevelLayout& layout) {
    const levels::Pose& s = layout.spawn;
    const levels::Pose& c = layout.start_camera;
    const float yaw = -s.yaw * pi / 180;
    const float dx = c.x - s.x, dz = c.z - s.z;
    const float lx = dx * std::cos(yaw) + dz * std::sin(yaw);
    const float lz = -dx * std::sin(yaw) + dz * std::cos(yaw);
    const float ly = c.y - s.y;
    // The end of the swing: a third closer, turned 25 degrees round the car.
    const float turn = 25 * pi / 180;
    const float ex = 0.67f * (lx * std::cos(turn) + lz * std::sin(turn));
    const float ez = 0.67f * (-lx * std::sin(turn) + lz * std::cos(turn));
    const float length = std::max(4.0f, hand_over_time(level));
    return ObjectBuilder("StartCamera")
        .position(lx, ly, lz)
        .rotation(layout.start_camera_pitch, c.yaw - s.yaw, 0)
        .component("VirtualCamera", {{"priority", 10},
                                     {"lookAt", ref(spawn_path(level))},
                                     {"lookAtOffset", {0, 0.8, 0}},
                                     {"fieldOfView", 55}})
        .component("Animator",
                   {{"states",
                     {{{"name", "Sweep"},
                       {"length", length},
                       {"curves",
                        {{{"property", "localPosition"},
                          {"interpolation", "smooth"},
                          {"keys", {{0, lx, ly, lz}, {length, ex, 0.8f * ly, ez}}}}}}}}},
                    {"defaultState", "Sweep"}});
}

// The countdown's cue: 6 s before the hand-over, so "GO" comes with control; levels that hand
// over sooner start it at once.
ObjectBuilder countdown_cue(int level) {
    const float at = std::max(0.01f, hand_over_time(level) - 6);
    return ObjectBuilder("Countdown")
        .component(
            "Timeline",
            {{"actions",
              {{{"time", at},
                {"call",
                 {{"target", "Game"}, {"component", "GameManager"}, {"op", "StartingCamera"}}}}}}});
}

ObjectBuilder levels_root(std::vector<ObjectBuilder>& spawns) {
    ObjectBuilder root("Levels");
    for (int i = 0; i < level_count; ++i) {
        levels::LevelLayout layout = levels::level_layout(i);
        Json fields = layout.manager_fields;
        const Json groups = effect_group_fields(i);
        for (auto& [key, value] : groups.items())
            if (!fields.contains(key)) fields[key] = value;
        root.child(ObjectBuilder(numbered("Level", i))
                       .inactive()
                       .component("LevelManager", fields)
                       .children(layout.objects));
        const levels::Pose& s = layout.spawn;
        // The land far below, in the colours of the level's mode; it comes and goes with the
        // spawn point, so only the level played shows its own.
        Json land = "Grass";
        switch (levels::theme_of(i)) {
        case levels::Theme::classic:
            break;
        case levels::Theme::challenging:
            land = "Ground";
            break;
        case levels::Theme::scifi:
            land = {{"base", "Ground"}, {"color", "#3b3358"}};
            break;
        case levels::Theme::korva:
            land = {{"base", "Ground"}, {"color", "#c9a46a"}};
            break;
        }
        ObjectBuilder ground("Ground");
        ground.position(0, -s.y, 150)
            .component("MeshRenderer",
                       {{"mesh", "quad"}, {"size", {4000, 1, 4000}}, {"material", land}});
        spawns.push_back(ObjectBuilder(numbered("Spawn", i))
                             .inactive()
                             .position(s.x, s.y, s.z)
                             .rotation(0, s.yaw, 0)
                             .child(start_camera(i, layout))
                             .child(countdown_cue(i))
                             .child(ground)
                             .children(spawn_set_pieces(i)));
    }
    return root;
}

// Car `i` of the garage with what the track puts on the player's car: the dispatcher, the intro
// rides (dolly cart, helicopter ride, the lift into the spaceship), the rotation adjuster, boost
// trails and flame, the intro rig (child 3) and the spaceship's pick-up point (child 4).
ObjectBuilder player_car(int i) {
    const Path path = car_path(i);
    ObjectBuilder car = cars::gameplay_car(i, path.str().substr(5), path);
    car.inactive()
        .component("TriggerDetector",
                   {{"coinCollection", ref("CoinBurst")},
                    {"brakeBtn", ref(hud::controls / "Brake")},
                    {"pauseBtn", ref(hud::pause_btn)},
                    {"checkPointImage", ref(hud::checkpoint)},
                    {"livesText", ref(hud::lives_text)},
                    {"circularBarImageLives", ref(hud::lives_circle)},
                    {"HorizentalBarImageLives", ref(hud::lives_bar)},
                    {"trailRenderer", refs({path / "TrailLeft", path / "TrailRight"})},
                    {"spaceShipCylinderLevel25", ref(spawn_path(24) / "Beam")},
                    {"spaceShipLevel25", ref(spawn_path(24) / "SpaceShip")},
                    {"planeComponents", ref("SetPieces/PlaneComponents")},
                    {"AIplane1", ref("SetPieces/AIplane1")},
                    {"AIplane2", ref("SetPieces/AIplane2")}})
        .disabled_component("DollyCart", {{"speed", 6}, {"alignToPath", true}})
        .disabled_component("MoveWith",
                            {{"heliPosition", ref(spawn_path(1) / "HeliCutSceneDollyCart/Hook")}})
        .disabled_component("RotationAdjuster",
                            {{"layerMask", 1}, {"raycastRange", 6}, {"lerpSpeed", 4}})
        .disabled_component("MoveUpwards", {{"speed", 3}});
    // Child 3: the intro rig, a crane hook on its cable that lets go of the car and is drawn up.
    const Json steel = {{"base", "Metal"}, {"color", "#3a3f47"}};
    car.child(ObjectBuilder("IntroRig")
                  .inactive()
                  .layer(cars::car_layer)
                  .position(0, 1.4f, 0)
                  .disabled_component(
                      "Animator",
                      {{"states",
                        {{{"name", "Release"},
                          {"length", 3},
                          {"curves",
                           {{{"property", "localPosition"},
                             {"interpolation", "smooth"},
                             {"keys", {{0, 0, 1.4, 0}, {0.6, 0, 1.6, 0}, {3, 0, 14, 0}}}}}}}}},
                       {"defaultState", "Release"}})
                  .child(ObjectBuilder("Cable")
                             .layer(cars::car_layer)
                             .position(0, 4.5f, 0)
                             .component("MeshRenderer", {{"mesh", "cylinder"},
                                                         {"size", {0.06, 8.5, 0.06}},
                                                         {"material", steel}}))
                  .child(ObjectBuilder("Hook")
                             .layer(cars::car_layer)
                             .component("MeshRenderer", {{"mesh", "box"},
                                                         {"size", {1.6, 0.2, 0.5}},
                                                         {"material", steel}})));
    // Child 4: where the spaceship's fighter flies to, over the roof.
    car.child(ObjectBuilder("PickPoint").position(0, 6, 0));
    for (const float side : {-1.0f, 1.0f})
        car.child(ObjectBuilder(side < 0 ? "TrailLeft" : "TrailRight")
                      .inactive()
                      .layer(cars::car_layer)
                      .position(0.75f * side, 0.35f, -2.1f)
                      .component("TrailRenderer", {{"time", 0.5}, {"startWidth", 0.3}}));
    car.child(
        ObjectBuilder("Flame")
            .layer(cars::car_layer)
            .position(0, 0.45f, -2.2f)
            .component("BoostParticleEffect", {{"particles", ref(path / "Flame" / "Particles")}})
            .child(ObjectBuilder("Particles")
                       .inactive()
                       .layer(cars::car_layer)
                       .component("ParticleSystem", {{"emissionRate", 80},
                                                     {"startLifetime", 0.25},
                                                     {"startSpeed", 6},
                                                     {"direction", {0, 0, -1}},
                                                     {"spread", 12},
                                                     {"startSize", 0.35},
                                                     {"endSize", 0.05},
                                                     {"startColor", {1, 0.7, 0.2, 1}},
                                                     {"endColor", {1, 0.2, 0.05, 0}},
                                                     {"additive", true}})));
    return car;
}

// The follow camera, the intros' virtual cameras (each switched on by its intro's timeline), the
// ending camera of level 25 and the camera of the completion reward.
ObjectBuilder cameras() {
    const Json cam1 = near_spawn(0, 9, 5, 46);
    const std::array<float, 3> f = finish_of(24);
    return ObjectBuilder("Cameras")
        .child(ObjectBuilder("Follow").inactive().component(
            "FollowCamera", {{"target", ref(car_path(0))}, {"mainCamera", ref("Main Camera")}}))
        .child(ObjectBuilder("VirtualCam1")
                   .inactive()
                   .component("VirtualCamera", {{"priority", 20},
                                                {"followOffset", {5, 2.5, -9}},
                                                {"lookAtOffset", {0, 0.6, 0}},
                                                {"fieldOfView", 50}}))
        .child(ObjectBuilder("VirtualCam2")
                   .inactive()
                   .position(cam1[0].get<float>(), cam1[1].get<float>(), cam1[2].get<float>())
                   .component("VirtualCamera", {{"priority", 20}, {"fieldOfView", 45}}))
        .child(ObjectBuilder("VirtualCam1Level4")
                   .inactive()
                   .component("VirtualCamera", {{"priority", 20},
                                                {"followOffset", {-7, 4, -10}},
                                                {"lookAtOffset", {0, 0.6, 0}},
                                                {"fieldOfView", 55}}))
        .child(ObjectBuilder("VirtualCamsLevel25")
                   .inactive()
                   .position(f[0] + 40, f[1] + 8, f[2] - 60)
                   .component("VirtualCamera", {{"priority", 30},
                                                {"lookAt", ref(spawn_path(24) / "SpaceShip")},
                                                {"fieldOfView", 50}}))
        .child(ObjectBuilder("RewardCamera")
                   .inactive()
                   .component("VirtualCamera", {{"priority", 30},
                                                {"follow", ref("Cameras/Follow")},
                                                {"followOffset", {0, 2.5, -3}},
                                                {"lookAt", ref("Cameras/Follow")},
                                                {"fieldOfView", 60}}));
}

} // namespace

float hand_over_time(int level) {
    switch (level) {
    case 0:
        return 22.25f;
    case 1:
        return 18;
    case 2:
        return 10;
    case 3:
        return 10;
    case 25:
        return 20;
    case 26:
        return 39.5f;
    default:
        return 4;
    }
}

Path car_path(int index) {
    return Path("Cars") / numbered("Car", index);
}
Path spawn_path(int level) {
    return Path("SpawnPoints") / numbered("Spawn", level);
}
Path start_camera_path(int level) {
    return spawn_path(level) / "StartCamera";
}
Path timeline_path(int level) {
    return Path("Intro") / numbered("Timeline", level);
}
Path cut_sound_path(int level) {
    return Path("Intro") / numbered("Sound", level);
}

std::array<float, 3> finish_of(int level) {
    return anchors_of(level).finish;
}

float spawn_yaw(int level) {
    return spawn_of(level).yaw;
}

Json near_spawn(int level, float right, float up, float ahead) {
    const levels::Pose& s = spawn_of(level);
    const float yaw = s.yaw * pi / 180;
    return {s.x + right * std::cos(yaw) + ahead * std::sin(yaw), s.y + up,
            s.z - right * std::sin(yaw) + ahead * std::cos(yaw)};
}

void add_mode1(SceneBuilder& scene) {
    // The sky (the level controller swaps in the skybox of the level's mode) and the sun with
    // its shadow map.
    scene
        .object(ObjectBuilder("Environment")
                    .component("Environment", {{"skybox", "Skybox_mat1"},
                                               {"fog", true},
                                               {"fogColor", "#c4d6ee"},
                                               {"fogDensity", 0.0016}}))
        .object(ObjectBuilder("Sun")
                    .rotation(42, -35, 0)
                    .component("Light", {{"shadows", true}, {"intensity", 1.05}})
                    .component("SetShadowMapAsGlobalTexture"))
        .object(ObjectBuilder("Main Camera")
                    .tag("MainCamera")
                    .position(0, 30, -30)
                    .component("Camera", {{"fieldOfView", 60}, {"far", 2500}})
                    .component("CameraBrain")
                    // The burst of coins the completion reward shows, in front of the lens.
                    .child(ObjectBuilder("RewardParticles")
                               .inactive()
                               .position(0, -0.5f, 5)
                               .component("ParticleSystem", {{"emissionRate", 60},
                                                             {"startLifetime", 1.2},
                                                             {"startSpeed", 4},
                                                             {"direction", {0, 1, 0}},
                                                             {"spread", 50},
                                                             {"gravity", 6},
                                                             {"startSize", 0.25},
                                                             {"endSize", 0.15},
                                                             {"startColor", "#ffc94a"},
                                                             {"endColor", "#ff7a2f00"}})));

    std::vector<ObjectBuilder> spawns;
    ObjectBuilder levels = levels_root(spawns);
    ObjectBuilder spawn_root("SpawnPoints");
    spawn_root.children(spawns);
    ObjectBuilder cars("Cars");
    std::vector<Path> car_paths;
    for (int i = 0; i < static_cast<int>(garage_cars.size()); ++i) {
        cars.child(player_car(i));
        car_paths.push_back(car_path(i));
    }
    std::vector<Path> start_cameras;
    for (int i = 0; i < level_count; ++i)
        start_cameras.push_back(start_camera_path(i));

    Json game = {
        {"vechicles", refs(car_paths)},
        {"spawnPosParent", ref("SpawnPoints")},
        {"levelNo", ref(hud::level_no)},
        {"levelsParent", ref("Levels")},
        {"pausePanel", ref(hud::pause)},
        {"levelFailedPanel", ref(hud::failed)},
        {"levelCompletePanel", ref(hud::complete)},
        {"victoryPanel", ref(hud::victory)},
        {"nextBtnLevelCompletionPanel", ref(hud::complete / "Card/NextBtn")},
        {"objectivePanel", ref(hud::objective)},
        {"timeBonus", ref(hud::complete / "Card/TimeBonusRow/TimeBonus")},
        {"levelCompletion", ref(hud::complete / "Card/LevelCompletionRow/LevelCompletion")},
        {"timerText", ref(hud::timer)},
        {"coinsCollected", ref(hud::complete / "Card/CoinsRow/Coins")},
        {"startingCamera", refs(start_cameras)},
        {"followCamera", ref("Cameras/Follow")},
        {"threeTwoOne", ref(hud::countdown)},
        {"speedText", ref(hud::speed)},
        {"controlsButtons", ref(hud::controls)},
        {"Skybox_mat1", "Skybox_mat1"},
        {"Skybox_mat2", "Skybox_mat2"},
        {"Skybox_mat3", "Skybox_mat3"},
        {"adLoadingPanel", ref(hud::ad_loading)},
        {"loadingPanel", ref(hud::loading)},
        {"virtualCam1", ref("Cameras/VirtualCam1")},
        {"virtualCam2", ref("Cameras/VirtualCam2")},
        {"virtualCam1Level4", ref("Cameras/VirtualCam1Level4")},
        {"virtualCamsLevel25", ref("Cameras/VirtualCamsLevel25")},
        {"selectedVehicleDollyTrackLevel1", ref(spawn_path(0) / "DollyTrackLevel1")},
        {"cutSceneCar1Level3", ref(spawn_path(2) / "CutSceneCar1Level3")},
        {"cutSceneCar2Level3", ref(spawn_path(2) / "CutSceneCar2Level3")},
        {"dollyTackSpaceShip2Lvl27", ref(spawn_path(26) / "SpaceShip2Lvl27")},
        {"spaceShip2SmokeEffectLvl27", ref(spawn_path(26) / "SpaceShip2Lvl27/SmokeLvl27")},
        {"drivingCanvas", ref(hud::driving)},
        {"cameraLevelCompleteReward", ref("Cameras/RewardCamera")},
        {"particleSystemLevelCompleteReward", ref("Main Camera/RewardParticles")},
    };
    const char* shown[] = {"1", "2", "3", "4", "26", "27"};
    for (size_t k = 0; k < std::size(cut_scene_levels); ++k) {
        game[std::string("level") + shown[k] + "Timeline"] =
            ref(timeline_path(cut_scene_levels[k]));
        game[std::string("level") + shown[k] + "CutSceneSound"] =
            ref(cut_sound_path(cut_scene_levels[k]));
    }
    scene.object(ObjectBuilder("Game").component("GameManager", game))
        .object(std::move(levels))
        .object(std::move(spawn_root))
        .object(std::move(cars))
        .object(cameras());
    add_set_pieces(scene);
    records::add_to_gameplay(scene, hud::complete / "Card/BestTime");
    scene.object(driving_canvas())
        .object(ui_canvas())
        .object(sound_root())
        .object(ObjectBuilder("Boost").component(
            "BoostController", {{"boostFillImage", refs({hud::boost_fill, hud::boost_ring})},
                                {"speedWarpEffect", ref(hud::speed_warp)},
                                {"initialBoostSFX", ref("Sound/BoostStart")},
                                {"blentBoostSFX", ref("Sound/BoostLoop")},
                                {"mobileButtons", ref(hud::controls)}}))
        .object(ObjectBuilder("CoinBurst")
                    .component("ParticleSystem", {{"playOnAwake", false},
                                                  {"looping", false},
                                                  {"duration", 0.1},
                                                  {"emissionRate", 0},
                                                  {"burst", 24},
                                                  {"startLifetime", 0.5},
                                                  {"startSpeed", 4},
                                                  {"spread", 80},
                                                  {"gravity", 6},
                                                  {"startSize", 0.25},
                                                  {"endSize", 0.05},
                                                  {"startColor", {1, 0.85, 0.2, 1}},
                                                  {"endColor", {1, 0.6, 0.1, 0}}}));
}

} // namespace sky::content::mode1
