#pragma once
// Flies its object straight at a point at a steady speed: the level-25 fighter closing in on the
// car's spaceship pick-up point.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
class Transform;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class MoveTowards : public Component {
    SKY_COMPONENT(MoveTowards)
public:
    Ref<Transform> PositionB; ///< where it flies; replaced at start by the car's pick-up point
    float speed = 0;          ///< units per second

    /// Takes the pick-up point of the current player vehicle's dispatcher, whatever the scene
    /// set; with no dispatcher in the scene, PositionB stays as set.
    void start() override;
    /// Every frame: moves towards PositionB by at most speed × dt, never past it.
    void update() override;

    static void declare(TypeBuilder<MoveTowards>& t);
};

} // namespace sky::track
