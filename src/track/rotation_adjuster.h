#pragma once
// The rotation adjuster on the player vehicle: levels a car that tumbles in the air. Every
// physics step, while nothing of `layerMask` lies within `raycastRange` below the car (along its
// own down axis) and no wheel touches anything, it eases the car's pitch and roll towards zero
// by the short way and leaves its heading alone. The intros and the ending of a level and some
// track volumes switch it on and off through its enabled flag.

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

    void fixed_update() override;

    static void declare(TypeBuilder<RotationAdjuster>& t);
};

} // namespace sky::track
