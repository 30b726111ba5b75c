// The gameplay scene as a whole: the world, the levels and their spawn points, the level
// controller's wiring, and the controllers of the track, the boost and the coin burst.

#include "gen/mode1.h"

#include "gen/cars/cars.h"
#include "gen/garage_cars.h"
#include "gen/levels/levels.h"
#include "gen/mode1_flight_ui.h"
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
    // Depth first: an object's own tag is tested before its children's, and the first match ends
    // the whole search. `out` is written only on a match, so after false it still holds what the
    // caller put there.
    for (const Json& o : objects) {
        float px = x, py = y, pz = z;
        // An object with no position, or one that isn't three numbers long, counts as sitting at
        // its parent's origin.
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

// What other code needs to know of a level's place: where the car starts and where the level ends,
// both in the level's own coordinates.
struct Anchors {
    levels::Pose spawn;
    std::array<float, 3> finish;
};

// The table is filled for every level on the first call and kept for the rest of the run, so the
// layouts aren't built again for each lookup and the returned references stay valid. A level out
// of range throws from `at`; a negative one does too, since the cast turns it into a huge index.
const Anchors& anchors_of(int level) {
    static const std::array<Anchors, level_count> all = [] {
        std::array<Anchors, level_count> out{};
        for (int i = 0; i < level_count; ++i) {
            const levels::LevelLayout l = levels::level_layout(i);
            Anchors& a = out[static_cast<size_t>(i)];
            a.spawn = l.spawn;
            // `find_tagged` walks JSON, so the level's builders are turned into it first.
            Json objects = Json::array();
            for (const ObjectBuilder& o : l.objects)
                objects.push_back(o.json());
            // Without an "End" area, 300 m ahead of the start.
            if (!find_tagged(objects, "End", 0, 0, 0, a.finish)) {
                // Yaw is in degrees, with 0 facing +z and 90 facing +x. A start at (10, 5, 20)
                // with yaw 90 gives a finish at (310, 5, 20), at the height of the start.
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

// Object names and the paths to them both come from here, so they agree as long as both use the
// same prefix. Numbers count from zero: the first level is "Level0".
std::string numbered(const std::string& name, int i) {
    return name + std::to_string(i);
}

// Gives back the tree of levels and, as a second result, appends one spawn object per level to
// `spawns`. Both run in level order, so child i of each belongs to level i. All of them start
// inactive.
ObjectBuilder levels_root(std::vector<ObjectBuilder>& spawns) {
    ObjectBuilder root("Levels");
    for (int i = 0; i < level_count; ++i) {
        levels::LevelLayout layout = levels::level_layout(i);
        Json fields = layout.manager_fields;
        const Json groups = effect_group_fields(i);
        // The layout's own manager fields win: an effect group is filled in only where the layout
        // hasn't set that key.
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
        // Two modes name a material as it stands, and the other two give an object that recolours
        // the "Ground" one. Classic keeps the "Grass" set above.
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
        // The ground is a child of the spawn point, so taking off the spawn's height puts it at
        // world height 0: a start at 30 gets a ground at -30 below it. The 150 runs ahead along
        // the spawn's yaw, not along the world's z.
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

} // namespace

// `level` counts from zero, so case 25 is the level that `add_mode1` calls 26 in its field names,
// and case 26 is its level 27. Levels with no case of their own share the default of 4.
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
// Has to match the names given in `levels_root` and the "SpawnPoints" root in `add_mode1`: level 2
// is at SpawnPoints/Spawn2. The start camera's path is built on this one.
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

// Turns an offset seen from the start line into level coordinates; `up` is added unturned. With
// the spawn at the origin and yaw 90, 2 right and 10 ahead give x = 10 and z = -2.
Json near_spawn(int level, float right, float up, float ahead) {
    const levels::Pose& s = spawn_of(level);
    const float yaw = s.yaw * pi / 180;
    return {s.x + right * std::cos(yaw) + ahead * std::sin(yaw), s.y + up,
            s.z - right * std::sin(yaw) + ahead * std::cos(yaw)};
}

// Puts the scene together in one pass. References between objects are paths, so the `Game` object
// can point at cameras, canvases and sounds that are added after it; what counts is that each path
// matches the names in the finished tree.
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

    // `levels_root` fills `spawns` as it runs, so it has to be called before the spawn points are
    // handed to their root. The other way round, "SpawnPoints" would be empty.
    std::vector<ObjectBuilder> spawns;
    ObjectBuilder levels = levels_root(spawns);
    ObjectBuilder spawn_root("SpawnPoints");
    spawn_root.children(spawns);
    ObjectBuilder cars("Cars");
    std::vector<Path> car_paths;
    // Cars and their paths are added in the order of `garage_cars`, so an index into `vechicles`
    // is also the garage's index for that car.
    for (int i = 0; i < static_cast<int>(garage_cars.size()); ++i) {
        cars.child(player_car(i));
        car_paths.push_back(car_path(i));
    }
    // One entry for every level, in level order, so that `startingCamera` can be indexed by level.
    std::vector<Path> start_cameras;
    for (int i = 0; i < level_count; ++i)
        start_cameras.push_back(start_camera_path(i));

    // The keys are `GameManager`'s field names and are kept exactly as spelt, `vechicles` and
    // `dollyTackSpaceShip2Lvl27` included; renaming one here alone would break the link. Numbers
    // in the keys count from one but the path helpers count from zero, which is why the Lvl27
    // fields use `spawn_path(26)`.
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
    // Paired by position with `cut_scene_levels`, which sets the length of the loop: a level added
    // there needs its shown number here, in the same place. The first pass writes `level1Timeline`
    // and `level1CutSceneSound`.
    const char* shown[] = {"1", "2", "3", "4", "26", "27"};
    for (size_t k = 0; k < std::size(cut_scene_levels); ++k) {
        game[std::string("level") + shown[k] + "Timeline"] =
            ref(timeline_path(cut_scene_levels[k]));
        game[std::string("level") + shown[k] + "CutSceneSound"] =
            ref(cut_sound_path(cut_scene_levels[k]));
    }
    // The three roots are moved into the scene and must not be used below this point. The paths
    // taken from them earlier stay good, as they hold names only.
    scene.object(ObjectBuilder("Game").component("GameManager", game))
        .object(std::move(levels))
        .object(std::move(spawn_root))
        .object(std::move(cars))
        .object(cameras_root());
    add_set_pieces(scene);
    add_effects(scene);
    records::add_to_gameplay(scene, hud::complete / "Card/BestTime");
    scene.object(driving_canvas());
    add_flight(scene);
    // The coin burst doesn't play by itself or loop, and its emission rate is 0, so each play
    // throws its 24 coins at once. They shrink and fade out over half a second, as the end
    // colour's alpha is 0. The boost gets the same `hud::controls` object as the level controller,
    // so both act on one set of buttons.
    scene.object(ui_canvas())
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
