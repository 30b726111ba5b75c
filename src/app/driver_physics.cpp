/*
 * Lets driver commands read and act on the running physics: hold driving buttons, inspect bodies,
 * hash their poses, set gravity and cast rays. One registration call puts the handlers into the
 * driver's table, and each handler looks up its objects, bodies or world afresh when it runs, so
 * no pointer is kept between commands. Small helpers turn vectors, rotations and bodies into JSON.
 * Bad arguments and missing targets are thrown as DriverError, which becomes the command's failed
 * answer.
 */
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

Json vec_json(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}
// The order is x, y, z, w, with the scalar part last; glm's own quaternion constructor takes w
// first.
Json quat(const Quat& q) {
    return Json::array({q.x, q.y, q.z, q.w});
}

// Turns a missing world into a DriverError, so the gravity and raycast handlers can use the
// reference without a null check.
PhysicsWorld& world() {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) throw DriverError("this run has no physics world");
    return *w;
}

// The driving button a command names: by "path", or the active one whose object has "name".
DrivingButton& button_at(Driver& driver, const Json& cmd) {
    // "path" wins when a command has both keys, and "name" is then not read at all.
    if (cmd.contains("path")) {
        GameObject& o = driver.object_at(cmd);
        auto* b = o.get_component<DrivingButton>();
        if (!b) throw DriverError("'" + o.path() + "' is not a driving button");
        return *b;
    }
    const std::string name = Driver::text_arg(
        cmd, "name", "a button's name: \"Gas\", \"Brake\", \"NoS\", \"Left\" or \"Right\"");
    DrivingButton* inactive = nullptr;
    // Several objects may share a name. Those without a DrivingButton are passed over and the
    // first active button wins; an inactive one is only remembered, as a later match may still be
    // active.
    for (GameObject* o : Engine::current().find_all_named(name)) {
        auto* b = o->get_component<DrivingButton>();
        if (!b) continue;
        if (b->active_and_enabled()) return *b;
        inactive = b;
    }
    if (inactive) return *inactive; // let go of a hidden one; a press then says it is hidden
    throw DriverError("no driving button named '" + name + "'");
}

Json body_state(const Rigidbody& b) {
    return Json{{"position", vec_json(b.position())},
                {"rotation", quat(b.rotation())},
                {"velocity", vec_json(b.velocity())},
                {"angularVelocity", vec_json(b.angular_velocity())},
                {"kinematic", b.is_kinematic()},
                {"sleeping", b.sleeping()},
                {"inWorld", b.in_world()},
                {"mass", b.mass},
                {"drag", b.drag}};
}

} // namespace

void add_physics_commands(Driver& driver) {
    // The field is left out, not sent as zero, when the object has no Rigidbody or its body is not
    // in the world.
    driver.add_pose_extra([](GameObject& o, Json& answer) {
        if (auto* b = o.get_component<Rigidbody>(); b && b->in_world())
            answer["velocity"] = vec_json(b->velocity());
    });

    // {"cmd":"button","name":"Gas","down":true}: holds the button (or lets go with false), as a
    // finger on it would, until the next command for it.
    driver.add_command(
        "button",
        "holds the on-screen driving button \"name\" (or \"path\"), or lets go with \"down\":false",
        [&driver](const Json& cmd) {
            DrivingButton& b = button_at(driver, cmd);
            const bool down = Driver::bool_arg(cmd, "down", true);
            // Only a press is refused on an inactive button. A release goes through, so a button
            // that was hidden while held can still be let go.
            if (down && !b.active_and_enabled())
                throw DriverError("'" + b.game_object().path() +
                                  "' is not active: nothing to press");
            guarded(&b, down ? "Press" : "Release", [&] { down ? b.Press() : b.Release(); });
            // "pressed" is read back from the button after the call, so the answer tells its real
            // state and not the one asked for.
            return Json{{"path", object_path(b.game_object())}, {"pressed", b.pressed}};
        });

    driver.add_command("body", "the Rigidbody of the object at \"path\": pose, velocities, state",
                       [&driver](const Json& cmd) {
                           GameObject& o = driver.object_at(cmd);
                           auto* b = o.get_component<Rigidbody>();
                           if (!b) throw DriverError("'" + o.path() + "' has no Rigidbody");
                           return body_state(*b);
                       });

    driver.add_command(
        "bodies", "the \"count\" of bodies in the world and a \"hash\" of their poses",
        [](const Json&) {
            size_t n = 0;
            // Rigidbody components that are not in the world are left out of the count.
            for (Component* c : Engine::current().find_components(type_of<Rigidbody>()))
                if (static_cast<Rigidbody*>(c)->in_world()) ++n;
            // Sixteen hex digits for 64 bits, plus the closing zero. The hash goes out as text
            // because JSON readers that keep numbers as doubles lose digits above 2^53.
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx",
                          static_cast<unsigned long long>(pose_hash(Engine::current())));
            return Json{{"count", n}, {"hash", hex}};
        });

    driver.add_command("gravity",
                       "the world's \"gravity\"; sets it to \"set\" [x, y, z] when given",
                       [](const Json& cmd) {
                           PhysicsWorld& w = world();
                           // The answer below is read from the world after this, so it shows the
                           // new gravity when "set" was given and the current one otherwise.
                           if (cmd.contains("set")) w.set_gravity(Driver::vec3_arg(cmd, "set"));
                           return Json{{"gravity", vec_json(w.gravity())}};
                       });

    // {"cmd":"raycast","from":[x,y,z],"direction":[x,y,z],"distance":D,"mask":M,"triggers":false}
    driver.add_command(
        "raycast",
        "the closest collider hit from \"from\" along \"direction\" (\"distance\", \"mask\", "
        "\"triggers\")",
        [](const Json& cmd) {
            const Vec3 from = Driver::vec3_arg(cmd, "from");
            const Vec3 dir = Driver::vec3_arg(cmd, "direction");
            float distance = 1000;
            if (cmd.contains("distance")) {
                const float d = Driver::float_value(cmd["distance"], "distance");
                // Written as a negated test so that NaN is refused along with zero and negative
                // distances.
                if (!(d > 0)) throw DriverError("\"distance\": must be above 0");
                // Longer rays are cut without an error: 250000 becomes 100000. Without "distance"
                // the ray keeps the default of 1000.
                distance = std::min(d, 1.0e5f);
            }
            LayerMask mask = all_layers;
            if (cmd.contains("mask")) {
                // -1 and 4294967295 alike name every layer.
                const int64_t m = Driver::whole_value(cmd["mask"], "mask");
                // Accepts the signed and unsigned 32-bit ranges together, -2147483648 to
                // 4294967295; 4294967296 is refused rather than losing its high bits in the cast.
                if (m < std::numeric_limits<int32_t>::min() ||
                    m > std::numeric_limits<uint32_t>::max())
                    throw DriverError("\"mask\": a 32-bit layer mask (-1: every layer), got " +
                                      std::to_string(m));
                mask = static_cast<LayerMask>(m);
            }
            const bool triggers = Driver::bool_arg(cmd, "triggers", false);
            // A zero vector gives the ray no direction. This comes before world(), so a bad
            // argument is reported even in a run without physics.
            if (glm::length(dir) == 0) throw DriverError("\"direction\" must not be zero");
            auto hit = world().raycast(from, dir, distance, mask,
                                       triggers ? QueryTriggers::collide : QueryTriggers::ignore);
            // A miss is a successful answer with "hit" false and no other fields, so callers must
            // check "hit" before reading "path" or "point".
            if (!hit) return Json{{"hit", false}};
            return Json{{"hit", true},
                        {"path", object_path(hit->object())},
                        {"point", vec_json(hit->point)},
                        {"normal", vec_json(hit->normal)},
                        {"distance", hit->distance}};
        });
}

} // namespace sky::app
