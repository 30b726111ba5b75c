// Level start-up: the saved level and car are set up in the gameplay scene, which holds every
// level, spawn point and car at once.

#include "analytics/events.h"
#include "level/game_manager.h"
#include "level/scene_refs.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_settings.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/follow_camera.h"
#include "progress/catalogue.h"
#include "progress/progress.h"

#include <algorithm>

namespace sky::level {

namespace {
constexpr int korva_level_index = 45;
/// The level objects start-up may remove: all but the Korva level, which is left as the scene
/// has it unless it is the one played.
constexpr int last_removable_level = 44;
} // namespace

void GameManager::awake() {
    instance = this;
    ads::level_rewards().set(this);
    vehicleIndex = progress::selected_vehicle(static_cast<int>(vechicles.size()));
    selectedVehicle = &at(vechicles, vehicleIndex, "vechicles");
}

void GameManager::start() {
    // The sky: by the level's range; level 24 keeps the scene's own.
    const int saved_level = progress::level_to_load();
    if (auto sky = progress::skybox_for(saved_level)) {
        switch (*sky) {
        case progress::Skybox::Mat1:
            render_settings().skybox = Skybox_mat1;
            break;
        case progress::Skybox::Mat2:
            render_settings().skybox = Skybox_mat2;
            break;
        case progress::Skybox::Mat3:
            render_settings().skybox = Skybox_mat3;
            break;
        }
    }

    spawnPos.clear();
    for (size_t i = 0; i < spawnPosParent->child_count(); ++i) {
        GameObject& point = *spawnPosParent->child(i);
        spawnPos.emplace_back(&point.transform());
        point.set_active(false);
    }
    levels.clear();
    for (size_t i = 0; i < levelsParent->child_count(); ++i)
        levels.emplace_back(levelsParent->child(i));

    lvlsIdx = saved_level;
    spawnIndx = lvlsIdx;

    const int removable = std::min(last_removable_level, static_cast<int>(levels.size()) - 1);
    for (int i = 0; i <= removable; ++i)
        if (i != lvlsIdx) engine().destroy(at(levels, i, "levels"));

    at(levels, lvlsIdx, "levels").set_active(true);
    at(spawnPos, spawnIndx, "spawnPos").game_object().set_active(true);

    if (auto name = analytics::events::level_started(lvlsIdx, saved_level)) log_event(*name);

    vehicleIndex = progress::selected_vehicle(static_cast<int>(vechicles.size()));
    selectedVehicle = &at(vechicles, vehicleIndex, "vechicles");
    const Transform& spawn = at(spawnPos, spawnIndx, "spawnPos");
    selectedVehicle->transform().set_pose(spawn.position(), spawn.rotation());
    selectedVehicle->set_active(true);

    // The objective panel comes up at once, with game time stopped.
    start_sequence(std::string_view("CutScenes"));

    CarController& car = player_controller();
    car.canControl = false; // the intro gives control
    component<FollowCamera>(*followCamera).set_target(&car);

    lvlidxclone = lvlsIdx + 1;
    levelNo->text = std::to_string(lvlidxclone);

    CheckKorvaMode();
}

void GameManager::CheckKorvaMode() {
    korvaMode = lvlsIdx == korva_level_index;
    // Gravity outlives the scene: every level sets its own.
    if (PhysicsWorld* world = PhysicsWorld::current())
        world->set_gravity(Vec3(0, korvaMode ? -5.81f : -9.81f, 0));
}

} // namespace sky::level
