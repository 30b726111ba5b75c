#pragma once
// Colliders: the shapes of scene objects in the physics world.
//
// A solid collider on an object with a Rigidbody, or below one, is part of that body's shape. A
// solid collider with no body above it is static: it stays where its object is (a script may
// move the object; the collider follows at the next physics step). A trigger collider is a
// volume: it is never solid and it reports the bodies that enter and leave it, after each
// physics step, to the components of the body's object and of the volume's object. Its tag and
// layer are its object's. A disabled collider, or one on an inactive object, takes no part at
// all: it blocks nothing, is hit by no ray and fires no trigger event.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/pose_watch.h"

#include <memory>
#include <string>
#include <vector>

class btCollisionObject;
class btCollisionShape;

namespace sky {

class Rigidbody;
template <typename T> class TypeBuilder;

class Collider : public Component {
    SKY_COMPONENT(Collider)
public:
    bool isTrigger = false; ///< a volume that reports bodies instead of blocking them
    Vec3 center{0, 0, 0};   ///< the shape's centre in the object's own axes

    Collider();
    ~Collider() override;

    bool is_trigger() const { return isTrigger; }
    /// Turns a solid collider into a volume or back; takes effect at once.
    void set_trigger(bool on);
    /// The body this collider is part of, or nullptr (static colliders and volumes).
    Rigidbody* attached_body() const;
    /// The body a volume rides on (a volume on a car): its own body never enters it.
    Rigidbody* carrier_body() const;
    /// In the physics world now (enabled, active, with a world and a usable shape).
    bool in_world() const;
    const std::string& tag() const;
    int layer() const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    static void declare(TypeBuilder<Collider>& t);

protected:
    /// A Bullet shape for this collider at the object's world `scale`, or nullptr with `why` set
    /// when the scene data cannot make one.
    virtual std::unique_ptr<btCollisionShape> make_shape(const Vec3& scale, std::string& why) = 0;
    /// A triangle mesh can only be static.
    virtual bool static_only() const { return false; }
    /// Leaves the world and frees the shape (for shapes that hold data the shape reads).
    void drop_shape();

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;
    friend class Rigidbody;

    /// Puts the collider where it belongs now: part of a body, standalone, or out.
    void refresh();
    /// Out of the world and of any body; its trigger overlaps end without an exit event.
    void leave();
    /// Leaves a world that is going away, without looking for a new place.
    void detach_world();
    /// Builds the shape if it has none; false (logged once) when the data is unusable.
    bool ensure_shape();
    void add_standalone();
    /// Copies a move of its object into Bullet (standalone colliders); one look of the step's
    /// round over the static colliders.
    void sync_pose(PoseRound& round);
    /// Pose of the shape in the world: the object's pose moved by `center`.
    void shape_pose(Vec3& position, Quat& rotation) const;
    /// Re-applies a changed trigger flag.
    void sync_flags();

    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> standalone_;
    Ref<Rigidbody> body_; ///< the body it is part of
    PhysicsWorld* world_ = nullptr;
    bool applied_trigger_ = false;
    bool shape_failed_ = false;
    PoseWatch watch_; ///< moves of the object, for a standalone collider
};

/// The world scale of an object: the product of the scales up its parents.
Vec3 world_scale(const GameObject& obj);

} // namespace sky
