#pragma once
// Slides its object along one of its own axes at a steady speed and snaps it back to where it
// started once it is `distanceToTravel` away, over and over: pistons, sliding blocks, conveyor
// crates.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace sky::track {

/// The axis a LinearMovemnt slides along, in the object's own frame. Scene files write a name
/// ("forward") or the number (4). A number outside 0..5 is kept and moves nothing.
enum class MovementDirections : int { up = 0, down, left, right, forward, backward };

/// The unit vector of `d` in the object's own frame; zero for a value outside the six.
Vec3 direction_vector(MovementDirections d);

class LinearMovemnt : public Component {
    SKY_COMPONENT(LinearMovemnt)
public:
    MovementDirections movementDirections = MovementDirections::up;
    Vec3 startingPos{0, 0, 0};  ///< its world position at start; where it snaps back to
    float movementSpeed = 0;    ///< units per second
    float distanceToTravel = 0; ///< how far it slides before it snaps back

    void start() override;
    /// Every frame: slides by dt × movementSpeed while nearer than distanceToTravel to
    /// startingPos, else jumps back there.
    void update() override;

    static void declare(TypeBuilder<LinearMovemnt>& t);
};

} // namespace sky::track

namespace sky {
template <> struct FieldCodec<track::MovementDirections> {
    static constexpr const char* kind =
        "a direction (\"up\", \"down\", \"left\", \"right\", \"forward\", \"backward\" or 0 to 5)";
    static Status check(const Json& v, const CheckContext& ctx);
    static void assign(track::MovementDirections& f, const Json& v, const BindContext& ctx);
    static Json dump(const track::MovementDirections& d);
};
} // namespace sky
