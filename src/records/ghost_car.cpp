#include "records/ghost_car.h"

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/render/mesh_renderer.h"
#include "progress/progress.h"
#include "records/best_times.h"

namespace sky::records {

namespace {
MaterialRef default_look() {
    auto m = std::make_shared<Material>();
    m->shader = ShaderKind::transparent;
    m->color = Color(0.55f, 0.8f, 1.0f, 0.35f);
    m->cast_shadows = false;
    return m;
}
} // namespace

void GhostCar::start() {
    ghostsEnabled = ghosts_enabled();
    level::GameManager* game = level::GameManager::instance.get();
    const std::filesystem::path dir = data_folder();
    if (ghostsEnabled && game && !dir.empty()) {
        // The level is the saved one; the controller's own index may not be read in yet.
        const int level = progress::level_to_load();
        record_ = load_ghost(dir, level);
    }
    if (!record_) {
        game_object().set_active(false);
        return;
    }
    playing = true;
    ghostTime = record_->time;
    build_looks(record_->car);
    late_update(); // at its first pose from the first frame on
}

// The looks of the car that drove the run (the player's own when that car is not in the scene):
// every mesh of it, copied where it sits on the car, in the ghost's material.
void GhostCar::build_looks(int car) {
    level::GameManager& game = *level::GameManager::instance;
    GameObject* source = nullptr;
    if (car >= 0 && static_cast<size_t>(car) < game.vechicles.size())
        source = game.vechicles[static_cast<size_t>(car)].get();
    if (!source) source = game.selectedVehicle.get();
    if (!source) return;
    if (!material) material = default_look();

    const Transform& root = source->transform();
    const Quat to_car = glm::inverse(root.rotation());
    for (MeshRenderer* r : source->get_components_in_children<MeshRenderer>(true)) {
        const Transform& part = r->transform();
        GameObject& copy = engine().create_object(r->game_object().name(), &game_object());
        copy.transform().local_position = to_car * (part.position() - root.position());
        copy.transform().local_rotation = to_car * part.rotation();
        MeshRenderer& look = copy.add_component<MeshRenderer>();
        look.mesh = r->mesh;
        look.size = r->size;
        look.params = r->params;
        look.material = material;
        look.castShadows = false;
    }
}

// After the level controller's update: the timer holds this frame's value.
void GhostCar::late_update() {
    if (!record_) return;
    const level::GameManager* game = level::GameManager::instance.get();
    if (!game) return;
    if (game->timer > record_->time) {
        game_object().set_active(false); // its run is over
        return;
    }
    const GhostPose p = record_->pose_at(game->timer);
    transform().set_pose(p.position, p.rotation);
}

void GhostCar::declare(TypeBuilder<GhostCar>& t) {
    t.field("ghostsEnabled", &GhostCar::ghostsEnabled)
        .field("material", &GhostCar::material)
        .field("playing", &GhostCar::playing)
        .field("ghostTime", &GhostCar::ghostTime);
}

} // namespace sky::records
