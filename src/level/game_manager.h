#pragma once
// The level controller: the one GameManager of the gameplay scene, which plays one level from
// the saved level and car to its completion or failure.
//
//   game_manager.cpp             fields and operations as scenes and the driver see them, and
//                                the helpers the other files share
//   game_manager_startup.cpp     early set-up and start: the level, its spawn point and car,
//                                the HUD number, the start event, gravity
//   game_manager_intro.cpp       the objective panel, each level's intro, the countdown, the
//                                dolly ride's end
//   game_manager_running.cpp     the frame update (timer, driving buttons, speed, the braking
//                                after the finish) and the pause panel
//   game_manager_completion.cpp  scoring, saving, the ending of level 25, the victory and
//                                completion panels, the reward, the next level
//   game_manager_failure.cpp     the failure panel and the revival by rewarded ad
//
// All of it runs on the main thread. Waits and delays are game time, so nothing of the level
// moves on while the objective or pause panel holds the time scale at 0.

#include "ads/receivers.h"
#include "platform/core/component.h"
#include "platform/core/hook.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/render/material.h"

#include <functional>
#include <string>
#include <vector>

namespace sky {
class CarController;
class DollyTrack;
class Text;
class Transform;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::level {

/// A completed run as the completion scored it.
struct LevelCompletion {
    int level = 0;    ///< the level index that was completed
    float time = 0;   ///< the level timer at the finish, in seconds
    int coins = 0;    ///< coins collected on the way
    float points = 0; ///< the level's points: time bonus plus coins
};

class GameManager : public Component, public ads::LevelRewards {
    SKY_COMPONENT(GameManager)
public:
    int speed = 0; ///< the player vehicle's speed as the HUD shows it
    /// The controller of the loaded gameplay scene; set at early set-up.
    static Ref<GameManager> instance;
    std::vector<Ref<GameObject>> vechicles; ///< every car of the game, in the garage's order
    int vehicleIndex = 0;                   ///< the saved car
    Ref<GameObject> selectedVehicle;        ///< the player vehicle: vechicles[vehicleIndex]
    Ref<GameObject> spawnPosParent;         ///< one child per level index, in index order
    std::vector<Ref<Transform>> spawnPos;   ///< built from spawnPosParent's children at start
    Ref<Text> levelNo;                      ///< HUD level number
    int spawnIndx = 0;                      ///< the active spawn point
    Ref<GameObject> levelsParent;           ///< one child per level index, in index order
    std::vector<Ref<GameObject>> levels;    ///< built from levelsParent's children at start
    int lvlsIdx = 0;             ///< the level index; one more once the level is completed
    bool levelCompleted = false; ///< the car is inside the finish area (the follow camera reads it)
    bool korvaMode = false;      ///< the Korva level is played
    Ref<GameObject> pausePanel, levelFailedPanel, levelCompletePanel, victoryPanel,
        nextBtnLevelCompletionPanel, objectivePanel;
    Ref<Text> timeBonus, levelCompletion, timerText;
    bool levelComplete = false; ///< the level has been completed; the timer stops
    float timer = 0;            ///< seconds driven in this level
    float timeBonusPoints = 0, levelCompletionPoints = 0;
    bool pause = false; ///< the objective or pause panel holds the game stopped
    Ref<Text> coinsCollected;
    std::vector<Ref<GameObject>> startingCamera; ///< one intro camera per level index
    Ref<GameObject> followCamera;
    Ref<GameObject> threeTwoOne; ///< the countdown, with an animator
    Ref<Text> speedText;
    Ref<GameObject> controlsButtons; ///< the on-screen driving buttons
    int lvlidxclone = 0;             ///< the level number shown: level index + 1
    MaterialRef Skybox_mat1, Skybox_mat2, Skybox_mat3;
    Ref<GameObject> adLoadingPanel, loadingPanel;
    Ref<GameObject> virtualCam1, virtualCam2, virtualCam1Level4, virtualCamsLevel25;
    Ref<DollyTrack> selectedVehicleDollyTrackLevel1;
    Ref<GameObject> cutSceneCar1Level3, cutSceneCar2Level3, dollyTackSpaceShip2Lvl27,
        spaceShip2SmokeEffectLvl27;
    bool atOnce = true; ///< the braking after the finish has not been applied yet
    Ref<GameObject> drivingCanvas;
    Ref<GameObject> level1Timeline, level2Timeline, level3Timeline, level4Timeline, level26Timeline,
        level27Timeline;
    bool once = false; ///< an interstitial has been requested in this level
    Ref<GameObject> level1CutSceneSound, level2CutSceneSound, level3CutSceneSound,
        level4CutSceneSound, level26CutSceneSound, level27CutSceneSound;
    Ref<GameObject> cameraLevelCompleteReward, particleSystemLevelCompleteReward;
    /// Called once per level when LevelComplete has scored and saved the run, before the
    /// victory display starts. Registrations end with their handles or with this controller.
    HookList<std::function<void(const LevelCompletion&)>> completed;

    // ---- start-up ----
    void awake() override;
    void start() override;
    /// Gravity and the Korva flag for the level.
    void CheckKorvaMode();

    // ---- intro ----
    /// Runs from start-up: the objective panel, then the level's own intro.
    Sequence CutScenes();
    void ShowObjectivePanel();
    /// The objective panel's play button: time runs and the intro plays.
    void PlayBtnObjectivePanel();
    /// The 3-2-1-GO countdown, started by the scene.
    Sequence StartingCamera();
    /// Ends the dolly ride of the car (called by the scene).
    void DollyTrackOff();
    void AutoVelocityOff();

    // ---- running ----
    void update() override;
    void DragEnd();
    void _PauseGameBtn();
    void ShowPausePanel();
    void _ResumeGameBtn();
    void _HomeGameBtn();
    void _RestartGameBtn();
    /// Sets the alpha of the ad cover's image (0 hides it, 1 shows it).
    void AdLoadingScreen(int alpha);

    // ---- completion ----
    /// Scores the run, saves the balance and the unlock, and shows the victory and completion
    /// panels. A second call in the same level does nothing.
    void LevelComplete();
    Sequence LevelEndingCutScene();
    Sequence LevelCompletePanelShow();
    /// At most one interstitial per level, from completion and failure together.
    void ShowInterstitial();
    void showbannersAdsLevelCompletion();
    void NextLevel();
    void RewardedAdLevelComplete();
    void EarnedReward() override;
    void UnhideLevelCompletePanel();
    Sequence MainMenuJump();

    // ---- failure ----
    void Failed();
    void showbannersAdsLevelFailed();
    void RewardedAdLevelFailRevive();
    void LevelFailRevive() override;
    void DelayRespwn();

    /// The ad service's word that a rewarded request of this level ended: an unpaid revival
    /// brings the failure panel back.
    void RewardedRequestEnded(const ads::RewardedEnd& end) override;

    // ---- shared with the respawn button and the skip button ----
    /// The player vehicle's controller; a missing one stops the caller.
    CarController& player_controller() const;
    /// Where a car goes back to: the last checkpoint, or the level's spawn point while no
    /// checkpoint has been reached.
    void return_pose(Vec3& position, Quat& rotation) const;
    /// Switches the player vehicle's rotation adjuster.
    void set_rotation_adjuster(bool on) const;

    static void declare(TypeBuilder<GameManager>& t);

private:
    void hand_over();
    void give_control();
    /// The intro timeline and sound of the levels with a cut scene, or nullptr.
    Ref<GameObject>* intro_timeline(int level);
    Ref<GameObject>* intro_sound(int level);
    void log_event(const std::string& name) const;
    bool revival_pending_ = false; ///< the revive button was pressed and no reward came yet
};

/// Registers the level's component types. Call at start-up, before any scene file is read.
void register_level_types();

} // namespace sky::level
