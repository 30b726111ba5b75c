/*
 * Decides where a collider belongs in the physics world and moves it there: into the shape of a
 * body above it, into a Bullet object of its own, or out. Enabling, disabling and trigger changes
 * lead to one routine that works out the wanted place, compares it with the present one and, if
 * they differ, leaves before joining again. Leaving also frees the shape, so a rejoin builds it
 * anew at the object's current scale. Colliders standing alone are static in Bullet and have their
 * pose copied over when their object moves.
 */
#include "platform/physics/collider.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

#include <cmath>

namespace sky {

using namespace physics_detail;

Vec3 world_scale(const GameObject& obj) {
    Vec3 s = obj.transform().local_scale;
    // Multiplies axis by axis and ignores rotation: a scale of 2 below a parent of 3 gives 6.
    for (const GameObject* p = obj.parent(); p; p = p->parent())
        s *= p->transform().local_scale;
    return s;
}

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::declare(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

const std::string& Collider::tag() const {
    return game_object().tag();
}
int Collider::layer() const {
    return game_object().layer();
}

Rigidbody* Collider::attached_body() const {
    return body_.get();
}

Rigidbody* Collider::carrier_body() const {
    // A body that is not in the world is passed over and the search goes on upwards, unlike in
    // body_above.
    for (const GameObject* o = &game_object(); o; o = o->parent())
        if (auto* rb = o->get_component<Rigidbody>(); rb && rb->in_world()) return rb;
    return nullptr;
}

bool Collider::in_world() const {
    if (!world_) return false;
    if (Rigidbody* b = body_.get()) return b->in_world();
    return standalone_ != nullptr;
}

void Collider::on_enable() {
    shape_failed_ = false; // the data may have been mended while it was off
    refresh();
}

void Collider::on_disable() {
    refresh();
}

void Collider::on_destroy() {
    leave();
}

void Collider::set_trigger(bool on) {
    isTrigger = on;
    sync_flags();
}

void Collider::sync_flags() {
    if (isTrigger == applied_trigger_) return;
    // Leaving first is needed because refresh() would find a standalone collider already in its
    // place and keep the Bullet object with its old flags.
    leave();
    refresh();
}

void Collider::drop_shape() {
    leave();
    shape_.reset();
}

namespace {
// The nearest enabled body at or above `obj` that is in the physics world.
Rigidbody* body_above(const GameObject& obj) {
    // A disabled body is skipped, but the first enabled one ends the search even if it has not
    // joined, so the collider is not given to a body further up.
    for (const GameObject* o = &obj; o; o = o->parent())
        if (auto* rb = o->get_component<Rigidbody>(); rb && rb->active_and_enabled())
            return rb->in_world() ? rb : nullptr; // one that has not joined yet will pull us in
    return nullptr;
}
} // namespace

void Collider::refresh() {
    enum class Place { out, part, alone };
    PhysicsWorld* w = world_ ? world_ : PhysicsWorld::current();
    Place want = Place::out;
    Rigidbody* target = nullptr;
    if (active_and_enabled() && w) {
        if (static_only() && body_above(game_object())) {
            // The flag keeps this message from repeating on later refreshes; on_enable() clears
            // it.
            if (!shape_failed_)
                log::error("{}: a triangle mesh cannot move with a body; use a ConvexCollider. "
                           "It takes no part in physics",
                           describe());
            shape_failed_ = true;
        } else if (isTrigger || static_only()) {
            want = Place::alone;
        } else {
            target = body_above(game_object());
            want = target ? Place::part : Place::alone;
        }
    }
    if (want == Place::out) {
        leave();
        return;
    }
    const Place now = body_.get() ? Place::part : standalone_ ? Place::alone : Place::out;
    // Being part of a body is not enough: after a change of parent it may be the wrong body, and
    // then the collider has to move.
    if (now == want && (want != Place::part || body_.get() == target)) {
        applied_trigger_ = isTrigger;
        return;
    }
    leave();
    // Must follow leave(), which clears world_; `w` was taken beforehand for this reason.
    world_ = w;
    if (!ensure_shape()) {
        world_ = nullptr;
        return;
    }
    applied_trigger_ = isTrigger;
    if (want == Place::part) {
        // Recorded before the body rebuilds, the mirror of leave(), which clears it before the
        // rebuild.
        body_ = target;
        target->rebuild_shape();
    } else {
        add_standalone();
    }
}

bool Collider::ensure_shape() {
    if (shape_) return true;
    if (shape_failed_) return false;
    std::string why;
    const Vec3 scale = world_scale(game_object());
    // Written as a negated test so that a NaN scale is refused too. Mirrored, negative scales pass
    // because of the abs.
    if (!(std::abs(scale.x) > 1e-6f && std::abs(scale.y) > 1e-6f && std::abs(scale.z) > 1e-6f))
        why =
            fmt::format("its object is scaled to nothing ({}, {}, {})", scale.x, scale.y, scale.z);
    else
        shape_ = make_shape(scale, why);
    if (!shape_) {
        log::error("{}: {}; it takes no part in physics", describe(), why);
        shape_failed_ = true;
        return false;
    }
    return true;
}

void Collider::shape_pose(Vec3& position, Quat& rotation) const {
    rotation = transform().rotation();
    // The centre is scaled first, then turned: a centre of (0, 1, 0) at scale 2 lies 2 units along
    // the object's own y axis.
    position = transform().position() + rotation * (center * world_scale(game_object()));
}

void Collider::add_standalone() {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape_.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    Vec3 p;
    Quat r;
    shape_pose(p, r);
    o->setWorldTransform(to_bt(p, r));
    watch_.forget();
    (void)watch_.moved(game_object());
    mark(*o, game_object(), *this);
    // Static things sleep: Bullet only looks at them when an awake body comes near.
    o->setActivationState(ISLAND_SLEEPING);
    auto& impl = world_->impl();
    if (isTrigger)
        impl.world.addCollisionObject(o.get(), group_trigger, mask_trigger);
    else
        impl.world.addCollisionObject(o.get(), group_static, mask_static);
    // Bullet holds only a bare pointer to the object, so this member must keep it alive until it
    // is removed from the world.
    standalone_ = std::move(o);
    impl.add_static(*this);
}

void Collider::sync_pose(PoseRound& round) {
    if (!standalone_ || !watch_.moved(game_object(), round)) return;
    Vec3 sp;
    Quat sr;
    shape_pose(sp, sr);
    standalone_->setWorldTransform(to_bt(sp, sr));
    // Bullet finds candidate pairs by bounding boxes; without this update it would go on looking
    // for the collider at its old place.
    world_->impl().world.updateSingleAabb(standalone_.get());
}

// Does nothing harmful when the collider is already out. The order matters: the body rebuilds and
// the Bullet object leaves the world while the shape still exists, and the shape is freed last.
void Collider::leave() {
    if (Rigidbody* b = body_.get()) {
        body_ = nullptr;
        if (world_) world_->impl().forget(*this);
        b->rebuild_shape(); // the body lets go of this shape before it is freed
    }
    if (standalone_) {
        if (world_) {
            auto& impl = world_->impl();
            impl.world.removeCollisionObject(standalone_.get());
            impl.remove_static(*this);
            impl.forget(*this);
        }
        standalone_.reset();
    }
    world_ = nullptr;
    shape_.reset();
}

// Unlike leave(), it asks no body to rebuild and keeps shape_, which a body's shape may still
// refer to.
void Collider::detach_world() {
    if (standalone_ && world_) {
        world_->impl().world.removeCollisionObject(standalone_.get());
        world_->impl().remove_static(*this);
    }
    standalone_.reset();
    body_ = nullptr;
    world_ = nullptr;
}

} // namespace sky
