#include "platform/vehicle/follow_camera.h"

#include "platform/cinematic/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/reflect.h"
#include "platform/render/camera.h"
#include "platform/vehicle/car_controller.h"

#include <cmath>

namespace sky {

HookList<FollowCamera::Hooks>& FollowCamera::hooks() {
    static HookList<Hooks> list;
    return list;
}

void FollowCamera::declare(TypeBuilder<FollowCamera>& t) {
    t.field("target", &FollowCamera::target)
        .field("mainCamera", &FollowCamera::mainCamera)
        .field("distance", &FollowCamera::distance)
        .field("height", &FollowCamera::height)
        .field("horizontalOffset", &FollowCamera::horizontalOffset)
        .field("offset", &FollowCamera::offset)
        .field("fieldOfView", &FollowCamera::fieldOfView)
        .field("rotationDamping", &FollowCamera::rotationDamping);
}

void FollowCamera::set_target(CarController* car) {
    target = car;
    placed_ = false; // a new car: no easing in from the old one's heading
}

Transform* FollowCamera::camera() const {
    if (Transform* t = mainCamera.get()) return t;
    if (Transform* t = found_camera_.get()) return t;
    // A walk of the scene: only when there is no camera yet, or the last one was destroyed.
    GameObject* o = engine().find_with_tag("MainCamera");
    found_camera_ = o ? &o->transform() : nullptr;
    return found_camera_.get();
}

void FollowCamera::start() {
    placed_ = false;
}

void FollowCamera::late_update() {
    // Each adjustment is a handler of its own: one that fails leaves the camera placed.
    hooks().each([this](const Hooks& h) {
        if (h.before_place) guarded(this, "before_place", [&] { h.before_place(*this); });
    });
    place(engine().clock().delta);
    hooks().each([this](const Hooks& h) {
        if (h.after_place) guarded(this, "after_place", [&] { h.after_place(*this); });
    });
}

void FollowCamera::place(double dt) {
    CarController* car = target.get();
    if (!car) return;
    const Transform& t = car->transform();
    // The heading is the car's forward laid flat; a car standing on its nose keeps the last one.
    Vec3 f = t.forward();
    f.y = 0;
    if (glm::length(f) > 0.1f) {
        const float heading = glm::degrees(std::atan2(f.x, f.z));
        if (!placed_)
            yaw_ = heading;
        else
            yaw_ = math::lerp_angle(yaw_, heading,
                                    float(1 - std::exp(-std::max(rotationDamping, 0.0f) * dt)));
    }
    placed_ = true;
    const Quat q = math::angle_axis(yaw_, math::up);
    const Vec3 car_at = t.position();
    const Vec3 eye = car_at + q * Vec3(horizontalOffset, height, -distance);
    const Vec3 look = car_at + q * offset;
    const Quat r = math::look_rotation(look - eye, math::up);
    transform().set_pose(eye, r);
    // A live virtual camera has the main camera (a cut-scene, an intro shot): this one keeps
    // following on its own object and takes the main camera back when the shot ends.
    if (cinematic::live_shot()) return;
    Transform* cam = camera();
    if (!cam) return;
    if (cam != &transform()) cam->set_pose(eye, r);
    if (auto* lens = cam->game_object().get_component<Camera>()) lens->fieldOfView = fieldOfView;
}

} // namespace sky
