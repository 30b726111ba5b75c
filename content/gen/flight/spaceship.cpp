// The flyable spaceship with its chase camera and asteroid breaker, the asteroid field and the
// victory gate.

#include "gen/flight/flight.h"
#include "gen/flight/looks.h"

#include <cmath>
#include <cstdint>

namespace sky::content::flight {

ObjectBuilder spaceship(const Path& at, Place place, const ShipUi& ui) {
    const Path cam = at / "ShipCam";
    Json fields = {{"follow_point", ref(ui.followPoint)},
                   {"myFollowPoint", ref(at / "FollowPoint")},
                   {"rotate_Slider", ref(ui.rotateSlider)},
                   {"cam", ref(cam)},
                   {"camRestPos", {0, 4, -16}},
                   {"virtualCamera", ref(cam)}};
    if (!ui.reticleFar.str().empty()) fields["reticleFar"] = ref(ui.reticleFar);
    if (!ui.reticleClose.str().empty()) fields["reticleClose"] = ref(ui.reticleClose);

    ObjectBuilder ship("Ship");
    placed(ship, place);
    // Drag bounds the speed the controller's pushes reach: about a third of the target speed
    // in m/s (27 cruising, 67 boosting, 17 braking).
    ship.component("Rigidbody",
                   {{"mass", 2000}, {"drag", 3}, {"angularDrag", 20}, {"useGravity", false}})
        .component("BoxCollider", {{"size", {7, 1.8, 9}}})
        .component("ShipController", fields)
        .component("TriggerDetectorForSpaceShip")
        .component("FlightEngineSound", {{"source", ref(at / "Engine")},
                                         {"body", ref(at)},
                                         {"idleVolume", 0.35},
                                         {"fullVolume", 1},
                                         {"fullSpeed", 70}})
        .child(ObjectBuilder("Look").component(
            "MeshRenderer", looks("spaceship", {7, 1.8, 9}, paint({0.55, 0.6, 0.7}))))
        // The drive's glow at the two nozzles.
        .child(ObjectBuilder("Exhaust")
                   .position(0, -0.1f, -4.6f)
                   .component("ParticleSystem", {{"emissionRate", 60},
                                                 {"startLifetime", 0.3},
                                                 {"startSpeed", 8},
                                                 {"direction", {0, 0, -1}},
                                                 {"spread", 6},
                                                 {"startSize", 0.9},
                                                 {"endSize", 0.1},
                                                 {"startColor", {0.4, 0.8, 1, 1}},
                                                 {"endColor", {0.2, 0.3, 1, 0}},
                                                 {"additive", true}}))
        .child(ObjectBuilder("FollowPoint").position(0, 1, 0))
        // The chase camera rides with the ship; the controller turns it towards the point ahead
        // and sways it. Its own virtual camera hands the boost's field of view to it.
        .child(ObjectBuilder("ShipCam")
                   .tag("MainCamera")
                   .position(0, 4, -16)
                   .component("Camera", {{"fieldOfView", 60}, {"far", 3000}})
                   .component("VirtualCamera", {{"priority", 30}, {"fieldOfView", 60}})
                   .component("CameraBrain"))
        // A volume round the nose: asteroids it meets blow up. It goes 2.5 s after its first.
        .child(ObjectBuilder("Breaker")
                   .position(0, 0, 2)
                   .component("SphereCollider", {{"radius", 7}, {"isTrigger", true}})
                   .component("TriggerDetectorAsteriod",
                              {{"asteriodDestruction", template_ref(ui.explosion)}}))
        .child(ObjectBuilder("Engine").component(
            "AudioSource", {{"clip", "ShipEngine"}, {"loop", true}, {"volume", 0.35}}));
    return ship;
}

ObjectBuilder asteroid_field(const std::string& name, Place place, int count, float spread,
                             float length) {
    ObjectBuilder field(name);
    placed(field, place);
    uint32_t s = 20261224u;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24); // 0..1
    };
    for (int i = 0; i < count; ++i) {
        const float size = 6 + 10 * next();
        float x = (next() - 0.5f) * spread, y = (next() - 0.5f) * spread * 0.5f,
              z = 120 + next() * length;
        if (i == 0) x = y = 0, z = 120;
        // Kinematic bodies: the breaker's volume reports bodies, and nothing pushes a rock.
        field.child(
            ObjectBuilder("Asteroid" + std::to_string(i))
                .tag("Asteriod")
                .position(x, y, z)
                .rotation(360 * next(), 360 * next(), 0)
                .component("Rigidbody", {{"mass", 5000}, {"isKinematic", true}})
                .component("SphereCollider", {{"radius", size * 0.42f}})
                .component("MeshRenderer",
                           {{"mesh", "asteroid"},
                            {"size", {size, size * (0.7f + 0.3f * next()), size}},
                            {"params", {float(i), 0.3, 0, 0}},
                            {"material", {{"base", "Pillar"}, {"color", {0.55, 0.48, 0.42, 1}}}}}));
    }
    return field;
}

ObjectBuilder victory_gate(const std::string& name, Place place) {
    ObjectBuilder gate = volume(name, "VictoryTrigger", {0, 0, 0}, {60, 60, 10});
    placed(gate, place);
    const float r = 31;
    // A ring of beacons round the gate.
    for (int k = 0; k < 12; ++k) {
        const float a = 6.2831853f * float(k) / 12;
        gate.child(ObjectBuilder("Beacon" + std::to_string(k))
                       .position(r * std::cos(a), r * std::sin(a), 0)
                       .component("MeshRenderer", looks("sphere", {3, 3, 3},
                                                        {{"base", "Lamp"},
                                                         {"color", {0.3, 1, 0.5, 1}},
                                                         {"emission", {0.3, 1, 0.5, 1}}})));
    }
    return gate;
}

} // namespace sky::content::flight
