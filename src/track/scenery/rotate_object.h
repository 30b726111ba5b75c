#pragma once
// A spinner that waits, then spins up: after `m_delay` seconds from its creation it turns every
// frame by the Euler angles `RotateMulti`, which ease from their starting value towards
// `RotateOffset`. The turn is an amount per frame, not per second.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

class RotateObject : public Component {
    SKY_COMPONENT(RotateObject)
public:
    Vec3 RotateOffset{0, 0, 0}; ///< the turn per frame it eases towards, in degrees
    Vec3 RotateMulti{0, 0, 0};  ///< the turn per frame now, in degrees
    float m_delay = 0;          ///< seconds of game time from creation before it turns
    float m_Time = 0;           ///< game time at creation

    void awake() override;
    /// Every frame once the delay is over: eases RotateMulti by dt (clamped to 0..1), then
    /// turns by it about its own axes.
    void update() override;

    static void declare(TypeBuilder<RotateObject>& t);
};

} // namespace sky::track
