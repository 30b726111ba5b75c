/*
 * Publishes the level controller to scenes and the driver under fixed names, and gives the level
 * code its shared lookups: the car's controller, the pose to return to, the rotation adjuster and
 * event logging. The lookups store nothing themselves; they work from selectedVehicle, spawnPos
 * and spawnIndx, so start-up must have filled these before a car is moved or switched. A car going
 * back takes the track's checkpoint first and falls back on the spawn point.
 */
#include "level/game_manager.h"

#include "level/level_manager.h"
#include "level/respawn.h"
#include "level/scene_refs.h"
#include "level/skip_button_cut_scene.h"
#include "platform/cinematic/dolly_track.h"
#include "platform/core/reflect.h"
#include "platform/device/device.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "track/rotation_adjuster.h"
#include "track/trigger_detector.h"

namespace sky::level {

Ref<GameManager> GameManager::instance;

// The quoted strings, not the C++ member names, are what a scene or the driver asks for. A member
// can be renamed freely if its string stays, while changing a string such as "vechicles" or
// "dollyTackSpaceShip2Lvl27" cuts off whatever still uses the old spelling. Plain methods and
// those returning a Sequence are declared alike. revival_pending_ is left out, so it cannot be set
// by name.
void GameManager::declare(TypeBuilder<GameManager>& t) {
    using G = GameManager;
    t.field("speed", &G::speed)
        .field("vechicles", &G::vechicles)
        .field("vehicleIndex", &G::vehicleIndex)
        .field("selectedVehicle", &G::selectedVehicle)
        .field("spawnPosParent", &G::spawnPosParent)
        .field("spawnPos", &G::spawnPos)
        .field("levelNo", &G::levelNo)
        .field("spawnIndx", &G::spawnIndx)
        .field("levelsParent", &G::levelsParent)
        .field("levels", &G::levels)
        .field("lvlsIdx", &G::lvlsIdx)
        .field("levelCompleted", &G::levelCompleted)
        .field("korvaMode", &G::korvaMode)
        .field("pausePanel", &G::pausePanel)
        .field("levelFailedPanel", &G::levelFailedPanel)
        .field("levelCompletePanel", &G::levelCompletePanel)
        .field("victoryPanel", &G::victoryPanel)
        .field("nextBtnLevelCompletionPanel", &G::nextBtnLevelCompletionPanel)
        .field("objectivePanel", &G::objectivePanel)
        .field("timeBonus", &G::timeBonus)
        .field("levelCompletion", &G::levelCompletion)
        .field("timerText", &G::timerText)
        .field("levelComplete", &G::levelComplete)
        .field("timer", &G::timer)
        .field("timeBonusPoints", &G::timeBonusPoints)
        .field("levelCompletionPoints", &G::levelCompletionPoints)
        .field("pause", &G::pause)
        .field("coinsCollected", &G::coinsCollected)
        .field("startingCamera", &G::startingCamera)
        .field("followCamera", &G::followCamera)
        .field("threeTwoOne", &G::threeTwoOne)
        .field("speedText", &G::speedText)
        .field("controlsButtons", &G::controlsButtons)
        .field("lvlidxclone", &G::lvlidxclone)
        .field("Skybox_mat1", &G::Skybox_mat1)
        .field("Skybox_mat2", &G::Skybox_mat2)
        .field("Skybox_mat3", &G::Skybox_mat3)
        .field("adLoadingPanel", &G::adLoadingPanel)
        .field("loadingPanel", &G::loadingPanel)
        .field("virtualCam1", &G::virtualCam1)
        .field("virtualCam2", &G::virtualCam2)
        .field("virtualCam1Level4", &G::virtualCam1Level4)
        .field("virtualCamsLevel25", &G::virtualCamsLevel25)
        .field("selectedVehicleDollyTrackLevel1", &G::selectedVehicleDollyTrackLevel1)
        .field("cutSceneCar1Level3", &G::cutSceneCar1Level3)
        .field("cutSceneCar2Level3", &G::cutSceneCar2Level3)
        .field("dollyTackSpaceShip2Lvl27", &G::dollyTackSpaceShip2Lvl27)
        .field("spaceShip2SmokeEffectLvl27", &G::spaceShip2SmokeEffectLvl27)
        .field("atOnce", &G::atOnce)
        .field("drivingCanvas", &G::drivingCanvas)
        .field("level1Timeline", &G::level1Timeline)
        .field("level2Timeline", &G::level2Timeline)
        .field("level3Timeline", &G::level3Timeline)
        .field("level4Timeline", &G::level4Timeline)
        .field("level26Timeline", &G::level26Timeline)
        .field("level27Timeline", &G::level27Timeline)
        .field("once", &G::once)
        .field("level1CutSceneSound", &G::level1CutSceneSound)
        .field("level2CutSceneSound", &G::level2CutSceneSound)
        .field("level3CutSceneSound", &G::level3CutSceneSound)
        .field("level4CutSceneSound", &G::level4CutSceneSound)
        .field("level26CutSceneSound", &G::level26CutSceneSound)
        .field("level27CutSceneSound", &G::level27CutSceneSound)
        .field("cameraLevelCompleteReward", &G::cameraLevelCompleteReward)
        .field("particleSystemLevelCompleteReward", &G::particleSystemLevelCompleteReward)
        // start-up
        .op("CheckKorvaMode", &G::CheckKorvaMode)
        // intro
        .op("CutScenes", &G::CutScenes)
        .op("ShowObjectivePanel", &G::ShowObjectivePanel)
        .op("PlayBtnObjectivePanel", &G::PlayBtnObjectivePanel)
        .op("StartingCamera", &G::StartingCamera)
        .op("DollyTrackOff", &G::DollyTrackOff)
        .op("AutoVelocityOff", &G::AutoVelocityOff)
        // running
        .op("DragEnd", &G::DragEnd)
        .op("_PauseGameBtn", &G::_PauseGameBtn)
        .op("ShowPausePanel", &G::ShowPausePanel)
        .op("_ResumeGameBtn", &G::_ResumeGameBtn)
        .op("_HomeGameBtn", &G::_HomeGameBtn)
        .op("_RestartGameBtn", &G::_RestartGameBtn)
        .op("AdLoadingScreen", &G::AdLoadingScreen)
        // completion
        .op("LevelComplete", &G::LevelComplete)
        .op("LevelEndingCutScene", &G::LevelEndingCutScene)
        .op("LevelCompletePanelShow", &G::LevelCompletePanelShow)
        .op("ShowInterstitial", &G::ShowInterstitial)
        .op("showbannersAdsLevelCompletion", &G::showbannersAdsLevelCompletion)
        .op("NextLevel", &G::NextLevel)
        .op("RewardedAdLevelComplete", &G::RewardedAdLevelComplete)
        .op("EarnedReward", &G::EarnedReward)
        .op("UnhideLevelCompletePanel", &G::UnhideLevelCompletePanel)
        .op("MainMenuJump", &G::MainMenuJump)
        // failure
        .op("Failed", &G::Failed)
        .op("showbannersAdsLevelFailed", &G::showbannersAdsLevelFailed)
        .op("RewardedAdLevelFailRevive", &G::RewardedAdLevelFailRevive)
        .op("LevelFailRevive", &G::LevelFailRevive)
        .op("DelayRespwn", &G::DelayRespwn);
}

// The type_of calls are made for their effect and their results are dropped. A new component type
// of the level needs its own line here to be registered along with these four.
void register_level_types() {
    type_of<GameManager>();
    type_of<LevelManager>();
    type_of<Respawn>();
    type_of<SkipButtonCutScene>();
}

// The limit itself does not count as big: 1000 MB gives false, 1001 MB gives true. This band is
// separate from the splash's texture bands, so a device with 1100 MB is big here and still gets
// the splash's smallest textures.
bool big_device() {
    return device::current().system_memory_mb() > 1000;
}

// The controller is looked up on each call instead of being kept, so the result follows
// selectedVehicle if that changes. selectedVehicle must already be set.
CarController& GameManager::player_controller() const {
    return component<CarController>(*selectedVehicle);
}

// Both outputs are written on either path, so the caller need not preset them. Only the pose is
// reported; placing the car and dealing with its speed stay with the caller. The scene's
// TriggerDetector must exist even when no checkpoint has been reached, because it is asked first.
void GameManager::return_pose(Vec3& position, Quat& rotation) const {
    const track::TriggerDetector& track = *track::TriggerDetector::instance;
    if (const std::optional<track::CheckpointPose> checkpoint = track.checkpoint()) {
        position = checkpoint->position;
        rotation = checkpoint->rotation;
        return;
    }
    // Before the first checkpoint the car starts the level again.
    const Transform& spawn = at(spawnPos, spawnIndx, "spawnPos");
    // With no checkpoint and spawnIndx 4, the pose is that of the fifth spawn point, read from its
    // transform at the time of the call. spawnPos is built at start, so this path cannot serve an
    // earlier call.
    position = spawn.position();
    rotation = spawn.rotation();
}

// Only the component's enabled state changes; it stays on the car, so a later call can switch it
// back. The method is const because it alters the car and not the controller.
void GameManager::set_rotation_adjuster(bool on) const {
    component<track::RotationAdjuster>(*selectedVehicle).set_enabled(on);
}

// Without an ad service the event is dropped silently, so play never depends on analytics being
// there.
void GameManager::log_event(const std::string& name) const {
    if (ads::AdsManager* ads = ad_service()) ads->LogEvent(name);
}

} // namespace sky::level
