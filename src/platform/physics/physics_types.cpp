/*
 * Asks reflection for the type of each physics component, the abstract Collider included, so that
 * each gets registered.
 */
#include "platform/physics/physics_types.h"

#include "platform/core/reflect.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace sky {
void register_physics_types() {
    type_of<Rigidbody>();
    type_of<Collider>();
    type_of<BoxCollider>();
    type_of<SphereCollider>();
    type_of<ConvexCollider>();
    type_of<MeshCollider>();
}
} // namespace sky
