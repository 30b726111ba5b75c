#pragma once
// The physics world: rigid bodies, colliders, trigger volumes and ray casts on Bullet, stepped by
// the engine's fixed steps. One world serves the whole run and outlives scenes, so the gravity
// that one level sets holds until something sets it again.
//
// One physics step, after every component's fixed_update, in this order:
//   1. field changes (mass, drag, kinematic flag, trigger flag) reach Bullet
//   2. transforms that scripts moved since the last step are copied into Bullet (a teleport that
//      keeps the body's velocity)
//   3. step listeners' before_step: the car controllers apply their inputs and wheel forces
//   4. the Bullet step
//   5. the dynamic bodies' new poses are written into their transforms
//   6. step listeners' after_step: the car controllers report their speed and wheels
//   7. trigger exits, then entries, each delivered to the components of the body's object and
//      of the volume's object. Overlaps are exact (the shapes, not their bounding boxes) and are
//      those of the poses the step started from, so an entry comes one step after the move that
//      made it.
// Headless runs are reproducible: the step is the engine's fixed step and nothing reads a clock.

#include "platform/core/engine.h"
#include "platform/core/math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class btIDebugDraw;
struct btDbvtNode;

namespace sky {

class Collider;
class GameObject;
class Rigidbody;

/// A set of object layers (bit n: layer n, 0..31).
using LayerMask = uint32_t;
inline constexpr LayerMask all_layers = ~0u;
constexpr LayerMask layer_bit(int layer) {
    return layer >= 0 && layer < 32 ? LayerMask(1) << layer : 0;
}

/// Whether a ray cast reports trigger volumes.
enum class QueryTriggers { ignore, collide };

/// The closest hit of a ray cast. The pointers hold until the end of the frame.
struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* body = nullptr; ///< the body the collider is part of; nullptr for static ones
    GameObject& object() const;
};

/// Work that runs inside every physics step, around the Bullet step (car controllers).
class StepListener {
public:
    virtual ~StepListener() = default;
    virtual void before_step(double /*dt*/) {}
    virtual void after_step(double /*dt*/) {}
    /// Adds what it wants to show to the world's debug drawing.
    virtual void debug_draw(btIDebugDraw& /*drawer*/) {}
    /// The world is going away; the listener must not touch it again.
    virtual void world_gone() {}
};

class PhysicsWorld final : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world that bodies and colliders join when they are enabled: the one made last that
    /// still exists, or nullptr.
    static PhysicsWorld* current();

    /// World gravity, engine-wide. Setting it wakes every sleeping body so that it reaches them.
    Vec3 gravity() const;
    void set_gravity(const Vec3& g);

    /// The closest collider along the ray from `origin` in `direction` (need not be unit length)
    /// within `max_distance`, among objects whose layer is in `mask`. A ray that starts inside a
    /// collider does not hit that collider. Trigger volumes are left out unless asked for, and
    /// so is the body `ignore` (a car probing from inside itself).
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                      LayerMask mask = all_layers,
                                      QueryTriggers triggers = QueryTriggers::ignore,
                                      const Rigidbody* ignore = nullptr) const;

    /// Listeners run in the order they were added. Removing one inside a step is allowed.
    void add_listener(StepListener* l);
    void remove_listener(StepListener* l);

    /// Draws every collider and each listener's extras through Bullet's debug-draw interface.
    void debug_draw(btIDebugDraw& drawer);

    /// One physics step of `dt` seconds (the engine calls this; benchmarks and tools may too).
    void physics_step(double dt) override;

    /// Number of bodies and of static colliders and trigger volumes in the world.
    size_t body_count() const;
    size_t static_count() const;

    struct Impl; ///< Bullet's side; only the physics components see inside
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

/// Short rays cast in a row within one box while nothing in the world moves (the wheels of a car
/// in one step) share one look into the broadphase: `gather` collects the colliders whose bounding
/// boxes meet the box, in the order Bullet's ray test visits them, and each ray tests those its
/// own look would have found. The hits are PhysicsWorld::raycast's to the bit; a ray that leaves
/// the box, or one cast after the broadphase changed or before a gather, is cast by the world.
class RayBatch {
public:
    explicit RayBatch(const PhysicsWorld& world);
    void gather(const Vec3& lo, const Vec3& hi);
    void clear();
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance,
                                      LayerMask mask = all_layers,
                                      QueryTriggers triggers = QueryTriggers::ignore,
                                      const Rigidbody* ignore = nullptr) const;

private:
    const PhysicsWorld& world_;
    bool gathered_ = false;
    Vec3 lo_{0}, hi_{0};
    std::array<uint64_t, 3> stamp_{};
    std::vector<const btDbvtNode*> leaves_;
};

/// Makes `world` the physics of `engine` for the rest of the run: it joins the engine's systems,
/// and the world installed before it leaves them and is destroyed.
void install_physics(Engine& engine, std::unique_ptr<PhysicsWorld> world);

/// A hash of the pose of every enabled body of the engine's scenes, in scene order: the same
/// input gives the same hash, step for step.
uint64_t pose_hash(const Engine& engine);

} // namespace sky
