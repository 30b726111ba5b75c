#pragma once
// Keeps its object where another one is: the car rides under the helicopter during an intro
// while this is enabled.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
class Transform;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class MoveWith : public Component {
    SKY_COMPONENT(MoveWith)
public:
    Ref<Transform> heliPosition; ///< the object followed

    /// Every frame: puts its own object at heliPosition's position.
    void update() override;

    static void declare(TypeBuilder<MoveWith>& t);
};

} // namespace sky::track
