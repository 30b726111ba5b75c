#include "platform/physics/physics_world.h"

#include "platform/core/guard.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"
#include "platform/physics/ray_prune.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_impl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace sky {

using namespace physics_detail;

namespace {
PhysicsWorld* g_current = nullptr;
std::unique_ptr<PhysicsWorld> g_installed;
} // namespace

// ---- helpers ----

namespace physics_detail {

static_assert(sizeof(void*) >= sizeof(uint64_t),
              "the object handle travels in Bullet's user pointer");

void mark(btCollisionObject& o, const GameObject& obj, const Object& owner) {
    o.setUserPointer(reinterpret_cast<void*>(static_cast<uintptr_t>(key(obj.handle()))));
    o.setUserIndex(static_cast<int>(owner.handle().index));
    o.setUserIndex2(static_cast<int>(owner.handle().generation));
}

GameObject* object_of(const btCollisionObject* o) {
    const auto k = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(o->getUserPointer()));
    return dynamic_cast<GameObject*>(Object::resolve(unkey(k)));
}

static Object* owner_of(const btCollisionObject* o) {
    return Object::resolve(Handle{static_cast<uint32_t>(o->getUserIndex()),
                                  static_cast<uint32_t>(o->getUserIndex2())});
}

Rigidbody* body_of(const btCollisionObject* o) {
    return dynamic_cast<Rigidbody*>(owner_of(o));
}

Collider* collider_of(const btCollisionObject* o, int part) {
    Object* owner = owner_of(o);
    if (auto* c = dynamic_cast<Collider*>(owner)) return c;
    auto* b = dynamic_cast<Rigidbody*>(owner);
    if (!b) return nullptr;
    const auto& parts = b->colliders();
    if (parts.size() == 1) return parts[0].get();
    if (part >= 0 && static_cast<size_t>(part) < parts.size()) return parts[part].get();
    return nullptr;
}

double damping_for_drag(double k, double dt) {
    if (!(k > 0) || !(dt > 0)) return 0;
    const double per_step = 1.0 - k * dt;
    if (per_step <= 0) return 1;
    return 1.0 - std::pow(per_step, 1.0 / dt);
}

} // namespace physics_detail

GameObject& RaycastHit::object() const {
    return collider->game_object();
}

// ---- the world ----

PhysicsWorld::Impl::Impl() {
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    // Static colliders are refreshed when they move; the rest of Bullet's bounding boxes follow
    // the bodies that are awake.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    g_current = this;
}

PhysicsWorld::~PhysicsWorld() {
    if (g_current == this) g_current = nullptr;
    // Whatever is still in the world leaves it now, before Bullet goes.
    while (!impl_->statics.empty())
        impl_->statics.back()->detach_world();
    while (!impl_->bodies.empty())
        impl_->bodies.back()->detach();
    for (StepListener* l : impl_->listeners)
        if (l) l->world_gone();
}

PhysicsWorld* PhysicsWorld::current() {
    return g_current;
}

Vec3 PhysicsWorld::gravity() const {
    return to_vec(impl_->world.getGravity());
}

void PhysicsWorld::set_gravity(const Vec3& g) {
    impl_->world.setGravity(to_bt(g));
    // Bullet hands the new gravity only to bodies that are awake: wake the others and hand it to
    // them too.
    impl_->wake_all();
}

void PhysicsWorld::Impl::wake_all() {
    for (Rigidbody* b : bodies) {
        if (b->is_kinematic()) continue;
        b->wake_up();
        b->apply_gravity_flag();
    }
}

size_t PhysicsWorld::body_count() const {
    return impl_->bodies.size();
}
size_t PhysicsWorld::static_count() const {
    return impl_->statics.size();
}

void PhysicsWorld::add_listener(StepListener* l) {
    impl_->listeners.push_back(l);
}

void PhysicsWorld::remove_listener(StepListener* l) {
    for (auto& x : impl_->listeners)
        if (x == l) {
            x = nullptr;
            impl_->listeners_removed = true;
        }
}

void PhysicsWorld::Impl::add_body(Rigidbody& b) {
    bodies.push_back(&b);
}
void PhysicsWorld::Impl::remove_body(Rigidbody& b) {
    std::erase(bodies, &b);
}
void PhysicsWorld::Impl::add_static(Collider& c) {
    statics.push_back(&c);
}
void PhysicsWorld::Impl::remove_static(Collider& c) {
    std::erase(statics, &c);
}

void PhysicsWorld::Impl::forget(const Collider& c) {
    const uint64_t k = key(c.handle());
    std::erase_if(inside, [k](const Pair& p) { return p.first == k || p.second == k; });
}

// ---- ray casts ----

namespace {

// The closest hit among colliders on the masked layers, leaving out one Bullet object (the
// caster's own body) and, if asked, volumes.
struct MaskedRay final : btCollisionWorld::RayResultCallback {
    MaskedRay(const btVector3& from, const btVector3& to, LayerMask mask, bool triggers,
              const btCollisionObject* ignore)
        : from_(from), to_(to), length_((to - from).length()), mask_(mask), triggers_(triggers),
          ignore_(ignore) {
        // One-sided triangles: a ray from inside a closed mesh does not hit its far side.
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignore_) return false;
        if (!triggers_ && is_volume(o)) return false;
        // A box the ray surely passes, up to the closest hit so far, is not handed to Bullet's
        // far dearer test of it.
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
            ray_surely_misses_box(static_cast<const btBoxShape&>(*shape), o->getWorldTransform(),
                                  from_, to_, length_, m_closestHitFraction))
            return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        int part = -1;
        if (r.m_localShapeInfo && r.m_collisionObject->getCollisionShape()->isCompound())
            part = r.m_localShapeInfo->m_triangleIndex;
        Collider* c = collider_of(r.m_collisionObject, part);
        if (!c || !(layer_bit(c->layer()) & mask_)) return m_closestHitFraction; // passes through
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normal_in_world
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point.setInterpolate3(from_, to_, r.m_hitFraction);
        return r.m_hitFraction;
    }

    btVector3 from_, to_;
    btScalar length_;
    LayerMask mask_;
    bool triggers_;
    const btCollisionObject* ignore_;
    Collider* collider = nullptr;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
};

} // namespace

namespace {

// A ray as the world casts it: from the origin, `reach` metres along the direction.
struct RaySpan {
    btVector3 from, to;
    float reach;
};

std::optional<RaySpan> span_of(const Vec3& origin, const Vec3& direction, float max_distance) {
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(max_distance > 0) || !std::isfinite(len) ||
        !std::isfinite(origin.x + origin.y + origin.z))
        return std::nullopt;
    // Bullet's ray tests lose precision over very long rays; nothing in a level is this far.
    const float reach = std::min(max_distance, 1.0e5f);
    return RaySpan{to_bt(origin), to_bt(origin + direction / len * reach), reach};
}

std::optional<RaycastHit> hit_of(const MaskedRay& ray, float reach) {
    if (!ray.collider) return std::nullopt;
    RaycastHit hit;
    hit.point = to_vec(ray.point);
    btVector3 n = ray.normal;
    if (n.length2() > 0) n.normalize();
    hit.normal = to_vec(n);
    hit.distance = ray.m_closestHitFraction * reach;
    hit.collider = ray.collider;
    hit.body = ray.collider->attached_body();
    return hit;
}

} // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                                float max_distance, LayerMask mask,
                                                QueryTriggers triggers,
                                                const Rigidbody* ignore) const {
    const auto span = span_of(origin, direction, max_distance);
    if (!span) return std::nullopt;
    MaskedRay ray(span->from, span->to, mask, triggers == QueryTriggers::collide,
                  ignore ? ignore->bullet_body() : nullptr);
    impl_->world.rayTest(span->from, span->to, ray);
    return hit_of(ray, span->reach);
}

// ---- rays that share one look into the broadphase ----

namespace physics_detail {

std::array<uint64_t, 3> broadphase_stamp(const btDbvtBroadphase& b) {
    auto two = [](uint32_t hi, uint32_t lo) { return (uint64_t(hi) << 32) | lo; };
    return {two(uint32_t(b.m_sets[0].m_leaves), uint32_t(b.m_sets[1].m_leaves)),
            two(b.m_updates_call, b.m_updates_done), two(uint32_t(b.m_pid), uint32_t(b.m_gid))};
}

void gather_leaves(const btDbvtBroadphase& b, const btVector3& lo, const btVector3& hi,
                   std::vector<const btDbvtNode*>& out) {
    struct Collect final : btDbvt::ICollide {
        std::vector<const btDbvtNode*>& leaves;
        explicit Collect(std::vector<const btDbvtNode*>& l) : leaves(l) {}
        void Process(const btDbvtNode* leaf) override { leaves.push_back(leaf); }
    } collect(out);
    out.clear();
    // A leaf a ray's test keeps lies in every box above it in the tree, so a walk that keeps what
    // meets the box finds it; and it pops the second child first, as the ray's walk does.
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    for (const btDbvt& set : b.m_sets)
        set.collideTV(set.m_root, box, collect);
}

void ray_test_leaves(const std::vector<const btDbvtNode*>& leaves, const btVector3& from,
                     const btVector3& to, btCollisionWorld::RayResultCallback& cb) {
    // What btCollisionWorld::rayTest sets up for the broadphase's walk (btSingleRayCallback).
    btVector3 dir = to - from;
    dir.normalize();
    const btVector3 inverse(
        dir[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[0],
        dir[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[1],
        dir[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[2]);
    unsigned int signs[3] = {inverse[0] < 0.0, inverse[1] < 0.0, inverse[2] < 0.0};
    const btScalar lambda_max = dir.dot(to - from);
    btTransform from_pose = btTransform::getIdentity(), to_pose = btTransform::getIdentity();
    from_pose.setOrigin(from);
    to_pose.setOrigin(to);
    const btVector3 zero(0, 0, 0); // a ray's box
    for (const btDbvtNode* leaf : leaves) {
        // The walk's test of the leaf's box (btDbvt::rayTestInternal).
        const btVector3 bounds[2] = {leaf->volume.Mins() - zero, leaf->volume.Maxs() - zero};
        btScalar tmin = 1.f;
        if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, lambda_max)) continue;
        // The hand-over to the callback (btSingleRayCallback::process).
        if (cb.m_closestHitFraction == btScalar(0.f)) continue;
        auto* o = static_cast<btCollisionObject*>(
            static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject);
        if (cb.needsCollision(o->getBroadphaseHandle()))
            btCollisionWorld::rayTestSingle(from_pose, to_pose, o, o->getCollisionShape(),
                                            o->getWorldTransform(), cb);
    }
}

} // namespace physics_detail

RayBatch::RayBatch(const PhysicsWorld& world) : world_(world) {
}

void RayBatch::gather(const Vec3& lo, const Vec3& hi) {
    const btDbvtBroadphase& b = world_.impl().broadphase;
    // The leaves gathered reach a little past the box: a leaf whose box a ray's test keeps may
    // lie a rounding error off the ray.
    const Vec3 pad(0.05f + 1e-5f * std::max({glm::length(lo), glm::length(hi)}));
    gather_leaves(b, to_bt(lo - pad), to_bt(hi + pad), leaves_);
    lo_ = lo;
    hi_ = hi;
    stamp_ = broadphase_stamp(b);
    gathered_ = true;
}

void RayBatch::clear() {
    gathered_ = false;
    leaves_.clear();
}

std::optional<RaycastHit> RayBatch::raycast(const Vec3& origin, const Vec3& direction,
                                            float max_distance, LayerMask mask,
                                            QueryTriggers triggers, const Rigidbody* ignore) const {
    const auto span = span_of(origin, direction, max_distance);
    if (!span) return std::nullopt;
    auto within = [this](const btVector3& p) {
        const Vec3 v = to_vec(p);
        return glm::all(glm::greaterThanEqual(v, lo_)) && glm::all(glm::lessThanEqual(v, hi_));
    };
    if (!gathered_ || !within(span->from) || !within(span->to) ||
        broadphase_stamp(world_.impl().broadphase) != stamp_)
        return world_.raycast(origin, direction, max_distance, mask, triggers, ignore);
    MaskedRay ray(span->from, span->to, mask, triggers == QueryTriggers::collide,
                  ignore ? ignore->bullet_body() : nullptr);
    ray_test_leaves(leaves_, span->from, span->to, ray);
    return hit_of(ray, span->reach);
}

// ---- the step ----

void PhysicsWorld::physics_step(double dt) {
    if (!(dt > 0)) return;
    Impl& w = *impl_;
    w.step = dt;

    // 1. Field changes. A changed trigger flag moves a collider between a body and the static
    // list: find those first, then move them.
    for (Rigidbody* b : w.bodies)
        b->apply_fields(dt);
    std::vector<Ref<Collider>> flipped;
    for (Collider* c : w.statics)
        if (c->isTrigger != c->applied_trigger_) flipped.emplace_back(c);
    for (Rigidbody* b : w.bodies)
        for (auto& c : b->colliders())
            if (c && c->isTrigger != c->applied_trigger_) flipped.push_back(c);
    for (auto& c : flipped)
        if (Collider* p = c.get()) p->sync_flags();
    // 2. Moves made by scripts.
    for (Rigidbody* b : w.bodies)
        b->sync_from_transform();
    w.pose_round.next();
    for (Collider* c : w.statics)
        c->sync_pose(w.pose_round);

    // 3. Listeners before the step.
    for (size_t i = 0, n = w.listeners.size(); i < n; ++i)
        if (StepListener* l = w.listeners[i])
            guarded(dynamic_cast<const Component*>(l), "before_step", [&] { l->before_step(dt); });

    // 4. Bullet: one step of exactly dt.
    w.world.stepSimulation(btScalar(dt), 0, btScalar(dt));

    // 5. Poses back into the scene.
    for (Rigidbody* b : w.bodies)
        b->sync_to_transform();

    // 6. Listeners after the step.
    for (size_t i = 0, n = w.listeners.size(); i < n; ++i)
        if (StepListener* l = w.listeners[i])
            guarded(dynamic_cast<const Component*>(l), "after_step", [&] { l->after_step(dt); });
    if (w.listeners_removed) {
        std::erase(w.listeners, nullptr);
        w.listeners_removed = false;
    }

    // 7. Trigger volumes.
    w.update_triggers();
}

// ---- trigger volumes ----

namespace {

void send(GameObject& receiver, Collider& other, bool enter) {
    // Handlers may add components: walk a copy, and skip what a handler switched off.
    std::vector<Ref<Component>> targets;
    targets.reserve(receiver.components().size());
    for (auto& c : receiver.components())
        targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c || !c->active_and_enabled()) continue;
        if (enter)
            guarded(c, "on_trigger_enter", [&] { c->on_trigger_enter(other); });
        else
            guarded(c, "on_trigger_exit", [&] { c->on_trigger_exit(other); });
    }
}

Collider* live(uint64_t k) {
    auto* c = dynamic_cast<Collider*>(Object::resolve(unkey(k)));
    return c && c->in_world() ? c : nullptr;
}

} // namespace

void PhysicsWorld::Impl::update_triggers() {
    std::vector<Pair>& now = overlaps;
    now.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        const bool va = is_volume(a), vb = is_volume(b);
        if (va == vb) continue;
        const btCollisionObject* volume = va ? a : b;
        const btCollisionObject* other = va ? b : a;
        if (!btRigidBody::upcast(other)) continue; // volumes report bodies only
        Collider* vc = collider_of(volume, -1);
        if (!vc) continue;
        Rigidbody* carrier = vc->carrier_body();
        if (carrier && carrier->bullet_body() == other) continue; // a volume riding on its own body
        if (!a->isActive() && !b->isActive()) {
            // Bullet skips a pair that sleeps on both sides: what was inside stays inside.
            const uint64_t vk = key(vc->handle());
            for (const Pair& p : inside) {
                if (p.first != vk) continue;
                auto* oc = dynamic_cast<Collider*>(Object::resolve(unkey(p.second)));
                if (oc && oc->attached_body() && oc->attached_body()->bullet_body() == other)
                    now.push_back(p);
            }
            continue;
        }
        // Bounding boxes overlap for the pair to exist; the shapes overlap only where a contact
        // point lies inside both.
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (!(p.getDistance() < 0)) continue;
            Collider* oc = collider_of(other, va ? p.m_index1 : p.m_index0);
            if (oc) now.emplace_back(key(vc->handle()), key(oc->handle()));
        }
        // Bullet keeps contact points from step to step and only drops one that drifts apart
        // sideways: a body that slides out through the far end of a volume would keep a point
        // that reads ever deeper. A volume's contacts are only read here, so start them afresh.
        m->clearManifold();
    }

    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::vector<Pair> exits, entries;
    std::set_difference(inside.begin(), inside.end(), now.begin(), now.end(),
                        std::back_inserter(exits));
    std::set_difference(now.begin(), now.end(), inside.begin(), inside.end(),
                        std::back_inserter(entries));
    // Handlers that switch a collider off remove its pairs (forget) while these run.
    inside.swap(now);

    auto deliver = [](Collider& volume, Collider& other, bool enter) {
        Rigidbody* body = other.attached_body();
        // The body's object first (a car reacting to the volume), then the volume's own.
        send(body ? body->game_object() : other.game_object(), volume, enter);
        send(volume.game_object(), other, enter);
    };
    for (const Pair& p : exits) {
        Collider* v = live(p.first);
        Collider* o = live(p.second);
        if (v && o) deliver(*v, *o, false);
    }
    for (const Pair& p : entries) {
        if (!std::binary_search(inside.begin(), inside.end(), p))
            continue; // ended by an earlier handler
        Collider* v = live(p.first);
        Collider* o = live(p.second);
        if (v && o) deliver(*v, *o, true);
    }
}

// ---- debug drawing ----

void PhysicsWorld::debug_draw(btIDebugDraw& drawer) {
    impl_->world.setDebugDrawer(&drawer);
    impl_->world.debugDrawWorld();
    for (StepListener* l : impl_->listeners)
        if (l) l->debug_draw(drawer);
    impl_->world.setDebugDrawer(nullptr);
}

// ---- installation and hashing ----

void install_physics(Engine& engine, std::unique_ptr<PhysicsWorld> world) {
    std::unique_ptr<PhysicsWorld> old = std::move(g_installed);
    if (old) engine.remove_system(old.get());
    g_installed = std::move(world);
    if (g_installed) engine.add_system(g_installed.get());
    old.reset();
}

uint64_t pose_hash(const Engine& engine) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    auto mix = [&h](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (Component* c : engine.find_components(type_of<Rigidbody>())) {
        auto* b = static_cast<Rigidbody*>(c);
        if (!b->in_world()) continue;
        const Vec3 p = b->position();
        const Quat q = b->rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
            mix(f);
    }
    return h;
}

} // namespace sky
