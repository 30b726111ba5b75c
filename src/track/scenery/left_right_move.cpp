#include "track/scenery/left_right_move.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

#include <cmath>

namespace sky::track {

void LeftRightMove::declare(TypeBuilder<LeftRightMove>& t) {
    t.field("delta", &LeftRightMove::delta)
        .field("Xspeed", &LeftRightMove::Xspeed)
        .field("Yspeed", &LeftRightMove::Yspeed)
        .field("Zspeed", &LeftRightMove::Zspeed)
        .field("startPos", &LeftRightMove::startPos);
}

void LeftRightMove::start() {
    startPos = transform().local_position;
}

void LeftRightMove::fixed_update() {
    // The step's own time, so the swing is as smooth as the steps whatever the frame rate.
    const float t = static_cast<float>(engine().clock().fixed_time);
    transform().local_position =
        startPos + delta * Vec3(std::sin(t * Xspeed), std::sin(t * Yspeed), std::sin(t * Zspeed));
}

} // namespace sky::track
