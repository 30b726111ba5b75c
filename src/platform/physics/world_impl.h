#pragma once
// Inside the physics world: Bullet's objects, and the bookkeeping of bodies, static colliders,
// step listeners and trigger overlaps. Only the physics components include this.

#include "platform/physics/physics_world.h"
#include "platform/physics/pose_watch.h"

#include <array>
#include <btBulletDynamicsCommon.h>
#include <utility>
#include <vector>

namespace sky {

namespace physics_detail {

// Collision groups. Bullet's own groups use bits 0..5.
inline constexpr int group_dynamic = 1 << 6;
inline constexpr int group_kinematic = 1 << 7;
inline constexpr int group_static = 1 << 8;
inline constexpr int group_trigger = 1 << 9;
// Who meets whom: kinematic bodies and static colliders never meet each other; volumes meet
// bodies only.
inline constexpr int mask_dynamic = group_dynamic | group_kinematic | group_static | group_trigger;
inline constexpr int mask_kinematic = group_dynamic | group_trigger;
inline constexpr int mask_static = group_dynamic;
inline constexpr int mask_trigger = group_dynamic | group_kinematic;

inline btVector3 to_bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 to_vec(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion to_bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat to_quat(const btQuaternion& q) {
    return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}
inline btTransform to_bt(const Vec3& p, const Quat& r) {
    return btTransform(to_bt(r), to_bt(p));
}

inline uint64_t key(Handle h) {
    return (uint64_t(h.index) << 32) | h.generation;
}
inline Handle unkey(uint64_t k) {
    return Handle{uint32_t(k >> 32), uint32_t(k & 0xffffffffu)};
}

/// Marks a Bullet object with its scene object's handle (the user pointer) and the component
/// that owns it (the two user indices), so that hits and overlaps find both again.
void mark(btCollisionObject& o, const GameObject& obj, const Object& owner);
/// The scene object of a Bullet object, or nullptr once it is gone.
GameObject* object_of(const btCollisionObject* o);
Rigidbody* body_of(const btCollisionObject* o);
/// The collider of a Bullet object; `part` is the child of a compound body (-1 if none).
Collider* collider_of(const btCollisionObject* o, int part);
/// True for the Bullet object of a trigger volume.
inline bool is_volume(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

/// Bullet damping that gives the per-step loss v *= 1 - k * dt of a drag value k.
double damping_for_drag(double k, double dt);

/// Bullet's pools of contact manifolds and collision algorithms. Its own default is 4,096 of each,
/// written through in full when the world is made (4 MB resident in every process); a level has
/// tens of touching pairs. Past a full pool Bullet takes from the heap, with the same results.
inline btDefaultCollisionConstructionInfo collision_pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

/// A mark of the broadphase's state: it changes whenever a proxy joins, leaves or moves, or the
/// broadphase collides its trees.
std::array<uint64_t, 3> broadphase_stamp(const btDbvtBroadphase& b);
/// The broadphase's leaves whose boxes meet the box from `lo` to `hi`, in the order its ray test
/// visits them (the dynamic tree, then the fixed one; depth first, second child first).
void gather_leaves(const btDbvtBroadphase& b, const btVector3& lo, const btVector3& hi,
                   std::vector<const btDbvtNode*>& out);
/// Bullet's world ray test (btCollisionWorld::rayTest on a btDbvtBroadphase) over `leaves` alone:
/// the same tests of each leaf's box, the same hand-over to `cb`, in the same order.
void ray_test_leaves(const std::vector<const btDbvtNode*>& leaves, const btVector3& from,
                     const btVector3& to, btCollisionWorld::RayResultCallback& cb);

} // namespace physics_detail

struct PhysicsWorld::Impl {
    Impl();

    btDefaultCollisionConfiguration config{physics_detail::collision_pools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<Rigidbody*> bodies; ///< in joining order
    std::vector<Collider*> statics; ///< static colliders and volumes, in joining order
    std::vector<StepListener*> listeners;
    bool listeners_removed = false;

    using Pair = std::pair<uint64_t, uint64_t>; ///< (volume collider, other collider) handles
    std::vector<Pair> inside;                   ///< overlaps after the last step, sorted, unique
    std::vector<Pair> overlaps;                 ///< this step's, while they are gathered
    double step = 0.02;                         ///< the last step's length
    PoseRound pose_round;                       ///< the static colliders' looks, one a step

    void add_body(Rigidbody& b);
    void remove_body(Rigidbody& b);
    void add_static(Collider& c);
    void remove_static(Collider& c);
    /// Ends the overlaps of a collider that leaves the world, without exit events.
    void forget(const Collider& c);
    void wake_all();
    /// Compares this step's exact overlaps with the last step's and delivers exits and entries.
    void update_triggers();
};

} // namespace sky
