#pragma once
// Lifts its object straight up at a steady speed: the car rising into the level-25 spaceship's
// beam. The set piece switches it on and off through its enabled flag.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
class Transform;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class MoveUpwards : public Component {
    SKY_COMPONENT(MoveUpwards)
public:
    Ref<Transform> PositionB; ///< kept for the scenes that set it; the climb does not use it
    float speed = 0;          ///< units per second

    /// Every physics step: climbs by speed × step time, at most 5 units a step.
    void fixed_update() override;

    static void declare(TypeBuilder<MoveUpwards>& t);
};

} // namespace sky::track
