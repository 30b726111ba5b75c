#pragma once
// A flat test ground of triangles and cars built in a few lines.

#include "platform/physics/physics_fixture.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_types.h"

namespace sky::test {

class VehicleFixture : public PhysicsFixture {
protected:
    VehicleFixture() { register_vehicle_types(); }
    ~VehicleFixture() override { VehicleRegistry::set_player(nullptr); }

    /// A flat square of two triangles, 2·half wide, its top at y = 0.
    GameObject& ground(float half = 500) {
        GameObject& g = object("Ground");
        g.set_active(false);
        auto& m = g.add_component<MeshCollider>();
        m.mesh.vertices = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
        m.mesh.triangles = {0, 1, 2, 0, 2, 3};
        g.set_active(true);
        return g;
    }
    /// A 1200 kg car with a 1.8 × 0.7 × 4.2 m body above its origin, facing `yaw` degrees.
    CarController& car(const std::string& name, const Vec3& at, float yaw = 0,
                       float top_speed = 100) {
        GameObject& o = object(name);
        o.set_active(false);
        o.transform().local_position = at;
        o.transform().local_rotation = math::euler(0, yaw, 0);
        auto& box = o.add_component<BoxCollider>();
        box.size = Vec3(1.8f, 0.7f, 4.2f);
        box.center = Vec3(0, 0.35f, 0);
        auto& rb = o.add_component<Rigidbody>();
        rb.mass = 1200;
        rb.drag = 0.01f;
        rb.angularDrag = 0.5f;
        auto& c = o.add_component<CarController>();
        c.topSpeed = top_speed;
        c.acceleration = 60;
        o.set_active(true);
        return c;
    }
    static Rigidbody& body(CarController& c) { return *c.body(); }
    static float heading(const CarController& c) {
        const Vec3 f = c.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    /// Steps until the car has settled on its wheels.
    void settle() { steps(100); }
};

} // namespace sky::test
