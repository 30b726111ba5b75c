#pragma once
// A rigid body: an object that the physics world moves (dynamic) or that scripts move and that
// pushes what it meets (kinematic). Its shape is made of the solid colliders on its object and
// below it; its centre of mass is the object's origin.
//
// The fields are scene data and may also be written at run time (by the game or the driver);
// changes reach the body at the next physics step at the latest, and at once through the
// setters.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/pose_watch.h"

#include <memory>
#include <vector>

class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace sky {

class Collider;
template <typename T> class TypeBuilder;

/// How add_force and its kin read their vector.
enum class ForceMode {
    force,          ///< newtons, over the next physics step
    acceleration,   ///< m/s², over the next physics step, whatever the mass
    impulse,        ///< newton-seconds, at once
    velocity_change ///< m/s, at once, whatever the mass
};

class Rigidbody final : public Component {
    SKY_COMPONENT(Rigidbody)
public:
    float mass = 1; ///< kg
    /// Linear drag: the share of the velocity lost per second, applied per step as
    /// v *= 1 - drag * dt. 0.01 barely slows a car, 10 brakes it hard, 50 stops it in a step.
    float drag = 0;
    float angularDrag = 0.05f; ///< the same for spin
    bool isKinematic = false;  ///< moved by scripts, not by forces or gravity
    bool useGravity = true;

    Rigidbody();
    ~Rigidbody() override;

    Vec3 velocity() const;
    /// Sets the velocity of a dynamic body and wakes it; a kinematic body ignores it.
    void set_velocity(const Vec3& v);
    Vec3 angular_velocity() const; ///< radians per second, world axes
    void set_angular_velocity(const Vec3& w);

    float get_drag() const { return drag; }
    void set_drag(float k);
    void set_mass(float kg);
    bool is_kinematic() const { return isKinematic; }
    /// Switches between kinematic and dynamic where the body is now, without a jump. A body that
    /// turns dynamic again starts at rest: what it had before it turned kinematic is gone.
    void set_kinematic(bool on);
    void set_use_gravity(bool on);

    /// Pushes the body by `v` in world axes. Dynamic bodies only; wakes the body.
    void add_force(const Vec3& v, ForceMode mode = ForceMode::force);
    /// The same with `v` in the body's own axes.
    void add_relative_force(const Vec3& v, ForceMode mode = ForceMode::force);
    /// Turns the body about world axes (N·m, or rad/s for velocity_change).
    void add_torque(const Vec3& v, ForceMode mode = ForceMode::force);
    void add_relative_torque(const Vec3& v, ForceMode mode = ForceMode::force);

    bool sleeping() const;
    void wake_up();
    void sleep();

    /// Pose of the body in the world (its object's pose after the last step).
    Vec3 position() const;
    Quat rotation() const;
    /// In the physics world now.
    bool in_world() const;
    /// The colliders that make up its shape, in the order of the shape's parts.
    const std::vector<Ref<Collider>>& colliders() const { return parts_; }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    static void declare(TypeBuilder<Rigidbody>& t);

    /// Bullet's body while it is in a world (the vehicle package builds on it).
    btRigidBody* bullet_body() const;
    /// Keeps the body from falling asleep (a car whose wheels push it every step).
    void keep_awake(bool on);

private:
    friend class Collider;
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;

    void join(PhysicsWorld& world);
    /// Leaves the world; the colliders that made its shape find their new place.
    void leave_world();
    /// Leaves a world that is going away, without looking for a new place.
    void detach();
    /// Rebuilds the shape from the colliders (one joined or left).
    void rebuild_shape();
    void add_to_world();
    void remove_from_world();
    /// Applies field values that changed since they were last applied; `dt` is the step the
    /// drag is converted for.
    void apply_fields(double dt);
    void apply_kinematic(bool on);
    void apply_mass();
    void apply_damping(double dt);
    void apply_gravity_flag();
    /// Teleports the body if a script moved its object since the last step.
    void sync_from_transform();
    /// Writes the body's pose into its object after a step.
    void sync_to_transform();

    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btCollisionShape> empty_;
    std::vector<Ref<Collider>> parts_;
    PhysicsWorld* world_ = nullptr;
    bool in_bullet_ = false;
    float applied_mass_ = -1;
    float applied_drag_ = -1, applied_angular_drag_ = -1;
    double damping_dt_ = 0;
    bool applied_kinematic_ = false;
    bool applied_gravity_ = true;
    bool keep_awake_ = false;
    bool batching_ = false;     ///< colliders join in a batch: one shape rebuild at the end
    PoseWatch watch_;           ///< moves of the object by scripts
    bool awake_at_sync_ = true; ///< awake when its pose was last written back
};

} // namespace sky
