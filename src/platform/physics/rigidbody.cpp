/*
 * Keeps a Bullet body in agreement with an object's fields, transform and colliders. Joining a
 * world places the body at rest, builds its shape from the colliders and then adds it to Bullet;
 * leaving reverses this and lets the colliders find a new place. Belonging to a world (world_) is
 * separate from being held by Bullet (in_bullet_), because a change of shape or kind takes the
 * body out of Bullet for a moment. Field values are compared with their applied_ copies, so direct
 * writes are picked up as well as setter calls. Poses go in before the step and come out after it,
 * and watch_ tells script moves from the body's own writes.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"
#include "platform/physics/world_impl.h"

#include <cmath>

namespace sky {

using namespace physics_detail;

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::declare(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity);
}

// ---- lifecycle ----

void Rigidbody::on_enable() {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) {
        log::warn("{}: there is no physics world; the body stays where it is", describe());
        return;
    }
    join(*w);
}

void Rigidbody::on_disable() {
    leave_world();
}

void Rigidbody::on_destroy() {
    // Leaving comes first because it still needs the body and the empty shape. The body then goes
    // before the shapes, as it holds a bare pointer to one of them.
    leave_world();
    body_.reset();
    compound_.reset();
    empty_.reset();
}

namespace {
// Scene data and run-time writes may hold values a body cannot take: say so once and use a
// sensible one.
void mend(float& v, bool ok, float fallback, const Rigidbody& b, const char* name,
          const char* rule) {
    if (ok) return;
    log::error("{}: {} must be {}, got {}; using {}", b.describe(), name, rule, v, fallback);
    v = fallback;
}
} // namespace

void Rigidbody::join(PhysicsWorld& w) {
    if (world_) return;
    mend(mass, std::isfinite(mass) && mass > 0, 1, *this, "mass", "above 0");
    mend(drag, std::isfinite(drag) && drag >= 0, 0, *this, "drag", "0 or more");
    mend(angularDrag, std::isfinite(angularDrag) && angularDrag >= 0, 0.05f, *this, "angularDrag",
         "0 or more");
    world_ = &w;
    if (!body_) {
        // Stands in whenever there are no colliders, so the Bullet body has a valid shape to point
        // to at all times.
        empty_ = std::make_unique<btEmptyShape>();
        // The zero inertia is provisional: rebuild_shape below ends in apply_mass, which computes
        // it from the real shape.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, empty_.get(),
                                                      btVector3(0, 0, 0));
        body_ = std::make_unique<btRigidBody>(info);
        mark(*body_, game_object(), *this);
    }
    // A body that joins starts at rest where its object is.
    const Vec3 p = transform().position();
    const Quat r = transform().rotation();
    const btTransform t = to_bt(p, glm::normalize(r));
    body_->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between this pose and the world
    // pose. Equal poses mean that joining far from the last place gives no push.
    body_->setInterpolationWorldTransform(t);
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body_->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
    // Forgetting and then looking once records the present pose, so the first sync does not take
    // the act of joining for a script's move.
    watch_.forget();
    (void)watch_.moved(game_object());
    awake_at_sync_ = true;
    // Set directly, not through apply_kinematic, as the body is not in Bullet yet. apply_mass and
    // add_to_world read this copy, so it must be right before the shape is built.
    applied_kinematic_ = isKinematic;
    int flags = body_->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body_->setCollisionFlags(flags);
    w.impl().add_body(*this);
    // The colliders at and below the object make its shape: one rebuild for all of them.
    batching_ = true;
    for (Collider* c : game_object().get_components_in_children<Collider>())
        c->refresh();
    batching_ = false;
    rebuild_shape();
    apply_gravity_flag();
    apply_damping(w.impl().step);
}

void Rigidbody::leave_world() {
    if (!world_) return;
    // The list is moved out because it is walked twice: once to cut the ties to this body, and
    // again, after the body has left, to place the colliders anew. Colliders destroyed meanwhile
    // yield null and are skipped.
    std::vector<Ref<Collider>> former = std::move(parts_);
    parts_.clear();
    for (auto& c : former)
        if (Collider* p = c.get()) {
            world_->impl().forget(*p);
            p->body_ = nullptr;
        }
    remove_from_world();
    // The body must let go of the old shape before the compound is freed.
    body_->setCollisionShape(empty_.get());
    compound_.reset();
    world_->impl().remove_body(*this);
    // Cleared before the colliders refresh: with no world, rebuild_shape returns at once, so none
    // of them can pull this body back in.
    world_ = nullptr;
    // A body switched off leaves its colliders behind as static ones; on an object that went
    // inactive they leave with it.
    for (auto& c : former)
        if (Collider* p = c.get()) p->refresh();
}

// Unlike leave_world, this detaches the colliders from the world too and never refreshes them, so
// nothing tries to join a world that is being torn down.
void Rigidbody::detach() {
    if (!world_) return;
    remove_from_world();
    body_->setCollisionShape(empty_.get());
    compound_.reset();
    for (auto& c : parts_)
        if (Collider* p = c.get()) p->detach_world();
    parts_.clear();
    world_->impl().remove_body(*this);
    world_ = nullptr;
}

bool Rigidbody::in_world() const {
    return world_ != nullptr && body_ != nullptr;
}

btRigidBody* Rigidbody::bullet_body() const {
    // The body object outlives its stay in Bullet so that it can join again, hence the check of
    // in_bullet_ and not of the pointer.
    return in_bullet_ ? body_.get() : nullptr;
}

// ---- shape ----

void Rigidbody::rebuild_shape() {
    if (batching_ || !body_ || !world_) return;
    // The search covers the whole subtree, where a collider may belong to another body, so only
    // those tied to this one and having a shape are taken.
    parts_.clear();
    for (Collider* c : game_object().get_components_in_children<Collider>())
        if (c->body_.get() == this && c->shape_) parts_.emplace_back(c);

    // Keeps the previous compound alive until the function returns, because the body still points
    // to it until the new shape is set.
    std::unique_ptr<btCompoundShape> old = std::move(compound_);
    btCollisionShape* shape = empty_.get();
    // A single uncentred-offset-free collider on the body's own object needs no compound: its
    // shape already sits at the body's origin. Any other case needs a child offset.
    if (parts_.size() == 1 && &parts_[0]->game_object() == &game_object() &&
        parts_[0]->center == Vec3(0)) {
        shape = parts_[0]->shape_.get();
    } else if (!parts_.empty()) {
        compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(parts_.size()));
        const Vec3 bp = transform().position();
        const Quat inv = glm::inverse(glm::normalize(transform().rotation()));
        for (auto& c : parts_) {
            Vec3 cp;
            Quat cr;
            c->shape_pose(cp, cr);
            // Child poses are relative to the body. With the body at (10,0,0) turned 90° about y
            // and a collider at (10,0,2), the difference (0,0,2) turned back by 90° gives the
            // offset (-2,0,0).
            compound_->addChildShape(to_bt(inv * (cp - bp), glm::normalize(inv * cr)),
                                     c->shape_.get());
        }
        shape = compound_.get();
    }
    // Bullet only takes a new shape for a body that is out of the world.
    remove_from_world();
    body_->setCollisionShape(shape);
    // Must follow the shape change, since the inertia is computed from the shape the body has now.
    apply_mass();
    add_to_world();
}

void Rigidbody::add_to_world() {
    if (in_bullet_ || !world_ || !body_) return;
    auto& w = world_->impl().world;
    // Bullet takes the collision group and mask when a body is added, so changing kind means
    // removing and adding it again.
    if (applied_kinematic_)
        w.addRigidBody(body_.get(), group_kinematic, mask_kinematic);
    else
        w.addRigidBody(body_.get(), group_dynamic, mask_dynamic);
    in_bullet_ = true;
    // Bullet files a massless body as static and lets it sleep; a kinematic body must stay
    // awake for Bullet to turn its moves into velocities that push what it meets.
    if (applied_kinematic_ || keep_awake_)
        body_->forceActivationState(DISABLE_DEACTIVATION);
    else
        body_->forceActivationState(ACTIVE_TAG);
    apply_gravity_flag();
}

void Rigidbody::remove_from_world() {
    if (!in_bullet_) return;
    world_->impl().world.removeRigidBody(body_.get());
    in_bullet_ = false;
}

// ---- fields ----

void Rigidbody::apply_fields(double dt) {
    // A bad mass falls back to the last one applied: after 1200, a write of -5 gives 1200 again.
    // Mending comes before the comparisons below because NaN differs from everything and would be
    // applied again at every step.
    mend(mass, std::isfinite(mass) && mass > 0, applied_mass_ > 0 ? applied_mass_ : 1, *this,
         "mass", "above 0");
    mend(drag, std::isfinite(drag) && drag >= 0, 0, *this, "drag", "0 or more");
    mend(angularDrag, std::isfinite(angularDrag) && angularDrag >= 0, 0.05f, *this, "angularDrag",
         "0 or more");
    if (isKinematic != applied_kinematic_) {
        // Must run while the old kind still holds. Otherwise a script move made just before
        // turning kinematic would reach Bullet after the switch and become a velocity that pushes
        // things.
        sync_from_transform();
        apply_kinematic(isKinematic);
    }
    if (mass != applied_mass_) apply_mass();
    // Bullet scales velocity by pow(1 - damping, dt), while drag is a share lost per second, so a
    // converted value fits one step length only and a new dt requires another conversion.
    if (drag != applied_drag_ || angularDrag != applied_angular_drag_ || dt != damping_dt_)
        apply_damping(dt);
    if (useGravity != applied_gravity_) apply_gravity_flag();
}

void Rigidbody::apply_mass() {
    applied_mass_ = mass;
    if (!body_) return;
    if (applied_kinematic_) {
        // Zero stands for infinite mass in Bullet, so contacts cannot move the body. The mass
        // field keeps its kilograms for when the body turns dynamic.
        body_->setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* s = body_->getCollisionShape();
        // The empty shape has no inertia to offer. A ball of radius 0.5 has 0.4 * m * 0.25 = 0.1 *
        // m, so 20 kg gives 2 kg·m² about every axis.
        if (s == empty_.get())
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass); // a ball of 1 m
        else
            s->calculateLocalInertia(mass, inertia);
        body_->setMassProps(mass, inertia);
    }
    // setMassProps changes the inertia in body axes only; this brings the world-axes inverse,
    // which torques use, up to date.
    body_->updateInertiaTensor();
}

void Rigidbody::apply_damping(double dt) {
    damping_dt_ = dt;
    applied_drag_ = drag;
    applied_angular_drag_ = angularDrag;
    if (body_)
        body_->setDamping(btScalar(damping_for_drag(drag, dt)),
                          btScalar(damping_for_drag(angularDrag, dt)));
}

void Rigidbody::apply_gravity_flag() {
    applied_gravity_ = useGravity;
    if (!body_) return;
    int f = body_->getFlags();
    if (useGravity) {
        body_->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
        // A Bullet body carries its own gravity, so clearing the flag alone would leave it with
        // the zero set when gravity was switched off.
        if (world_) body_->setGravity(world_->impl().world.getGravity());
    } else {
        body_->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0, 0, 0));
    }
    // A sleeping body would otherwise hang where it is after its gravity changes.
    if (in_bullet_ && !applied_kinematic_) body_->activate(true);
}

void Rigidbody::apply_kinematic(bool on) {
    const bool was_in = in_bullet_;
    remove_from_world();
    applied_kinematic_ = on;
    int flags = body_->getCollisionFlags();
    if (on)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    body_->setCollisionFlags(flags);
    // It stays exactly where it is. Either way it starts at rest: a kinematic body has only the
    // motion scripts give it, and one that turns dynamic again (a car put back on the track)
    // does not carry the fall it was in before.
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body_->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body_->clearForces();
    // Reads applied_kinematic_, so it has to come after the switch: zero mass for kinematic, the
    // field's mass and a fresh inertia for dynamic.
    apply_mass();
    if (was_in) add_to_world();
}

void Rigidbody::set_drag(float k) {
    drag = k;
    // Applies every pending field change, not just this one. Outside a world the value is only
    // stored, and joining applies it.
    if (world_) apply_fields(world_->impl().step);
}

void Rigidbody::set_mass(float kg) {
    mass = kg;
    if (world_) apply_fields(world_->impl().step);
}

void Rigidbody::set_kinematic(bool on) {
    isKinematic = on;
    if (world_) apply_fields(world_->impl().step);
}

void Rigidbody::set_use_gravity(bool on) {
    useGravity = on;
    if (world_) apply_fields(world_->impl().step);
}

void Rigidbody::keep_awake(bool on) {
    keep_awake_ = on;
    // Forced, because the ordinary setActivationState does not override DISABLE_DEACTIVATION. A
    // kinematic body is already kept awake; for it, or for a body outside Bullet, the stored wish
    // takes effect in add_to_world.
    if (in_bullet_ && !applied_kinematic_)
        body_->forceActivationState(on ? DISABLE_DEACTIVATION : ACTIVE_TAG);
}

// ---- poses ----

void Rigidbody::sync_from_transform() {
    // The order of the tests matters: moved() records what it sees, so asking it while the body is
    // out of Bullet would use up a move that was never copied.
    if (!in_bullet_ || !watch_.moved(game_object())) return;
    const btTransform t = to_bt(transform().position(), glm::normalize(transform().rotation()));
    body_->setWorldTransform(t);
    // A kinematic body's move becomes its velocity in the step; a dynamic one is teleported
    // and keeps its velocity.
    if (!applied_kinematic_) {
        body_->setInterpolationWorldTransform(t);
        body_->activate(true);
    }
    // Bullet's broad phase finds bodies by their bounding boxes, so a stale box would leave the
    // body findable at its old place until the next update.
    world_->impl().world.updateSingleAabb(body_.get());
}

void Rigidbody::sync_to_transform() {
    if (!in_bullet_ || applied_kinematic_) return;
    // A sleeping body stays put; the step in which it fell asleep still moved it.
    const bool awake = body_->isActive();
    // If a body falls asleep in step 5, that step still writes its pose and stores false; step 6
    // finds both flags false and writes nothing.
    if (!awake && !awake_at_sync_) return;
    awake_at_sync_ = awake;
    const btTransform& t = body_->getWorldTransform();
    transform().set_pose(to_vec(t.getOrigin()), to_quat(t.getRotation()));
    (void)watch_.moved(game_object()); // our own write is no script's move
}

Vec3 Rigidbody::position() const {
    // In Bullet this is the body's pose, so a script's move of the object shows here only after
    // the next sync.
    return in_bullet_ ? to_vec(body_->getWorldTransform().getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
    return in_bullet_ ? to_quat(body_->getWorldTransform().getRotation()) : transform().rotation();
}

// ---- motion ----

Vec3 Rigidbody::velocity() const {
    return in_bullet_ ? to_vec(body_->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::set_velocity(const Vec3& v) {
    // Velocity set while out of the world is dropped, not saved up, and joining starts at rest
    // anyway.
    if (!in_bullet_ || applied_kinematic_) return;
    body_->setLinearVelocity(to_bt(v));
    body_->activate(true);
}

Vec3 Rigidbody::angular_velocity() const {
    return in_bullet_ ? to_vec(body_->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::set_angular_velocity(const Vec3& w) {
    if (!in_bullet_ || applied_kinematic_) return;
    body_->setAngularVelocity(to_bt(w));
    body_->activate(true);
}

void Rigidbody::add_force(const Vec3& v, ForceMode mode) {
    if (!in_bullet_ || applied_kinematic_) return;
    const btVector3 b = to_bt(v);
    switch (mode) {
    case ForceMode::force:
        body_->applyCentralForce(b);
        break;
    case ForceMode::acceleration:
        // Bullet takes newtons, so the acceleration is multiplied by the mass: 3 m/s² on 1200 kg
        // becomes 3600 N.
        body_->applyCentralForce(b * btScalar(mass));
        break;
    case ForceMode::impulse:
        body_->applyCentralImpulse(b);
        break;
    case ForceMode::velocity_change:
        body_->setLinearVelocity(body_->getLinearVelocity() + b);
        break;
    }
    body_->activate(true);
}

void Rigidbody::add_relative_force(const Vec3& v, ForceMode mode) {
    // Turns the vector from body axes into world axes: on a body turned 90° about y, (0,0,5)
    // becomes (5,0,0).
    add_force(rotation() * v, mode);
}

void Rigidbody::add_torque(const Vec3& v, ForceMode mode) {
    if (!in_bullet_ || applied_kinematic_) return;
    const btVector3 b = to_bt(v);
    // A torque that gives every body the same angular acceleration is the inertia times it.
    auto inertia_times = [this](const btVector3& a) {
        // Bullet stores the inverse inertia, so the inertia itself comes from inverting it. A zero
        // determinant means it has no inverse, and the result is then no torque.
        const btMatrix3x3& inv = body_->getInvInertiaTensorWorld();
        return inv.determinant() != 0 ? inv.inverse() * a : btVector3(0, 0, 0);
    };
    switch (mode) {
    case ForceMode::force:
        body_->applyTorque(b);
        break;
    case ForceMode::acceleration:
        body_->applyTorque(inertia_times(b));
        break;
    case ForceMode::impulse:
        body_->applyTorqueImpulse(b);
        break;
    case ForceMode::velocity_change:
        body_->setAngularVelocity(body_->getAngularVelocity() + b);
        break;
    }
    body_->activate(true);
}

void Rigidbody::add_relative_torque(const Vec3& v, ForceMode mode) {
    add_torque(rotation() * v, mode);
}

bool Rigidbody::sleeping() const {
    // A body that merely wants to sleep is still simulated and does not count.
    return in_bullet_ && body_->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wake_up() {
    if (in_bullet_) body_->activate(true);
}

void Rigidbody::sleep() {
    // Bodies that must stay awake are turned away before their velocities are cleared, so the call
    // does not stop a car in motion.
    if (!in_bullet_ || applied_kinematic_ || keep_awake_) return;
    // Cleared first so that the body does not resume its old motion when something wakes it.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

} // namespace sky
