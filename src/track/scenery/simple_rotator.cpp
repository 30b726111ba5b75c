/*
 * Adds a turn in proportion to the frame's time: direction (0, 9, 0) at speed 10 makes 90 degrees
 * per second, or 9 degrees in a frame of 0.1 seconds.
 */
#include "track/scenery/simple_rotator.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace sky::track {

void SimpleRotator::declare(TypeBuilder<SimpleRotator>& t) {
    t.field("rotationSpeed", &SimpleRotator::rotationSpeed)
        .field("direction", &SimpleRotator::direction);
}

void SimpleRotator::update() {
    const float dt = static_cast<float>(engine().clock().delta);
    transform().rotate(direction * dt * rotationSpeed);
}

} // namespace sky::track
