#pragma once
// Keeps its object where the player's plane is (the escort and camera rigs of plane mode).

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
class Transform;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class MoveWithPlayerPlane : public Component {
    SKY_COMPONENT(MoveWithPlayerPlane)
public:
    Ref<Transform> playerPlanePosition; ///< the plane followed

    /// Every frame: puts its own object at playerPlanePosition's position.
    void update() override;

    static void declare(TypeBuilder<MoveWithPlayerPlane>& t);
};

} // namespace sky::track
