#pragma once
// A scene fixture with a physics world: floors, boxes, balls and volumes in a line each, and
// frames of exactly one physics step.

#include "platform/core/fixture.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace sky::test {

/// Logs the trigger events its object receives as "<object>.enter <other object>" and
/// "<object>.exit <other object>". With `disable_on_exit` it switches off the collider it left.
class TriggerLog : public Component {
    SKY_COMPONENT(TriggerLog)
public:
    bool disable_on_exit = false;
    void on_trigger_enter(Collider& other) override {
        journal().push_back(game_object().name() + ".enter " + other.game_object().name());
    }
    void on_trigger_exit(Collider& other) override {
        journal().push_back(game_object().name() + ".exit " + other.game_object().name());
        if (disable_on_exit) other.set_enabled(false);
    }
};

class PhysicsFixture : public SceneFixture {
protected:
    PhysicsFixture() {
        register_physics_types();
        type_of<TriggerLog>();
        engine.add_system(&world);
    }
    ~PhysicsFixture() override { engine.remove_system(&world); }

    /// A static box (a floor or a wall) centred at `at`.
    GameObject& wall(const std::string& name, const Vec3& at, const Vec3& size) {
        GameObject& o = object(name);
        o.transform().local_position = at;
        o.add_component<BoxCollider>().size = size;
        return o;
    }
    /// A trigger volume box with a TriggerLog.
    GameObject& volume(const std::string& name, const Vec3& at, const Vec3& size,
                       const Vec3& euler = Vec3(0)) {
        GameObject& o = object(name);
        o.transform().local_position = at;
        o.transform().local_rotation = math::euler(euler);
        auto& b = o.add_component<BoxCollider>();
        b.size = size;
        b.set_trigger(true);
        o.add_component<TriggerLog>();
        return o;
    }
    /// A dynamic ball of radius 0.5 with a TriggerLog.
    Rigidbody& ball(const std::string& name, const Vec3& at, float mass = 1, bool gravity = true) {
        GameObject& o = object(name);
        o.transform().local_position = at;
        o.add_component<SphereCollider>();
        o.add_component<TriggerLog>();
        auto& rb = o.add_component<Rigidbody>();
        rb.set_mass(mass);
        rb.set_use_gravity(gravity);
        return rb;
    }
    /// A dynamic box body.
    Rigidbody& crate(const std::string& name, const Vec3& at, const Vec3& size = Vec3(1),
                     float mass = 1) {
        GameObject& o = object(name);
        o.transform().local_position = at;
        o.add_component<BoxCollider>().size = size;
        auto& rb = o.add_component<Rigidbody>();
        rb.set_mass(mass);
        return rb;
    }
    /// Frames of exactly one physics step each.
    void steps(int n) { step(n, engine.clock().fixed_step); }

    PhysicsWorld world;
};

} // namespace sky::test
