#include "platform/vehicle/car_controller.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_registry.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace sky {

/// Four flags in a scene file: [true, true, false, true].
template <> struct FieldCodec<std::array<bool, CarController::wheel_count>> {
    using Flags = std::array<bool, CarController::wheel_count>;
    static constexpr const char* kind = "four true or false values";
    // assign reads four entries as booleans without testing them, so a value has to pass this
    // check first.
    static Status check(const Json& v, const CheckContext&) {
        if (!v.is_array() || v.size() != Flags{}.size())
            return Error{std::string("expected ") + kind + ", got " + detail::json_kind(v)};
        for (const Json& e : v)
            if (!e.is_boolean())
                return Error{std::string("expected ") + kind + ", got " + v.dump()};
        return {};
    }
    static void assign(Flags& f, const Json& v, const BindContext&) {
        for (size_t i = 0; i < f.size(); ++i)
            f[i] = v[i].get<bool>();
    }
    static Json dump(const Flags& f) { return Json(f); }
};

namespace {

btVector3 bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 vec(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}

// The wheels' rays: the closest solid collider below each wheel, never the car itself and never
// a trigger volume (a checkpoint pad on the road must not lift the car off it). The four rays of
// a step share one look into the broadphase, around the car.
class WheelRays final : public btVehicleRaycaster {
public:
    WheelRays(PhysicsWorld& world, const Rigidbody& car)
        : world_(world), car_(car), batch_(world) {}
    /// Gathers what lies within `reach` of the chassis' origin, where every wheel's ray stays.
    void gather(const btRaycastVehicle& vehicle, float reach) {
        const Vec3 at = vec(vehicle.getChassisWorldTransform().getOrigin());
        batch_.gather(at - Vec3(reach), at + Vec3(reach));
    }
    void clear() { batch_.clear(); }
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        const Vec3 a = vec(from), b = vec(to);
        const float len = glm::length(b - a);
        auto hit = batch_.raycast(a, b - a, len, all_layers, QueryTriggers::ignore, &car_);
        if (!hit) return nullptr;
        result.m_hitPointInWorld = bt(hit->point);
        result.m_hitNormalInWorld = bt(hit->normal);
        result.m_distFraction = btScalar(hit->distance / len);
        return hit->collider; // Bullet only asks whether something was hit
    }

private:
    PhysicsWorld& world_;
    const Rigidbody& car_;
    RayBatch batch_;
};

// How far from the chassis' origin the wheels' rays reach: the farthest wheel's hanging point and
// its ray (spring at rest and radius), with room to spare.
float wheel_reach(const btRaycastVehicle& vehicle) {
    float reach = 0;
    for (int i = 0; i < vehicle.getNumWheels(); ++i) {
        const btWheelInfo& w = vehicle.getWheelInfo(i);
        reach = std::max(reach, float(w.m_chassisConnectionPointCS.length() +
                                      w.getSuspensionRestLength() + w.m_wheelsRadius));
    }
    return reach + 0.5f;
}

// Full engine pull up to 90 % of the top speed, fading to none at it.
float pull(float v, float top) {
    // With a top of 40 m/s the pull is full up to 36, half at 38 and none from 40 on. A negative
    // `v` clamps to full pull, and a top of zero gives none instead of dividing by zero.
    return top > 0 ? std::clamp((top - v) / (0.1f * top), 0.0f, 1.0f) : 0.0f;
}

constexpr float reverse_top = 20 / 3.6f;   // m/s
constexpr float coasting = 0.4f;           // m/s² of rolling loss with no pedal held
constexpr float steer_fade = 20;           // m/s at which the steering lock halves
constexpr float down_force_scale = 0.002f; // per (m/s) of speed

} // namespace

// Constructor and destructor are defined here because the header only forward-declares the Bullet
// classes, and unique_ptr needs the complete types to delete them.
CarController::CarController() = default;
CarController::~CarController() = default;

void CarController::declare(TypeBuilder<CarController>& t) {
    t.field("canControl", &CarController::canControl)
        .field("engineRunning", &CarController::engineRunning)
        .field("speed", &CarController::speed)
        .field("downForce", &CarController::downForce)
        .field("throttleInput", &CarController::throttleInput)
        .field("brakeInput", &CarController::brakeInput)
        .field("steerInput", &CarController::steerInput)
        .field("handbrakeInput", &CarController::handbrakeInput)
        .field("boostInput", &CarController::boostInput)
        .field("wheelGrounded", &CarController::wheelGrounded)
        .field("topSpeed", &CarController::topSpeed)
        .field("acceleration", &CarController::acceleration)
        .field("handling", &CarController::handling)
        .field("brake", &CarController::brake)
        .field("grip", &CarController::grip)
        .field("boostPull", &CarController::boostPull)
        .field("boostTop", &CarController::boostTop)
        .field("wheelPositions", &CarController::wheelPositions)
        .field("wheelRadius", &CarController::wheelRadius)
        .field("suspensionLength", &CarController::suspensionLength)
        .field("suspensionStiffness", &CarController::suspensionStiffness)
        .field("wheels", &CarController::wheels);
}

bool CarController::all_wheels_grounded() const {
    return std::all_of(wheelGrounded.begin(), wheelGrounded.end(), [](bool g) { return g; });
}

// With one to three wheels down, both this and all_wheels_grounded are false. Both read the flags
// of the last step, and on_disable clears those, so a disabled car counts as airborne.
bool CarController::airborne() const {
    return std::none_of(wheelGrounded.begin(), wheelGrounded.end(), [](bool g) { return g; });
}

Rigidbody* CarController::body() const {
    return body_.get();
}

// No vehicle is built yet: that waits for the first step at which the Rigidbody has a Bullet body.
// Without a Rigidbody the car still listens, but each step finds no chassis and leaves early.
void CarController::on_enable() {
    body_ = game_object().get_component<Rigidbody>();
    if (!body_)
        log::error("{}: a car needs a Rigidbody on its own object; it will not drive", describe());
    world_ = PhysicsWorld::current();
    if (world_) world_->add_listener(this);
    // Read once per enabling: setting canControl later lets inputs through in before_step but does
    // not register the car from here.
    if (canControl) VehicleRegistry::set_player(this);
}

void CarController::on_disable() {
    if (world_) world_->remove_listener(this);
    world_ = nullptr;
    drop();
    wheelGrounded.fill(false);
}

// The ray caster holds a reference to the world, so it must go along with the pointer. Clearing
// world_ also makes a later on_disable skip remove_listener on a world that is gone.
void CarController::world_gone() {
    world_ = nullptr;
    drop();
}

void CarController::drop() {
    // The vehicle goes first because it points at the ray caster.
    vehicle_.reset();
    rays_.reset();
    if (Rigidbody* rb = body_.get()) rb->keep_awake(false);
}

// Starts from nothing and returns false with nothing built when there is no chassis or world;
// before_step then tries again at the next step.
bool CarController::build(Rigidbody& rb) {
    drop();
    btRigidBody* chassis = rb.bullet_body();
    if (!chassis || !world_) return false;
    std::vector<Vec3> at = wheelPositions;
    // An empty list takes the default corners silently; any other wrong count is logged first.
    if (at.size() != wheel_count) {
        if (!at.empty())
            log::error("{}: wheelPositions needs {} points (front left, front right, rear right, "
                       "rear left), "
                       "got {}; using the default corners",
                       describe(), wheel_count, at.size());
        at = {{-0.85f, 0, 1.35f}, {0.85f, 0, 1.35f}, {0.85f, 0, -1.35f}, {-0.85f, 0, -1.35f}};
    }
    rays_ = std::make_unique<WheelRays>(*world_, rb);
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis, rays_.get());
    vehicle_->setCoordinateSystem(0, 1, 2); // right x, up y, forward z
    // Radius and suspension length of a centimetre or less, and a stiffness that is not positive,
    // fall back to the header's defaults.
    const float radius = wheelRadius > 0.01f ? wheelRadius : 0.35f;
    const float rest = suspensionLength > 0.01f ? suspensionLength : 0.3f;
    const float k = suspensionStiffness > 0 ? suspensionStiffness : 30;
    for (int i = 0; i < wheel_count; ++i) {
        btWheelInfo& w =
            vehicle_->addWheel(bt(at[i]), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest, radius,
                               tuning, i == front_left || i == front_right);
        w.m_suspensionStiffness = k;
        // Near-critical damping for this stiffness: the car settles after a bump or a landing.
        w.m_wheelsDampingCompression = btScalar(0.6 * std::sqrt(k));
        // Both damping values follow the root of the stiffness: at 30 they are about 3.3 in
        // compression and 4.9 on the rebound.
        w.m_wheelsDampingRelaxation = btScalar(0.9 * std::sqrt(k));
        // Bullet wants centimetres here: a 0.3 m suspension may travel 24 cm, 80 % of its length.
        w.m_maxSuspensionTravelCm = 100 * rest * 0.8f;
        w.m_maxSuspensionForce = btScalar(1e7);
        // Only a starting value: before_step writes the grip again for each wheel at every driven
        // step.
        w.m_frictionSlip = grip;
        w.m_rollInfluence = 0.1f; // keeps hard cornering from rolling the car over
    }
    rb.keep_awake(true); // the wheels push the body every step
    return true;
}

void CarController::before_step(double dt) {
    Rigidbody* rb = body_.get();
    btRigidBody* chassis = rb ? rb->bullet_body() : nullptr;
    if (!chassis) {
        drop();
        return;
    }
    if (!vehicle_ || vehicle_->getRigidBody() != chassis)
        if (!build(*rb)) return;
    auto& rays = static_cast<WheelRays&>(*rays_);
    rays.gather(*vehicle_, wheel_reach(*vehicle_));
    if (rb->is_kinematic()) {
        // Held by a script: the wheels only look for the ground.
        for (int i = 0; i < wheel_count; ++i) {
            vehicle_->updateWheelTransform(i, false);
            vehicle_->rayCast(vehicle_->getWheelInfo(i));
        }
        rays.clear();
        return;
    }

    const bool on = canControl;
    auto input = [on](float v, float lo, float hi) {
        return on && std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
    };
    float throttle = input(throttleInput, 0, 1);
    const float braking = input(brakeInput, 0, 1);
    const float steer = input(steerInput, -1, 1);
    const float hand = input(handbrakeInput, 0, 1);
    const float boost = input(boostInput, 0, 1);
    if (!engineRunning) throttle = 0;

    const Vec3 v = rb->velocity();
    const Quat r = rb->rotation();
    const float forward_speed = glm::dot(v, r * math::forward);
    const float m = rb->mass;
    const float top = std::max(topSpeed, 0.0f) / 3.6f * (1 + std::max(boostTop, 0.0f) * boost);
    const float pulling =
        std::max(acceleration, 0.0f) / 10 * (1 + std::max(boostPull, 0.0f) * boost);

    float engine = 0;
    bool reversing = false;
    if (throttle > 0) {
        engine = m * pulling * throttle * pull(forward_speed, top);
    } else if (braking > 0 && engineRunning && forward_speed < 1.0f) {
        reversing = true;
        engine = -m * pulling * 0.5f * braking * pull(-forward_speed, reverse_top);
    }
    // Bullet brakes with an impulse per wheel and step, and only a wheel the engine leaves alone.
    const float per_wheel = m * float(dt) / wheel_count;
    float brake_impulse = 0;
    if (braking > 0 && !reversing)
        brake_impulse = braking * std::max(brake, 0.0f) * per_wheel;
    else if (engine == 0)
        brake_impulse = coasting * per_wheel;
    const float hand_impulse = hand * std::max(brake, 0.0f) * 3 * per_wheel;

    const float lock = glm::radians(std::clamp(handling, 0.0f, 60.0f)) /
                       (1 + std::abs(forward_speed) / steer_fade);
    for (int i = 0; i < wheel_count; ++i) {
        const bool front = i == front_left || i == front_right;
        const bool locked = !front && hand > 0;
        vehicle_->applyEngineForce(btScalar(locked ? 0 : engine / wheel_count), i);
        vehicle_->setBrake(btScalar(locked ? brake_impulse + hand_impulse : brake_impulse), i);
        vehicle_->setSteeringValue(btScalar(front ? steer * lock : 0), i);
        vehicle_->getWheelInfo(i).m_frictionSlip =
            btScalar(std::max(grip, 0.0f) * (locked ? 1 - 0.5f * hand : 1));
    }

    // Down-force along the car's own down axis, growing with speed.
    const float pull_down = m * downForce * down_force_scale * glm::length(v);
    if (pull_down != 0 && std::isfinite(pull_down)) rb->add_force(r * Vec3(0, -pull_down, 0));

    // The wheels push the body before the step rather than after it: the step then adds gravity
    // to the springs' push, and a car at rest reads a speed of zero between steps.
    vehicle_->updateVehicle(btScalar(dt));
    rays.clear();
}

void CarController::after_step(double) {
    Rigidbody* rb = body_.get();
    btRigidBody* chassis = rb ? rb->bullet_body() : nullptr;
    if (!vehicle_ || !chassis || vehicle_->getRigidBody() != chassis) {
        speed = rb ? glm::length(rb->velocity()) * 3.6f : 0;
        wheelGrounded.fill(false);
        return;
    }
    speed = glm::length(rb->velocity()) * 3.6f;
    for (int i = 0; i < wheel_count; ++i)
        wheelGrounded[i] = vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
    // The wheels shown: hung on their springs, steered and turning. Wheels under another object
    // than the car (a group of the car's) get their world pose through the inverse of their
    // parent's, as Transform::set_pose does, worked out once for the wheels that share it.
    const Transform* shared = nullptr;
    Mat4 to_shared(1.0f);
    Quat from_shared(1, 0, 0, 0);
    for (int i = 0; i < wheel_count && i < int(wheels.size()); ++i) {
        Transform* t = wheels[i].get();
        if (!t) continue;
        const btWheelInfo& w = vehicle_->getWheelInfo(i);
        const Vec3 at = vec(w.m_chassisConnectionPointCS +
                            w.m_wheelDirectionCS * w.m_raycastInfo.m_suspensionLength);
        const Quat turn = glm::angleAxis(float(w.m_steering), math::up) *
                          glm::angleAxis(float(w.m_rotation), math::right);
        if (t->parent() == &transform()) {
            t->local_position = at;
            t->local_rotation = turn;
        } else {
            const Quat r = rb->rotation();
            const Transform* p = t->parent();
            if (!p) {
                t->set_pose(rb->position() + r * at, r * turn);
                continue;
            }
            if (p != shared) {
                shared = p;
                to_shared = glm::inverse(p->world_matrix());
                from_shared = glm::inverse(p->rotation());
            }
            t->local_position = Vec3(to_shared * Vec4(rb->position() + r * at, 1.0f));
            t->local_rotation = glm::normalize(from_shared * (r * turn));
        }
    }
}

void CarController::debug_draw(btIDebugDraw& drawer) {
    if (vehicle_) vehicle_->debugDraw(&drawer);
}

} // namespace sky
