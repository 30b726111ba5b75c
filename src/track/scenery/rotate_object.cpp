/*
 * Turns an object by a growing or shrinking step per frame, once the delay counted from awake() is
 * over.
 */
#include "track/scenery/rotate_object.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace sky::track {

void RotateObject::declare(TypeBuilder<RotateObject>& t) {
    t.field("RotateOffset", &RotateObject::RotateOffset)
        .field("RotateMulti", &RotateObject::RotateMulti)
        .field("m_delay", &RotateObject::m_delay)
        .field("m_Time", &RotateObject::m_Time);
}

void RotateObject::awake() {
    m_Time = static_cast<float>(engine().clock().game_time);
}

void RotateObject::update() {
    const float t = static_cast<float>(engine().clock().game_time);
    if (t < m_Time + m_delay) return;
    const float dt = static_cast<float>(engine().clock().delta);
    // Closes the fraction dt of the remaining gap: from 0 towards 10 at a dt of 0.1 the step
    // becomes 1, then 1.9. The clamp stops a frame longer than a second from overshooting the
    // goal.
    RotateMulti += (RotateOffset - RotateMulti) * math::clamp01(dt);
    transform().set_rotation(transform().rotation() * math::euler(RotateMulti));
}

} // namespace sky::track
