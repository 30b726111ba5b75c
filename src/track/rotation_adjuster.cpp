#include "track/rotation_adjuster.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"

namespace sky::track {

void RotationAdjuster::declare(TypeBuilder<RotationAdjuster>& t) {
    t.field("layerMask", &RotationAdjuster::layerMask)
        .field("raycastRange", &RotationAdjuster::raycastRange)
        .field("lerpSpeed", &RotationAdjuster::lerpSpeed);
}

void RotationAdjuster::fixed_update() {
    const PhysicsWorld* world = PhysicsWorld::current();
    const CarController* car = game_object().get_component<CarController>();
    if (!world || !car) return; // nothing to probe with, or no wheels to ask

    // A wheel on the ground leaves the car alone whatever the probe finds: asked first, as it
    // costs nothing.
    for (bool grounded : car->wheelGrounded)
        if (grounded) return;
    Transform& t = transform();
    // The probe follows the car's own down axis: a car rolled far over probes sideways.
    const Rigidbody* own = game_object().get_component<Rigidbody>();
    if (world->raycast(t.position(), -t.up(), raycastRange, LayerMask(layerMask),
                       QueryTriggers::ignore, own))
        return;

    const float weight = float(engine().clock().delta) * lerpSpeed;
    const Vec3 e = t.euler_angles();
    t.set_euler_angles(
        Vec3(math::lerp_angle(e.x, 0, weight), e.y, math::lerp_angle(e.z, 0, weight)));
}

} // namespace sky::track
