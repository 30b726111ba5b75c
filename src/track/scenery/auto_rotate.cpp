/*
 * Works out the whole rotation afresh from the physics clock instead of adding to the last one, so
 * rounding errors do not build up from frame to frame.
 */
#include "track/scenery/auto_rotate.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace sky::track {

void AutoRotate::declare(TypeBuilder<AutoRotate>& t) {
    t.field("BaseRotation", &AutoRotate::BaseRotation)
        .field("RotationSpeed", &AutoRotate::RotationSpeed);
}

void AutoRotate::update() {
    const float fixed = static_cast<float>(engine().clock().fixed_time);
    transform().set_rotation(math::euler(BaseRotation + RotationSpeed * fixed));
}

} // namespace sky::track
