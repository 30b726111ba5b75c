#pragma once
// The track trigger dispatcher on the player vehicle. The level controller reads and writes its
// run state: the coins taken, the automatic respawns left, the checkpoint the car goes back to,
// and two motion flags that the intros set while the car is carried by a dolly or a helicopter.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <optional>
#include <vector>

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

/// A pose the car can be put back at.
struct CheckpointPose {
    Vec3 position;
    Quat rotation;
};

class TriggerDetector : public Component {
    SKY_COMPONENT(TriggerDetector)
public:
    /// The dispatcher of the current player vehicle; set when it is created.
    static Ref<TriggerDetector> instance;

    int coinsCollected = 0; ///< coins taken in this run; never reset within a scene
    int lives = 3;          ///< automatic respawns left
    /// Where the car is put back: the last checkpoint's position and rotation. Empty until the
    /// first checkpoint of the run.
    std::optional<Vec3> checkPoint;
    std::optional<Quat> vehicleRotation;
    bool yandxVelocityZero = false; ///< while the car rises, its sideways and upward motion stops
    bool drag = false;              ///< while the car rises, all its motion stops
    std::vector<Ref<GameObject>> trailRenderer; ///< the boost trails; 0 and 1 show while boosting

    /// Records a checkpoint volume the car entered: its world pose is the pose the car is given
    /// when it is put back (the car's own pose is not used).
    void record_checkpoint(const Transform& volume);
    /// The pose of the last checkpoint of this run, or none before the first one.
    std::optional<CheckpointPose> checkpoint() const;

    void awake() override;
    void start() override;

    static void declare(TypeBuilder<TriggerDetector>& t);
};

} // namespace sky::track
