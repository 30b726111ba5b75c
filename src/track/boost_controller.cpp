#include "track/boost_controller.h"

#include "level/game_manager.h"
#include "platform/core/reflect.h"

namespace sky::track {

Ref<BoostController> BoostController::bc;

void BoostController::declare(TypeBuilder<BoostController>& t) {
    t.field("boostEffectOnOff", &BoostController::boostEffectOnOff)
        .field("boostFillImage", &BoostController::boostFillImage)
        .field("speedWarpEffect", &BoostController::speedWarpEffect)
        .field("initialBoostSFX", &BoostController::initialBoostSFX)
        .field("blentBoostSFX", &BoostController::blentBoostSFX)
        .field("mobileButtons", &BoostController::mobileButtons)
        .field("currentCar", &BoostController::currentCar);
}

void BoostController::start() {
    bc = this;
    // The player's car, once the level has placed it.
    if (level::GameManager* gm = level::GameManager::instance.get())
        if (GameObject* car = gm->selectedVehicle.get())
            currentCar = car->get_component<CarController>();
}

void BoostParticleEffect::declare(TypeBuilder<BoostParticleEffect>& t) {
    t.field("particles", &BoostParticleEffect::particles);
}

} // namespace sky::track
