#pragma once
// Spins its object about its own axes at a steady rate: blades, wheels, fans, signs.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

class SimpleRotator : public Component {
    SKY_COMPONENT(SimpleRotator)
public:
    float rotationSpeed = 10; ///< scales `direction`
    Vec3 direction{0, 0, 0};  ///< degrees per second about each own axis at speed 1

    /// Every frame: turns by direction × dt × rotationSpeed about its own axes.
    void update() override;

    static void declare(TypeBuilder<SimpleRotator>& t);
};

} // namespace sky::track
