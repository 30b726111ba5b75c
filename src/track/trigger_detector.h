#pragma once
// The track trigger dispatcher on the player vehicle. The level controller reads and writes its
// run state: the coins taken, the automatic respawns left, the checkpoint the car goes back to,
// and two motion flags that the intros set while the car is carried by a dolly or a helicopter.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

class TriggerDetector : public Component {
    SKY_COMPONENT(TriggerDetector)
public:
    /// The dispatcher of the current player vehicle; set when it is created.
    static Ref<TriggerDetector> instance;

    int coinsCollected = 0;           ///< coins taken in this run; never reset within a scene
    int lives = 3;                    ///< automatic respawns left
    Vec3 checkPoint{0, 0, 0};         ///< where the car is put back: the last checkpoint's position
    Quat vehicleRotation{0, 0, 0, 0}; ///< and its rotation; all zeros until the first checkpoint
    bool yandxVelocityZero = false;   ///< while the car rises, its sideways and upward motion stops
    bool drag = false;                ///< while the car rises, all its motion stops

    /// A checkpoint has been recorded in this run. Before the first one the record holds zeros,
    /// which is no rotation at all.
    bool checkpoint_recorded() const;

    void awake() override;
    void start() override;

    static void declare(TypeBuilder<TriggerDetector>& t);
};

} // namespace sky::track
