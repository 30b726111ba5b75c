/*
 * Adds to the body's velocity in proportion to the frame's time, so the gain per second does not
 * depend on the frame rate: at a dt of 0.02 one push adds 0.04.
 */
#include "track/scenery/car_moving_script.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"

namespace sky::track {

void carmovingscript::declare(TypeBuilder<carmovingscript>&) {
}

void carmovingscript::update() {
    const float dt = static_cast<float>(engine().clock().delta);
    Ref<Rigidbody> body = game_object().get_component<Rigidbody>();
    body->add_relative_force(transform().forward() * dt * 2.0f, ForceMode::velocity_change);
}

} // namespace sky::track
