#pragma once
// Turns its object as the player vehicle is turned (arrows and rigs that face where the car
// faces).

#include "platform/core/component.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

class LookRotation : public Component {
    SKY_COMPONENT(LookRotation)
public:
    /// Every frame: copies the world rotation of the level's selected vehicle.
    void update() override;

    static void declare(TypeBuilder<LookRotation>& t);
};

} // namespace sky::track
