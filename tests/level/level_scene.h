/*
 * Turns a set of options into the JSON of one gameplay scene, which a test dumps to text and loads
 * like any scene file. Each branch of the scene is built as a tree of its own with the small
 * helpers, then all are added to one scene at the end. Objects refer to each other by path, so an
 * object and the references to it can be written in any order, but a renamed or moved object must
 * be changed in every path that names it. Optional parts add both their objects and the fields
 * that point to them.
 */
#pragma once
// A gameplay scene for the level's tests, as scene data: every level, spawn point and intro
// camera, two cars, the HUD and the panels with their buttons, the intro props, the cameras and
// the sound manager, wired to one GameManager as a level scene is.
//
// Paths the tests use: "Game" (GameManager, rotated (10, 0, 20)), "Levels/Level<i>",
// "SpawnPoints/Spawn<i>" (at (20 i, 1, 0), heading i degrees), "Cars/Car<i>" (children "Body",
// "Child1", "Child2", "IntroRig", "PickPoint"), "Cameras/Follow", "Cameras/Start<i>",
// "UI/HUD/...", "UI/<Panel>/<Button>", "Intro/Timeline<level>", "Intro/Sound<level>", "Sound".
// The track's dispatcher on each car shows its banner and lives display in "UI/HUD/CheckPoint"
// and "UI/HUD/Lives/..." and its coin burst at "CoinBurst". On request: tagged volumes under
// "Track", a triangle-mesh road, the set pieces ("Levels/Level<i>/SetPieces/<field>",
// "SetPieces/...") and a boost controller ("Boost"), and the best times' recorder ("Records"),
// the ghost car ("Ghost") and the completion panel's "UI/LevelCompletePanel/BestTime".

#include "audio/sound_scene.h"
#include "builder/scene_builder.h"
#include "gen/records.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sky::test {

/// A tagged trigger volume of the track: a box `size` across, centred at `at`, turned `yaw`
/// degrees about the vertical.
struct LevelVolume {
    // The object's name under the root, so "Coin1" is found as "Track/Coin1". Names should differ,
    // or a path cannot tell two volumes apart.
    std::string name;
    // What the volume does to a car goes by this tag; the driven tests use "Coins", "CheckPoint",
    // "LevelFailed" and "LevelComplete".
    std::string tag;
    // A world position, since the root "Track" is neither moved nor turned.
    std::array<float, 3> at{0, 0, 0};
    // Width, height and depth before the turn. With yaw 0 the default is a gate 12 wide along x, 4
    // high and 1 deep along z.
    std::array<float, 3> size{12, 4, 1};
    // Measured like a spawn point's heading, so a volume with the level's number as its yaw stands
    // square across that level's driving direction.
    float yaw = 0;
};

// The defaults give the plain level. Every extra is off, so a test pays for a part, and has it act
// on the car, only when it asks.
struct LevelSceneOptions {
    // Also the number of spawn points and start cameras. It must be greater than the saved level a
    // test plays: level 45 needs all 46.
    int levels = 46;
    // The saved car number must be below this; with 2 it may be 0 or 1.
    int cars = 2;
    /// Children of each effect group's parent on every level object (0: the level has no such
    /// group, the parent is left empty).
    int track_fire = 0, end_fire = 0, end_fireworks = 0, intro_fire = 0;
    // Passed on to sound_root and used nowhere else in the scene.
    bool effects_start_themselves = false;
    // When empty, the scene has no "Track" root at all.
    std::vector<LevelVolume> volumes; ///< under the root "Track", in order
    /// A flat triangle-mesh road from x, z = -200 to 1200 at the ground's height, which the
    /// wheels' rays meet exactly (the ground box is too big for them).
    bool road = false;
    /// The set-piece objects of every level (inactive children "SetPieces/<field>" of each
    /// level object, two kinematic balls among them) and of the dispatcher (under the root
    /// "SetPieces", with "heli", "HeliCutScene" and "Fighter").
    bool set_pieces = false;
    /// A boost controller "Boost" with a full bar ("Boost/Bar0" and "Bar1"), its sounds and its
    /// warp effect.
    bool boost = false;
    /// The best times and the ghost: the recorder, the ghost car and the completion panel's
    /// best-time label, as the gameplay scene has them, and a body mesh on each car for the
    /// ghost to copy.
    bool records = false;
};

/// The level manager's set-piece fields, each a scene object.
inline const std::vector<std::string>& set_piece_fields() {
    // Each string serves as the field's name and as the name of the object it refers to. The
    // uneven spelling and capitals therefore have to match the level manager's fields letter for
    // letter. The list is built on the first call and shared after that.
    static const std::vector<std::string> fields = {
        "dualFoker1",        "dualFoker2",        "stealthlvl5",       "stealthsecondlvl5",
        "stealth",           "fighterPlane1",     "fighterPlane2",     "fokerPlane",
        "StealthLvl7",       "helilLvl7",         "fighterPlane1lvl8", "fighterPlane2lvl8",
        "heliLvl9",          "mesPlane1Lvl9",     "mesPlane1Lvl11",    "mesPlane2Lvl11",
        "fighterPlane1Lvl1", "fighterPlane2Lvl1", "stealthLvl1"};
    return fields;
}

namespace level_scene_parts {

using namespace sky::content;

/// A button whose click calls `op` of `component` on `target`.
inline ObjectBuilder button(const std::string& name, const Path& target,
                            const std::string& component, const std::string& op) {
    // The click event takes a list of calls, here with one entry. The target is a full path from
    // the scene's root and may be the button itself, as for the respawn and skip buttons.
    return ObjectBuilder(name).component("Button", {{"onClick", {binding(target, component, op)}}});
}
// For the many buttons whose click goes to the game manager; "Game" must stay the name of the
// object that carries it.
inline ObjectBuilder game_button(const std::string& name, const std::string& op) {
    return button(name, "Game", "GameManager", op);
}
// Labels start empty unless given a text, so a test that reads one sees what the game wrote and
// not a filler.
inline ObjectBuilder label(const std::string& name, const std::string& text = "") {
    return ObjectBuilder(name).component("Text", {{"text", text}});
}
/// An animator state of one second that holds the scale at 1.
inline Json state(const std::string& name) {
    // The two keys are time and value pairs, scale 1 at 0 s and scale 1 at 1 s. The state thus has
    // a real length to play through without changing how the object looks.
    return {{"name", name},
            {"length", 1},
            {"curves", {{{"property", "localScale"}, {"keys", {{0, 1}, {1, 1}}}}}}};
}
// The flag switches the Animator component and not the object. Callers that want the whole object
// hidden add inactive() themselves, as the victory panel does with both.
inline ObjectBuilder animated(const std::string& name, std::vector<std::string> states,
                              bool enabled = true) {
    // Starts as an array so that an empty list of states is written as [] and not as null.
    Json list = Json::array();
    for (const std::string& s : states)
        list.push_back(state(s));
    return ObjectBuilder(name).component("Animator", {{"states", list}}, enabled);
}
// Numbers are written without padding and start at 0 in this scene, so "Level" and 5 give
// "Level5".
inline std::string numbered(const std::string& name, int i) {
    return name + std::to_string(i);
}

} // namespace level_scene_parts

/// The rotation adjuster, mover, dolly cart and intro rig of each car start switched off.
inline nlohmann::json level_scene(const LevelSceneOptions& o = {}) {
    using namespace level_scene_parts;

    // Levels and their effect groups.
    ObjectBuilder levels("Levels");
    // Every level object starts switched off, so a level that is seen active was switched on by
    // the game.
    for (int i = 0; i < o.levels; ++i) {
        ObjectBuilder level = ObjectBuilder(numbered("Level", i)).inactive();
        const Path path = Path("Levels") / level.name();
        // An object from the start, because a level without groups or set pieces would otherwise
        // hand null to its component.
        Json fields = Json::object();
        // Children are gathered here and attached at the end of the turn, once the fields that
        // refer to them are complete.
        std::vector<ObjectBuilder> groups;
        // Makes one effect group and points the manager's field at its parent. With track_fire =
        // 3, level 5 gets "Levels/Level5/TrackFire" with the children TrackFire0 to TrackFire2,
        // and fireParticlesParent refers to the first path.
        auto group = [&](const char* field, const char* name, int count) {
            // Skips the field as well as the object, so the manager has no reference to a parent
            // that does not exist.
            if (count == 0) return;
            ObjectBuilder g(name);
            // The children are off but their parent is on, so switching on one child is enough to
            // show it while the level is active.
            for (int k = 0; k < count; ++k)
                g.child(ObjectBuilder(numbered(name, k)).inactive());
            groups.push_back(std::move(g));
            fields[field] = ref(path / name);
        };
        group("fireParticlesParent", "TrackFire", o.track_fire);
        group("endFireParticlesParent", "EndFire", o.end_fire);
        group("endFireWorksParent", "EndFireWorks", o.end_fireworks);
        group("level4StartFireParticlesParent", "IntroFire", o.intro_fire);
        if (o.set_pieces) {
            ObjectBuilder pieces("SetPieces");
            for (const std::string& f : set_piece_fields()) {
                // The same string names the object and, on the next line, the field, which keeps
                // the two in step.
                pieces.child(ObjectBuilder(f).inactive());
                fields[f] = ref(path / "SetPieces" / f);
            }
            std::vector<Path> balls;
            // Ball0 stands at x = -50 and Ball1 at x = -53. Being kinematic, they stay at height 2
            // instead of falling until something releases them.
            for (int k = 0; k < 2; ++k) {
                const std::string ball = numbered("Ball", k);
                pieces.child(ObjectBuilder(ball)
                                 .position(-50 - 3.0f * float(k), 2, 0)
                                 .component("SphereCollider")
                                 .component("Rigidbody", {{"mass", 5}, {"isKinematic", true}}));
                balls.push_back(path / "SetPieces" / ball);
            }
            // The manager's "balls" is a single field holding a list, unlike the set pieces above,
            // which have one field each.
            fields["balls"] = refs(balls);
            groups.push_back(std::move(pieces));
        }
        // The fields must be finished by now, since the component receives them here.
        levels.child(level.component("LevelManager", fields).children(groups));
    }

    ObjectBuilder spawns("SpawnPoints");
    std::vector<Path> start_paths;
    // Each level gets a place and a heading of its own, so a car set down at the wrong spawn point
    // is noticed: level 5 is at (100, 1, 0) turned 5 degrees, level 6 at (120, 1, 0) turned 6.
    for (int i = 0; i < o.levels; ++i) {
        spawns.child(ObjectBuilder(numbered("Spawn", i))
                         .position(20.0f * float(i), 1, 0)
                         .rotation(0, float(i), 0));
        // Names cameras that are built further down. Both loops use the same prefix and run to the
        // same count, so entry i of the list is the camera of level i.
        start_paths.push_back(Path("Cameras") / numbered("Start", i));
    }

    ObjectBuilder cars("Cars");
    std::vector<Path> car_paths;
    // One set of fields for the dispatchers of all cars, which therefore share the same banner,
    // lives display and coin burst.
    Json track_fields = {
        {"coinCollection", ref("CoinBurst")},
        {"pauseBtn", ref("UI/HUD/PauseBtn")},
        {"checkPointImage", ref("UI/HUD/CheckPoint")},
        {"livesText", ref("UI/HUD/Lives/Count")},
        {"HorizentalBarImageLives", ref("UI/HUD/Lives/Bar")},
        {"circularBarImageLives", ref("UI/HUD/Lives/Circle")},
    };
    // Added only together with the objects they name, which are created near the end under the
    // same option.
    if (o.set_pieces) {
        track_fields["spaceShipCylinderLevel25"] = ref("SetPieces/Beam");
        track_fields["spaceShipLevel25"] = ref("SetPieces/SpaceShip");
        track_fields["planeComponents"] = ref("SetPieces/PlaneComponents");
        track_fields["AIplane1"] = ref("SetPieces/AIplane1");
        track_fields["AIplane2"] = ref("SetPieces/AIplane2");
    }
    // Cars start switched off. The collider is 0.7 high with its centre at 0.35, so its underside
    // lies at the car's origin. Both forms of "Body" have the same switched-off animator; the
    // records option only adds a mesh the size of the collider.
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
                .component("TriggerDetector", track_fields)
                .child(o.records ? animated("Body", {"Rotation", "SideFlip", "FwdFlip"}, false)
                                       .component("MeshRenderer", {{"mesh", "car_body"},
                                                                   {"size", {1.8, 0.7, 4.2}},
                                                                   {"material", "CarPaint"}})
                                 : animated("Body", {"Rotation", "SideFlip", "FwdFlip"}, false))
                .child(ObjectBuilder("Child1"))
                .child(ObjectBuilder("Child2"))
                .child(animated("IntroRig", {"Ride"}, false).inactive())
                .child(ObjectBuilder("PickPoint")));
        // The order of this list is the car numbering, so it has to follow the order of the loop.
        car_paths.push_back(Path("Cars") / numbered("Car", i));
    }

    ObjectBuilder intro("Intro");
    // Only these six saved levels have an intro here. Their objects carry the saved number, while
    // the manager's field names count from one: level26Timeline refers to Timeline25.
    for (int level : {0, 1, 2, 3, 25, 26})
        intro.child(ObjectBuilder(numbered("Timeline", level)))
            .child(ObjectBuilder(numbered("Sound", level)));
    // Paths to the objects made in the loop above. A number outside its list would give a path to
    // nothing.
    auto timeline = [](int level) { return Path("Intro") / numbered("Timeline", level); };
    auto cut_sound = [](int level) { return Path("Intro") / numbered("Sound", level); };

    ObjectBuilder hud("HUD");
    // The respawn and skip buttons carry the component their own click calls, so their paths are
    // written in full although the HUD is placed under "UI" only later. In the skip button's
    // lists, entry 0 belongs to the intro of level 0 and entry 1 to that of level 1.
    hud.child(label("LevelNo"))
        .child(label("Timer", "00:00"))
        .child(label("Speed", "0"))
        .child(game_button("PauseBtn", "_PauseGameBtn"))
        .child(animated("CheckPoint", {"Show"}, false).inactive())
        .child(ObjectBuilder("Lives")
                   .child(ObjectBuilder("Count").component("Text", {{"text", "3"}}, false))
                   .child(animated("Bar", {"Fill"}, false).inactive())
                   .child(ObjectBuilder("Circle").inactive()))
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
    // The panels start inactive, so one that shows was put up by the game. The ad cover differs:
    // its object is on from the start and hidden by an alpha of 0. The countdown's animator is
    // enabled and begins at "3Anim". The completion panel gets its best-time label only with the
    // records option; otherwise an empty list adds no child.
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
                   .child(label("LevelCompletion"))
                   .children(o.records ? std::vector{content::records::best_time_label()}
                                       : std::vector<ObjectBuilder>{}))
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
    // The follow, level 25 and reward cameras start inactive, so a test can tell when the game
    // turns to them. The other virtual cameras start on.
    cameras.child(ObjectBuilder("Follow").inactive().component("FollowCamera"))
        .child(ObjectBuilder("VirtualCam1").component("VirtualCamera"))
        .child(ObjectBuilder("VirtualCam2").component("VirtualCamera"))
        .child(ObjectBuilder("VirtualCam1Level4").component("VirtualCamera"))
        .child(ObjectBuilder("VirtualCamsLevel25").inactive().component("VirtualCamera"))
        .child(ObjectBuilder("RewardCamera").inactive());
    // Plain objects without a camera component: the tests need only to see which of them is
    // active.
    for (int i = 0; i < o.levels; ++i)
        cameras.child(ObjectBuilder(numbered("Start", i)));

    // The keys must be spelled exactly as the game manager's fields are, odd spellings such as
    // "vechicles" and "dollyTackSpaceShip2Lvl27" included. Most values are references by path, and
    // the lists of cars and start cameras are indexed by car and level number. The three skybox
    // entries are plain material names and not objects.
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
    // The ground is a box 1 thick centred at -0.5, so its top lies at height 0 and the spawn
    // points are 1 above it. The large branches are moved in and are empty afterwards; anything
    // meant for them has to be added before this point.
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
        .object(sound_root(o.effects_start_themselves))
        .object(ObjectBuilder("CoinBurst").component("ParticleSystem", {{"playOnAwake", false}}));

    // The volumes are triggers, so a car drives through them and is reported instead of being
    // stopped.
    if (!o.volumes.empty()) {
        ObjectBuilder track("Track");
        for (const LevelVolume& v : o.volumes)
            track.child(ObjectBuilder(v.name)
                            .tag(v.tag)
                            .position(v.at[0], v.at[1], v.at[2])
                            .rotation(0, v.yaw, 0)
                            .component("BoxCollider", {{"size", v.size}, {"isTrigger", true}}));
        scene.object(std::move(track));
    }
    // Two triangles share the diagonal from corner 0 to corner 2. Both list their corners so that
    // the normal points up; the reverse order would turn the surface face down. The road reaches x
    // = 1200, well past the last default spawn point at x = 900.
    if (o.road)
        scene.object(ObjectBuilder("Road").component(
            "MeshCollider",
            {{"mesh",
              {{"vertices", {{-200, 0, -200}, {-200, 0, 1200}, {1200, 0, 1200}, {1200, 0, -200}}},
               {"triangles", {0, 1, 2, 0, 2, 3}}}}}));
    // These names answer the references added to each car's dispatcher above. The space ship
    // starts visible, while the beam, the plane components and the two AI planes wait switched
    // off.
    if (o.set_pieces)
        scene.object(ObjectBuilder("SetPieces")
                         .child(ObjectBuilder("Beam").inactive())
                         .child(ObjectBuilder("SpaceShip"))
                         .child(ObjectBuilder("PlaneComponents").inactive())
                         .child(ObjectBuilder("AIplane1").inactive())
                         .child(ObjectBuilder("AIplane2").inactive())
                         .child(animated("heli", {"Fly"}, false))
                         .child(animated("HeliCutScene", {"Fly"}, false))
                         .child(ObjectBuilder("Fighter")));
    // The controller refers to its own children by full path, so the branch is complete in itself.
    // Each of the two bar images starts at a fill of 1, and both sounds use the "Coin" clip.
    if (o.boost) {
        scene.object(
            ObjectBuilder("Boost")
                .component("BoostController",
                           {{"boostFillImage", refs({"Boost/Bar0", "Boost/Bar1"})},
                            {"speedWarpEffect", ref("Boost/Warp")},
                            {"initialBoostSFX", ref("Boost/Initial")},
                            {"blentBoostSFX", ref("Boost/Blend")}})
                .child(ObjectBuilder("Bar0").component("Image", {{"fillAmount", 1}}))
                .child(ObjectBuilder("Bar1").component("Image", {{"fillAmount", 1}}))
                .child(ObjectBuilder("Warp").inactive())
                .child(ObjectBuilder("Initial").component("AudioSource", {{"clip", "Coin"}}))
                .child(ObjectBuilder("Blend").component("AudioSource", {{"clip", "Coin"}})));
    }
    // Comes last, when the other objects are in the scene. The path must lead to the label that
    // the same option put on the completion panel.
    if (o.records) content::records::add_to_gameplay(scene, "UI/LevelCompletePanel/BestTime");
    // Returned as JSON and not as text, so a caller can look into the scene or change it before
    // dumping it.
    return scene.json();
}

} // namespace sky::test
