// The plane set piece: the player plane, its camera, respawn point and hurdles; the escorts; the
// crash ground, the landing arch and the launch pad of the Korva cars.

#include "gen/flight/flight.h"
#include "gen/flight/looks.h"

namespace sky::content::flight {

namespace {

// A gate across the plane's way: four "PlaneHurdles" bars round an opening, the bars drawn as
// striped beams and the opening marked by a thin ring of lamps at its corners.
ObjectBuilder hurdle(const std::string& name, float z) {
    // The bars are laid out outside the opening, so its full width stays free. With an opening of
    // 20 and bars of 2, a bar's centre sits at (20 + 2) / 2 = 11 and its inner face at 10, half
    // the opening. Outer is then 24.
    const float o = hurdle_opening, b = hurdle_bar;
    const float outer = o + 2 * b;
    ObjectBuilder gate(name);
    gate.position(0, 0, z);
    struct Bar {
        const char* name;
        float x, y, sx, sy;
    };
    // Top and bottom run the outer width and so fill the corners; left and right are only as tall
    // as the opening, so no two bars overlap. Each trigger box and its mesh take the same size,
    // which keeps the part that counts as a hit equal to the part that is seen.
    for (const Bar& bar :
         {Bar{"Top", 0, (o + b) / 2, outer, b}, Bar{"Bottom", 0, -(o + b) / 2, outer, b},
          Bar{"Left", -(o + b) / 2, 0, b, o}, Bar{"Right", (o + b) / 2, 0, b, o}})
        gate.child(volume(bar.name, "PlaneHurdles", {0, 0, 0}, {bar.sx, bar.sy, b})
                       .position(bar.x, bar.y, 0)
                       .component("MeshRenderer", looks("box", {bar.sx, bar.sy, b}, "Barrier")));
    // The lamps sit on the -Z face, the side a plane heading +Z sees first, with their centres 0.2
    // in front of the bars. They carry no collider, so they narrow the opening only to the eye.
    for (const float x : {-1.0f, 1.0f})
        for (const float y : {-1.0f, 1.0f})
            gate.child(ObjectBuilder(std::string("Lamp") + (y > 0 ? "Top" : "Bottom") +
                                     (x > 0 ? "Right" : "Left"))
                           .position(x * o / 2, y * o / 2, -b / 2 - 0.2f)
                           .component("MeshRenderer", looks("sphere", {1.2, 1.2, 1.2}, "Lamp")));
    return gate;
}

} // namespace

// The refs to the plane, its engine and its spawn point are built from `at`, so it must be the
// scene path of the "PlaneComponents" object returned here. The plane, camera, spawn point and
// gates are its children, and `place` moves and turns them together.
ObjectBuilder plane_set_piece(const Path& at, Place place, const PlaneUi& ui,
                              const PlaneLanding& landing) {
    const Path plane_path = at / "PlayerPlane";
    ObjectBuilder set_piece("PlaneComponents");
    placed(set_piece, place);

    ObjectBuilder plane("PlayerPlane");
    // Speed is divided by the 0.02 s step because the controller multiplies by it again: a
    // plane_speed of 40 is stored as 2000, and 2000 × 0.02 gives 40 m/s. The engine sound's
    // fullSpeed is compared with real speed, so it takes plane_speed undivided.
    plane.tag("Player")
        .component("Rigidbody",
                   {{"mass", 900}, {"drag", 0}, {"angularDrag", 5}, {"useGravity", false}})
        .component("BoxCollider", {{"size", {8.5, 1.8, 6.5}}})
        .component("AxisControls", {{"lerpMultilpier", 2.5},
                                    {"maxAngle", 35},
                                    // The body's velocity is forward × step × speed.
                                    {"speed", plane_speed / 0.02f},
                                    {"joystick", ref(ui.joystick)},
                                    {"testPitch", ref(ui.pitchSlider)},
                                    {"testRoll", ref(ui.rollSlider)},
                                    {"Pitch_text", ref(ui.pitchText)},
                                    {"Roll_text", ref(ui.rollText)}})
        .component("TriggerDetectorPlane",
                   {{"carSpawnPositon", ref(landing.carSpawn)},
                    {"carSpawnParticleSystem", refs(landing.bursts)},
                    {"korvaModeCars", refs(landing.korvaCars)},
                    {"planeExplosionEffect", template_ref(landing.explosion)},
                    {"planeSpawnPositon", ref(at / "PlaneSpawn")},
                    {"planeControlCanvas", ref(ui.controlCanvas)},
                    {"planeCanvas", ref(ui.planeCanvas)},
                    {"drivingButtons", refs(ui.drivingButtons)}})
        .component("FlightEngineSound", {{"source", ref(plane_path / "Engine")},
                                         {"body", ref(plane_path)},
                                         {"idleVolume", 0.3},
                                         {"fullVolume", 0.8},
                                         {"fullSpeed", plane_speed}})
        .child(ObjectBuilder("Look").component(
            "MeshRenderer", looks("plane", {9, 2.4, 7}, paint({0.95, 0.55, 0.1}))))
        .child(ObjectBuilder("Engine").component(
            "AudioSource", {{"clip", "PlaneEngine"}, {"loop", true}, {"volume", 0.3}}));
    // The plane has no position of its own, so it starts at the set piece's origin, level with the
    // centres of the gates.
    set_piece.child(plane);

    // The chase view: behind and above, turning with the plane's heading only, so a bank tilts
    // the plane in the picture rather than the horizon.
    set_piece.child(ObjectBuilder("PlaneCam")
                        .component("VirtualCamera", {{"priority", 20},
                                                     {"follow", ref(plane_path)},
                                                     {"lookAt", ref(plane_path)},
                                                     {"followOffset", {0, 5, -18}},
                                                     {"lookAtOffset", {0, 1.5, 0}},
                                                     {"followSpace", "yaw"},
                                                     {"fieldOfView", 60}}));
    // A sibling of the plane, not its child, so it stays put while the plane flies off. At 40
    // behind the start it leaves a longer run-up: 190 to a gate that stands 150 ahead.
    set_piece.child(ObjectBuilder("PlaneSpawn").position(0, 0, -40));

    ObjectBuilder hurdles("Hurdles");
    // Counting from i + 1 puts the first gate one spacing ahead instead of on top of the plane.
    for (int i = 0; i < hurdle_count; ++i)
        hurdles.child(hurdle("Hurdle" + std::to_string(i + 1), hurdle_spacing * float(i + 1)));
    set_piece.child(hurdles);
    return set_piece;
}

// The cart finds its track through `at`, which must be the path of the escort object itself. The
// look hangs under the cart and moves with it. There is no body or collider, so an escort can't be
// hit.
ObjectBuilder escort_plane(const std::string& name, const Path& at, Place place,
                           const std::vector<std::vector<float>>& points, float speed) {
    Json pts = Json::array();
    for (const auto& p : points)
        pts.push_back(p);
    ObjectBuilder escort(name);
    placed(escort, place);
    escort.child(ObjectBuilder("Path").component("DollyTrack", {{"points", pts}, {"looped", true}}))
        .child(ObjectBuilder("Cart")
                   .component("DollyCart", {{"path", ref(at / "Path")}, {"speed", speed}})
                   .child(ObjectBuilder("Look").component(
                       "MeshRenderer", looks("plane", {8, 2.2, 6.5}, paint({0.7, 0.75, 0.8})))));
    return escort;
}

// The top of the volume lies at the place's height. At 100 m/s a dive covers 2 m in a 0.02 s step,
// less than the 5 m depth, so it can't skip the volume between two steps. A trigger holds nothing
// up, hence the separate surface when `solid` is set.
ObjectBuilder crash_ground(const std::string& name, Place place, float width, float length,
                           bool solid) {
    // The volume reaches 5 m down from the top, so a plane diving fast still meets it.
    ObjectBuilder ground = volume(name, "Ground", {0, -2.5f, 0}, {width, 5, length});
    placed(ground, place);
    if (solid) {
        const float w = width / 2, l = length / 2;
        // The index order makes both triangles face up: for 0, 2, 1 the edges (2w, 0, 2l) and (2w,
        // 0, 0) have the cross product (0, 4wl, 0). Swapping two indices would turn that face
        // down.
        const Json mesh = {{"vertices", {{-w, 0, -l}, {w, 0, -l}, {w, 0, l}, {-w, 0, l}}},
                           {"triangles", {0, 2, 1, 0, 3, 2}}};
        ground.child(ObjectBuilder("Surface").component("MeshCollider", {{"mesh", mesh}}));
    }
    return ground;
}

// The trigger spans heights 10 to 50, so whatever drives along the ground passes beneath it.
ObjectBuilder landing_arch(const std::string& name, Place place) {
    ObjectBuilder arch = volume(name, "CarModeOn", {0, 30, 0}, {30, 40, 6});
    placed(arch, place);
    // Posts 2 wide at ±16 have their inner faces at ±15, flush with the sides of the 30 wide
    // trigger. They are drawn only and stop nothing.
    for (const float x : {-1.0f, 1.0f})
        arch.child(ObjectBuilder(x < 0 ? "PostLeft" : "PostRight")
                       .position(x * 16, 25, 0)
                       .component("MeshRenderer", looks("box", {2, 50, 2}, "Metal")));
    // At 34 wide the banner ends level with the posts' outer faces, and its underside at 49.75
    // sinks slightly into their tops at 50.
    arch.child(ObjectBuilder("Banner").position(0, 51, 0).component(
        "MeshRenderer", looks("box", {34, 2.5, 1}, "Checkpoint")));
    return arch;
}

// The trigger reaches from the ground to 4 up, low enough for a car to drive into.
ObjectBuilder launch_pad(const std::string& name, Place place) {
    ObjectBuilder pad = volume(name, "PlaneComponentsOn", {0, 2, 0}, {16, 4, 8});
    placed(pad, place);
    // The quad is raised 0.03 so it doesn't flicker against ground at the same height. The launch
    // point is 60 beyond the pad and turned by 180, so a plane put there heads back over it: an
    // unturned pad at z = 820 launches from z = 880 towards -Z.
    pad.child(ObjectBuilder("Look")
                  .position(0, 0.03f, 0)
                  .component("MeshRenderer", looks("quad", {16, 1, 8}, "Checker")))
        .child(ObjectBuilder("LaunchPoint").position(0, 40, 60).rotation(0, 180, 0));
    return pad;
}

ObjectBuilder spawn_bursts(const std::string& name, Place place) {
    ObjectBuilder bursts(name);
    placed(bursts, place);
    // Three emitters at heights 1, 2.5 and 4 cover a column. They don't play on awake and have no
    // steady rate, so nothing shows until they are played through the refs the plane holds.
    for (int k = 0; k < 3; ++k)
        bursts.child(ObjectBuilder("Burst" + std::to_string(k))
                         .position(0, 1 + 1.5f * float(k), 0)
                         .component("ParticleSystem", {{"playOnAwake", false},
                                                       {"looping", false},
                                                       {"duration", 0.1},
                                                       {"emissionRate", 0},
                                                       {"burst", 40},
                                                       {"startLifetime", 0.6},
                                                       {"startSpeed", 7},
                                                       {"spread", 90},
                                                       {"startSize", 0.6},
                                                       {"endSize", 0.1},
                                                       {"startColor", {0.4, 0.8, 1, 1}},
                                                       {"endColor", {0.2, 0.4, 1, 0}},
                                                       {"additive", true}}));
    return bursts;
}

// It takes no place because it is a template, referred to with template_ref and positioned when
// spawned. The sound starts by itself on awake. The last particles fade about 1.25 s after the
// start (0.15 + 1.1), so removing a spawned copy sooner would cut the effect short.
ObjectBuilder explosion_template(const std::string& name) {
    return ObjectBuilder(name)
        .component("ParticleSystem", {{"looping", false},
                                      {"duration", 0.15},
                                      {"emissionRate", 0},
                                      {"burst", 90},
                                      {"startLifetime", 1.1},
                                      {"startSpeed", 14},
                                      {"spread", 180},
                                      {"gravity", 2},
                                      {"startSize", 2.2},
                                      {"endSize", 0.3},
                                      {"startColor", {1, 0.75, 0.25, 1}},
                                      {"endColor", {0.5, 0.15, 0.05, 0}},
                                      {"additive", true}})
        .component("AudioSource", {{"clip", "Explosion"}, {"playOnAwake", true}, {"volume", 0.9}});
}

} // namespace sky::content::flight
