#pragma once
// The menu camera's orbit around the garage's car: while `isGarage` is set, dragging on the
// world (not on the menu's panels) turns the camera around its target, at the distance it was
// placed at, within a band of heights, always looking at the target. While the flag is clear
// the camera stays where it is, and a drag under way stops. A scene may also tie the orbit to
// the garage panel being shown, so that drags on the other screens leave the camera alone.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::frontend {

class GarageCamera : public Component {
    SKY_COMPONENT(GarageCamera)
public:
    /// The orbit of the loaded menu scene, set at start; the garage switches its flag.
    static Ref<GarageCamera> instance;

    bool isGarage = true;         ///< dragging orbits the camera
    Ref<Transform> target;        ///< the point orbited: where the shown car stands
    float degreesPerPixel = 0.3f; ///< turn per window pixel dragged
    float minPitch = 3;           ///< lowest camera height, degrees above the target's level
    float maxPitch = 40;          ///< highest
    /// When set, the orbit also waits for this object (the garage panel) to be shown.
    Ref<GameObject> onlyWhileShown;

    void start() override;
    void update() override;

    /// Degrees around the target's vertical (0: the camera on the target's +z side) and above
    /// its level, as the orbit holds them now.
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

    static void declare(TypeBuilder<GarageCamera>& t);

private:
    void measure();
    void place();

    bool measured_ = false;
    bool was_held_ = false;
    bool dragging_ = false; ///< the pointer went down off the panels while the orbit was on
    Vec2 last_px_{0, 0};
    float yaw_ = 0, pitch_ = 0, distance_ = 0;
};

} // namespace sky::frontend
