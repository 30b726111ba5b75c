#pragma once
// The computer-driven rival car of some levels. It runs its path of waypoints without physics:
// every frame it turns towards the current waypoint and moves towards it, the slower the more
// the waypoint lies off its heading, and on reaching it goes on to the next, looping over the
// path. It takes no notice of the player.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <vector>

namespace sky {
class Transform;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class DummyMotion : public Component {
    SKY_COMPONENT(DummyMotion)
public:
    int index_ = 0;  ///< the current waypoint; the scene may start the car elsewhere on its path
    float speed = 1; ///< turning and moving rate; the scene sets the working value (large)
    float tolerance = 0.25f;              ///< distance at which a waypoint counts as reached
    std::vector<Ref<Transform>> wayPoint; ///< the path, in driving order
    Ref<Transform> target;                ///< the current waypoint, set at start
    float speedCache = 0;                 ///< the working speed, to which speed eases back

    /// Keeps the working speed and aims at wayPoint[index_]. A path without waypoints, or a
    /// start index off the path, is reported and the car stands still.
    void start() override;
    /// Every frame: turns by at most speed × dt × a degrees and moves by at most
    /// speed × dt × a × dt towards the target (a = SlowOnTurn of it, taken first); within
    /// tolerance of it, goes on to the next waypoint (after the last, the first), otherwise
    /// eases speed back towards speedCache by the weight dt × dt.
    void update() override;

    /// The cosine of the angle between the car's heading and the direction to `p`: 1 straight
    /// ahead, 0 at right angles, negative behind (and 0 when `p` is where the car is). Both
    /// limits of a step are scaled by it, so behind the car they turn negative and the car
    /// turns and moves away.
    float SlowOnTurn(const Vec3& p) const;
    /// One turn and move towards the target with the move limit speed × dt × a (the frame time
    /// taken once), without going on to the next waypoint or easing the speed.
    void aiCarRespawn();

    static void declare(TypeBuilder<DummyMotion>& t);

private:
    /// Turns and moves towards the target; `move_limit` is the move's limit before the turn
    /// factor is applied.
    void turn_and_move(float dt, float move_limit);
};

} // namespace sky::track
