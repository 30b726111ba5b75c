#pragma once
// A dolly cart: carries its object along a dolly track. While enabled it moves its path position
// by `speed` units a second (game time) and puts the object there, turned along the path; at the
// end of an open path it stays. Setting the position moves it there at once.

#include "platform/cinematic/dolly_track.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {

template <typename T> class TypeBuilder;

enum class CartUpdate { update, fixedUpdate };

class DollyCart : public Component {
    SKY_COMPONENT(DollyCart)
public:
    Ref<DollyTrack> path;
    float speed = 0;    ///< position units per second
    float position = 0; ///< the path position, in `positionUnits`
    PathUnits positionUnits = PathUnits::distance;
    bool alignToPath = true;                      ///< turn the object along the path
    CartUpdate updateMethod = CartUpdate::update; ///< move in frames or in physics steps

    /// Sets the path position and puts the object there now (when it has a path).
    void set_position(float p);
    void SetPosition(float p) { set_position(p); }
    /// Moves on by `dt` seconds at `speed` and puts the object there.
    void advance(float dt);

    void update() override;
    void fixed_update() override;

    static void declare(TypeBuilder<DollyCart>& t);

private:
    void place();
};

} // namespace sky
