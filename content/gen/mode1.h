#pragma once
// "Mode1", the gameplay scene: every level, spawn point and car at once, the level controller and
// the track's controllers, the cameras, the HUD and its panels, the driving canvas, the sounds
// and the set pieces the intros and the track name. Only the level being played stays in the
// scene (the level controller removes the others when the scene starts).
//
// Roots, in scene order (later canvases draw on top):
//
//   Environment, Sun                the sky (the level controller swaps the skybox) and light
//   Main Camera                     the camera the follow and virtual cameras drive
//   Game                            GameManager
//   Levels/Level<i>                 46 inactive level objects, each with its LevelManager
//   SpawnPoints/Spawn<i>            46 inactive spawn points; each holds its level's intro
//                                   camera ("StartCamera"), the countdown's cue ("Countdown"),
//                                   the land below in the mode's colours and the level's own
//                                   props (see spawn_set_pieces)
//   Effects/Level<i>/...            each level's fire and firework groups
//   Cars/Car<i>                     the garage's cars, in garage order, inactive
//   Cameras/...                     the follow camera and the intros' virtual cameras
//   SetPieces/..., Intro/...        the objects the intros and the track's volumes name
//   DrivingCanvas                   the on-screen driving buttons and the boost ring
//   UI                              the HUD and every panel
//   Sound, Boost, CoinBurst         the sound manager, the boost controller, the coin burst

#include "builder/scene_builder.h"
#include "gen/levels/levels.h"

#include <array>
#include <string>
#include <vector>

namespace sky::content::mode1 {

/// The levels whose intro has a cut scene of its own, with its timeline and sound.
inline constexpr int cut_scene_levels[] = {0, 1, 2, 3, 25, 26};
/// Seconds of game time from the objective panel's play button to the car's hand-over.
float hand_over_time(int level);

/// A car's path in the scene: "Cars/Car<i>".
Path car_path(int index);
/// A level's spawn point: "SpawnPoints/Spawn<i>".
Path spawn_path(int level);
/// A level's intro camera, the entry `startingCamera[level]` of the level controller.
Path start_camera_path(int level);
/// The intro timeline and sound of a cut-scene level ("Intro/Timeline<i>", "Intro/Sound<i>").
Path timeline_path(int level);
Path cut_sound_path(int level);

/// Where the level controller, the track's dispatcher and the boost find the HUD's parts.
namespace hud {
inline const Path root = "UI/HUD";
inline const Path level_no = "UI/HUD/Level/Value";
inline const Path timer = "UI/HUD/Timer/Value";
inline const Path speed = "UI/HUD/Speed/Value";
inline const Path boost_fill = "UI/HUD/BoostBar/Fill";
inline const Path pause_btn = "UI/HUD/PauseBtn";
inline const Path respawn_btn = "UI/HUD/RespawnBtn";
inline const Path skip_btn = "UI/HUD/SkipBtn";
inline const Path checkpoint = "UI/HUD/CheckPoint";
inline const Path lives_text = "UI/HUD/Lives/Count";
inline const Path lives_bar = "UI/HUD/Lives/Bar";
inline const Path lives_circle = "UI/HUD/Lives/Circle";
inline const Path countdown = "UI/ThreeTwoOne";
inline const Path objective = "UI/ObjectivePanel";
inline const Path pause = "UI/PausePanel";
inline const Path failed = "UI/LevelFailedPanel";
inline const Path complete = "UI/LevelCompletePanel";
inline const Path victory = "UI/VictoryPanel";
inline const Path ad_loading = "UI/AdLoadingPanel";
inline const Path loading = "UI/LoadingPanel";
inline const Path sound_slider = "UI/PausePanel/Card/Sound/Slider";
inline const Path music_slider = "UI/PausePanel/Card/Music/Slider";
inline const Path driving = "DrivingCanvas";
inline const Path controls = "DrivingCanvas/Controls";
inline const Path boost_ring = "DrivingCanvas/Controls/BoostRing";
inline const Path speed_warp = "DrivingCanvas/SpeedWarp";
} // namespace hud

/// A point `ahead` metres along level `level`'s start heading from its spawn point, `right`
/// metres to the right and `up` metres above it, in scene axes.
Json near_spawn(int level, float right, float up, float ahead);
/// The middle of level `level`'s "End" area, in scene axes.
std::array<float, 3> finish_of(int level);
/// The level's start heading, degrees about +Y.
float spawn_yaw(int level);

/// Level `level`'s intro camera, a child of its spawn point ("StartCamera"), at `layout`'s start
/// camera pose.
ObjectBuilder start_camera(int level, const levels::LevelLayout& layout);
/// The countdown's cue on level `level`'s spawn point ("Countdown").
ObjectBuilder countdown_cue(int level);
/// "Cameras": the follow camera and the virtual cameras of the intros, the ending and the reward.
ObjectBuilder cameras_root();
/// Car `index` of the garage at car_path(index), with the track's components and children.
ObjectBuilder player_car(int index);

/// Adds the whole gameplay scene to `scene`.
void add_mode1(SceneBuilder& scene);

// The scene's parts, each in its own file.

/// "UI": the HUD (level number, timer, speed, pause, respawn and skip buttons, boost bar,
/// checkpoint banner, lives display, countdown) and the objective, pause, failure, completion,
/// victory, ad-loading and loading panels.
ObjectBuilder ui_canvas();
/// "DrivingCanvas": "Gas", "Brake", "NoS", "Left", "Right" under "DrivingCanvas/Controls", the
/// boost ring and the speed-warp streaks.
ObjectBuilder driving_canvas();
/// "Sound": the sound manager, its effect sources, four music tracks and the two sliders (which
/// sit in the pause panel; see ui_canvas), and the boost sounds.
ObjectBuilder sound_root();
/// The props of level `level` that hang under its spawn point.
std::vector<ObjectBuilder> spawn_set_pieces(int level);
/// A flame of the fire groups, inactive until lit.
ObjectBuilder flame(const std::string& name, float size);
/// "Effects": each level's fire and firework groups.
void add_effects(SceneBuilder& scene);
/// "SetPieces" and "Intro": the plane placeholders, the intro timelines and sounds.
void add_set_pieces(SceneBuilder& scene);
/// The LevelManager fields for the effect groups `add_set_pieces` builds for `level`.
Json effect_group_fields(int level);

} // namespace sky::content::mode1
