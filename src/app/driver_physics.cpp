#include "app/driver_physics.h"

#include "app/driver.h"
#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/driving_button.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace sky::app {

namespace {

using Json = nlohmann::json;

Json vec(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}
Json quat(const Quat& q) {
    return Json::array({q.x, q.y, q.z, q.w});
}

Vec3 read_vec(const Json& cmd, const char* key) {
    const Json& v = Driver::arg(cmd, key);
    if (!v.is_array() || v.size() != 3)
        throw DriverError(std::string("\"") + key + "\" must be [x, y, z]");
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) ||
            std::abs(v[i].get<double>()) > 1e9)
            throw DriverError(std::string("\"") + key + "\" must be [x, y, z] of finite numbers");
        out[i] = v[i].get<float>();
    }
    return out;
}

PhysicsWorld& world() {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) throw DriverError("this run has no physics world");
    return *w;
}

// The driving button a command names: by "path", or the active one whose object has "name".
DrivingButton& button_at(Driver& driver, const Json& cmd) {
    if (cmd.contains("path")) {
        GameObject& o = driver.object_at(cmd);
        auto* b = o.get_component<DrivingButton>();
        if (!b) throw DriverError("'" + o.path() + "' is not a driving button");
        return *b;
    }
    const Json& n = Driver::arg(cmd, "name");
    if (!n.is_string())
        throw DriverError(
            "\"name\" must be a button's name: \"Gas\", \"Brake\", \"NoS\", \"Left\" or \"Right\"");
    DrivingButton* inactive = nullptr;
    for (GameObject* o : Engine::current().find_all_named(n.get<std::string>())) {
        auto* b = o->get_component<DrivingButton>();
        if (!b) continue;
        if (b->active_and_enabled()) return *b;
        inactive = b;
    }
    if (inactive) return *inactive; // let go of a hidden one; a press then says it is hidden
    throw DriverError("no driving button named '" + n.get<std::string>() + "'");
}

Json body_state(const Rigidbody& b) {
    return Json{{"position", vec(b.position())},
                {"rotation", quat(b.rotation())},
                {"velocity", vec(b.velocity())},
                {"angularVelocity", vec(b.angular_velocity())},
                {"kinematic", b.is_kinematic()},
                {"sleeping", b.sleeping()},
                {"inWorld", b.in_world()},
                {"mass", b.mass},
                {"drag", b.drag}};
}

} // namespace

void add_physics_commands(Driver& driver) {
    driver.add_pose_extra([](GameObject& o, Json& answer) {
        if (auto* b = o.get_component<Rigidbody>(); b && b->in_world())
            answer["velocity"] = vec(b->velocity());
    });

    // {"cmd":"button","name":"Gas","down":true}: holds the button (or lets go with false), as a
    // finger on it would, until the next command for it.
    driver.add_command("button", [&driver](const Json& cmd) {
        DrivingButton& b = button_at(driver, cmd);
        bool down = true;
        if (cmd.contains("down")) {
            if (!cmd["down"].is_boolean()) throw DriverError("\"down\" must be true or false");
            down = cmd["down"].get<bool>();
        }
        if (down && !b.active_and_enabled())
            throw DriverError("'" + b.game_object().path() + "' is not active: nothing to press");
        guarded(&b, down ? "Press" : "Release", [&] { down ? b.Press() : b.Release(); });
        return Json{{"path", object_path(b.game_object())}, {"pressed", b.pressed}};
    });

    driver.add_command("body", [&driver](const Json& cmd) {
        GameObject& o = driver.object_at(cmd);
        auto* b = o.get_component<Rigidbody>();
        if (!b) throw DriverError("'" + o.path() + "' has no Rigidbody");
        return body_state(*b);
    });

    driver.add_command("bodies", [](const Json&) {
        size_t n = 0;
        for (Component* c : Engine::current().find_components(type_of<Rigidbody>()))
            if (static_cast<Rigidbody*>(c)->in_world()) ++n;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx",
                      static_cast<unsigned long long>(pose_hash(Engine::current())));
        return Json{{"count", n}, {"hash", hex}};
    });

    driver.add_command("gravity", [](const Json& cmd) {
        PhysicsWorld& w = world();
        if (cmd.contains("set")) w.set_gravity(read_vec(cmd, "set"));
        return Json{{"gravity", vec(w.gravity())}};
    });

    // {"cmd":"raycast","from":[x,y,z],"direction":[x,y,z],"distance":D,"mask":M,"triggers":false}
    driver.add_command("raycast", [](const Json& cmd) {
        const Vec3 from = read_vec(cmd, "from");
        const Vec3 dir = read_vec(cmd, "direction");
        float distance = 1000;
        if (cmd.contains("distance")) {
            const Json& d = cmd["distance"];
            if (!d.is_number() || !(d.get<double>() > 0))
                throw DriverError("\"distance\" must be a number above 0");
            distance = static_cast<float>(std::min(d.get<double>(), 1.0e5));
        }
        LayerMask mask = all_layers;
        if (cmd.contains("mask")) {
            const Json& m = cmd["mask"];
            if (!m.is_number_integer() || m.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                m.get<int64_t>() > std::numeric_limits<uint32_t>::max())
                throw DriverError("\"mask\" must be a 32-bit layer mask (-1: every layer)");
            mask = static_cast<LayerMask>(m.get<int64_t>());
        }
        bool triggers = false;
        if (cmd.contains("triggers")) {
            if (!cmd["triggers"].is_boolean())
                throw DriverError("\"triggers\" must be true or false");
            triggers = cmd["triggers"].get<bool>();
        }
        if (glm::length(dir) == 0) throw DriverError("\"direction\" must not be zero");
        auto hit = world().raycast(from, dir, distance, mask,
                                   triggers ? QueryTriggers::collide : QueryTriggers::ignore);
        if (!hit) return Json{{"hit", false}};
        return Json{{"hit", true},
                    {"path", object_path(hit->object())},
                    {"point", vec(hit->point)},
                    {"normal", vec(hit->normal)},
                    {"distance", hit->distance}};
    });
}

} // namespace sky::app
