#pragma once
// The car controller: a Rigidbody on four ray-cast wheels (Bullet's raycast vehicle). Drivers
// (the on-screen controls, the keyboard, the game's own scripts) write the inputs; before every
// physics step the controller turns them into engine, brake and steering, lets the wheels push
// the body and pulls the car down along its own down axis with the down-force; after the step
// it reports the speed and which wheels touched the ground.
//
// Wheels are numbered front left, front right, rear right, rear left. The car's forward is its
// object's +z, its right +x. Its Rigidbody sits on the same object; the centre of mass is the
// object's origin, so a car's collider usually sits above it.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

#include <array>
#include <memory>
#include <vector>

class btRaycastVehicle;
class btVehicleRaycaster;

namespace sky {

class Rigidbody;
template <typename T> class TypeBuilder;

class CarController final : public Component, public StepListener {
    SKY_COMPONENT(CarController)
public:
    static constexpr int wheel_count = 4;
    enum Wheel { front_left, front_right, rear_right, rear_left };

    // ---- state the game reads and writes ----
    bool canControl = true;    ///< off: no driver input reaches the car
    bool engineRunning = true; ///< off: the throttle does nothing (brakes and steering still work)
    float speed = 0;           ///< km/h, the body's speed; rewritten after every physics step
    /// Pulls the car along its own down axis by downForce × 0.002 × speed (m/s) m/s².
    float downForce = 25;

    // ---- inputs ----
    float throttleInput = 0;  ///< 0..1
    float brakeInput = 0;     ///< 0..1; held at a standstill it drives backwards
    float steerInput = 0;     ///< -1 (left) .. 1 (right)
    float handbrakeInput = 0; ///< 0..1: locks the rear wheels and loosens their grip
    float boostInput = 0;     ///< 0..1: more pull and a higher top speed (boostPull, boostTop)

    /// Which wheels touched something at the last physics step.
    std::array<bool, wheel_count> wheelGrounded{};

    // ---- tuning (scene data) ----
    // The wheels' geometry (positions, radius, suspension) is read when the car joins the world;
    // the rest at every step.
    float topSpeed = 160;    ///< km/h on the flat
    float acceleration = 50; ///< 0..100: a tenth of it is the pull in m/s² from a standstill
    float handling = 25;     ///< steering lock in degrees at walking pace
    float brake = 10;        ///< m/s² of braking at full brake
    float grip = 2;          ///< tyre grip: the largest sideways pull, in multiples of the load
    float boostPull = 0.5f;  ///< at full boost the pull grows by this share of itself
    float boostTop = 0.2f;   ///< at full boost the top speed grows by this share of itself
    /// Where the wheels hang, in the car's own axes (front left, front right, rear right, rear
    /// left); empty: at the corners of a 1.7 m × 2.7 m footprint at the origin's height.
    std::vector<Vec3> wheelPositions;
    float wheelRadius = 0.35f;
    float suspensionLength = 0.3f;  ///< at rest, without load
    float suspensionStiffness = 30; ///< per unit of the car's mass
    /// Objects shown as the wheels (front left, front right, rear right, rear left); optional.
    std::vector<Ref<Transform>> wheels;

    CarController();
    ~CarController() override;

    /// All four wheels touch the ground.
    bool all_wheels_grounded() const;
    /// No wheel touches anything.
    bool airborne() const;
    Rigidbody* body() const;

    void on_enable() override;
    void on_disable() override;

    void before_step(double dt) override;
    void after_step(double dt) override;
    void debug_draw(btIDebugDraw& drawer) override;
    void world_gone() override;

    static void declare(TypeBuilder<CarController>& t);

private:
    bool build(Rigidbody& rb);
    void drop();

    PhysicsWorld* world_ = nullptr;
    Ref<Rigidbody> body_;
    std::unique_ptr<btVehicleRaycaster> rays_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
};

} // namespace sky
