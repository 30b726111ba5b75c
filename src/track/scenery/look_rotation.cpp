/*
 * Looks the selected vehicle up again every frame, so a changed selection is followed from the
 * next update on.
 */
#include "track/scenery/look_rotation.h"

#include "level/game_manager.h"
#include "platform/core/reflect.h"

namespace sky::track {

void LookRotation::declare(TypeBuilder<LookRotation>&) {
}

void LookRotation::update() {
    transform().set_rotation(level::GameManager::instance->selectedVehicle->transform().rotation());
}

} // namespace sky::track
