#pragma once
// Turns its object to an angle given by the physics clock alone: every object with the same
// settings stands at the same angle at the same moment (windmills in a row turn in step).

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

class AutoRotate : public Component {
    SKY_COMPONENT(AutoRotate)
public:
    Vec3 BaseRotation{0, 0, 0};  ///< Euler angles at fixed time 0, in degrees
    Vec3 RotationSpeed{0, 0, 0}; ///< degrees per second about each axis

    /// Every frame: world rotation = Euler(BaseRotation + RotationSpeed × fixed time).
    void update() override;

    static void declare(TypeBuilder<AutoRotate>& t);
};

} // namespace sky::track
