#pragma once
// Pushes a prop's own physics body forward a little every frame: the cars and carts that roll
// along beside the track.

#include "platform/core/component.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

class carmovingscript : public Component {
    SKY_COMPONENT(carmovingscript)
public:
    /// Every frame: adds forward × dt × 2 to its own body's velocity. The world forward vector
    /// goes to the body's relative push unconverted, as the props were tuned with it.
    void update() override;

    static void declare(TypeBuilder<carmovingscript>& t);
};

} // namespace sky::track
