#pragma once
// Swings its object to and fro about where it started, on each local axis at its own rate:
// sliding and bobbing obstacles.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

class LeftRightMove : public Component {
    SKY_COMPONENT(LeftRightMove)
public:
    float delta = 1.5f; ///< how far it swings each way
    float Xspeed = 0;   ///< radians of the swing per second along x; 0 keeps the axis still
    float Yspeed = 0;
    float Zspeed = 0;
    Vec3 startPos{0, 0, 0}; ///< its local position at start

    void start() override;
    /// Every physics step: local position = startPos + delta × sin(t × speed) on each axis, with
    /// t the game time of the step.
    void fixed_update() override;

    static void declare(TypeBuilder<LeftRightMove>& t);
};

} // namespace sky::track
