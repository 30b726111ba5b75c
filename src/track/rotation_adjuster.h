#pragma once
// The rotation adjuster on the player vehicle: levels a car that tumbles in the air. The intros
// and the ending of a level switch it on and off through its enabled flag.

#include "platform/core/component.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

class RotationAdjuster : public Component {
    SKY_COMPONENT(RotationAdjuster)
public:
    int layerMask = -1;     ///< the layers that count as ground below the car (bit n: layer n)
    float raycastRange = 0; ///< length of the probe down from the car, in metres
    float lerpSpeed = 0;    ///< levelling rate: the weight per step is the step time times this

    static void declare(TypeBuilder<RotationAdjuster>& t);
};

} // namespace sky::track
