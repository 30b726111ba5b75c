/*
 * Hands the car over in one call: SkipCutScene gives control, turns the level's starting camera
 * off and ends with the follow camera and the rotation adjuster on. Levels 0 and 1 also have their
 * car placed at a spawn point, its ride component disabled and their timeline and sound objects
 * switched off. It works on the state of GameManager's instance, so that must be set before a
 * press.
 */
#include "level/skip_button_cut_scene.h"

#include "level/game_manager.h"
#include "level/scene_refs.h"
#include "platform/cinematic/dolly_cart.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/car_controller.h"
#include "track/move_with.h"
#include "track/trigger_detector.h"

namespace sky::level {

Ref<SkipButtonCutScene> SkipButtonCutScene::instance;

namespace {
constexpr int helicopter_ride = 1;
constexpr int dolly_ride = 0;
constexpr int spaceship_level = 25;
} // namespace

void SkipButtonCutScene::declare(TypeBuilder<SkipButtonCutScene>& t) {
    t.field("spawnPoints", &SkipButtonCutScene::spawnPoints)
        .field("timelineObjectsforCutScenes", &SkipButtonCutScene::timelineObjectsforCutScenes)
        .field("cutScenesSound", &SkipButtonCutScene::cutScenesSound)
        .op("SkipCutScene", &SkipButtonCutScene::SkipCutScene);
}

void SkipButtonCutScene::awake() {
    instance = this;
}

void SkipButtonCutScene::SkipCutScene() {
    GameManager& game = *GameManager::instance;
    // Level 25 leaves before the shared steps, so canControl, its starting camera and the rotation
    // adjuster keep their state.
    if (game.lvlsIdx == spaceship_level) {
        // Control comes with the intro's own last step.
        game.followCamera->set_active(true);
        return;
    }
    game.player_controller().canControl = true;
    at(game.startingCamera, game.lvlsIdx, "startingCamera").set_active(false);
    GameObject& car = *game.selectedVehicle;
    if (game.lvlsIdx == helicopter_ride) {
        component<track::MoveWith>(car).set_enabled(false);
        const Transform& spot = at(spawnPoints, helicopter_ride, "spawnPoints");
        car.transform().set_pose(spot.position(), spot.rotation());
        at(timelineObjectsforCutScenes, helicopter_ride, "timelineObjectsforCutScenes")
            .set_active(false);
        at(cutScenesSound, helicopter_ride, "cutScenesSound").set_active(false);
        track::TriggerDetector::instance->drag = false;
    }
    if (game.lvlsIdx == dolly_ride) {
        const Transform& spot = at(spawnPoints, dolly_ride, "spawnPoints");
        car.transform().set_pose(spot.position(), spot.rotation());
        component<DollyCart>(car).set_enabled(false);
        at(timelineObjectsforCutScenes, dolly_ride, "timelineObjectsforCutScenes")
            .set_active(false);
        at(cutScenesSound, dolly_ride, "cutScenesSound").set_active(false);
    }
    // Other levels get here too: with lvlsIdx 7 both blocks above are passed over, the car keeps
    // its pose, and the three lists need no entry 7.
    game.followCamera->set_active(true);
    game.set_rotation_adjuster(true);
}

} // namespace sky::level
