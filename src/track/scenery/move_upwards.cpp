/*
 * Aims at a point 5 units above wherever the object is now, so the goal rises with it and the
 * climb has no end height of its own.
 */
#include "track/scenery/move_upwards.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace sky::track {

void MoveUpwards::declare(TypeBuilder<MoveUpwards>& t) {
    t.field("PositionB", &MoveUpwards::PositionB).field("speed", &MoveUpwards::speed);
}

void MoveUpwards::fixed_update() {
    const float dt = static_cast<float>(engine().clock().delta);
    const Vec3 at = transform().position();
    transform().set_position(math::move_towards(at, at + Vec3(0, 5, 0), speed * dt));
}

} // namespace sky::track
