#pragma once
// The follow camera: after every frame's updates it places the main camera behind its target
// car, `distance` back and `height` up along the car's heading, `horizontalOffset` to the right,
// looking at the car shifted by `offset` (in the car's heading axes). The heading follows the
// car's smoothly; the rest follows at once.
//
// The game adjusts the settings through hooks that run every frame: one before the camera is
// placed and one after. A registration lasts as long as its handle (see hook.h). The field of view
// goes to the Camera on the main camera object.
//
// While a virtual camera is live (cinematic::live_shot()) the main camera is left to it; the
// follow camera keeps placing its own object, so the hand-back is a cut to the usual view.

#include "platform/core/component.h"
#include "platform/core/hook.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/vehicle/car_controller.h"

#include <functional>

namespace sky {

template <typename T> class TypeBuilder;

class FollowCamera final : public Component {
    SKY_COMPONENT(FollowCamera)
public:
    Ref<CarController> target;  ///< the car followed
    Ref<Transform> mainCamera;  ///< the camera placed; empty: the object tagged "MainCamera"
    float distance = 6;         ///< metres behind the car
    float height = 1.5f;        ///< metres above it
    float horizontalOffset = 0; ///< metres to the right
    Vec3 offset{0, 0, 0};       ///< shift of the point looked at, in the car's heading axes
    float fieldOfView = 60;     ///< degrees, vertical
    float rotationDamping = 3;  ///< how fast the heading follows the car's, per second

    /// The game's per-frame adjustments. Each may be empty.
    struct Hooks {
        std::function<void(FollowCamera&)> before_place{};
        std::function<void(FollowCamera&)> after_place{};
    };
    /// The adjustments of every follow camera, in registration order: `hooks().add({...})`,
    /// keeping the handle.
    static HookList<Hooks>& hooks();

    void set_target(CarController* car);
    CarController* target_car() const { return target.get(); }
    /// The transform this camera places, or nullptr when the scene has none.
    Transform* camera() const;

    void start() override;
    void late_update() override;
    static void declare(TypeBuilder<FollowCamera>& t);

private:
    void place(double dt);
    float yaw_ = 0;
    bool placed_ = false;
    mutable Ref<Transform> found_camera_; ///< the tagged camera, looked up once
};

} // namespace sky
