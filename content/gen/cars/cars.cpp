#include "gen/cars/cars.h"

#include "gen/garage_cars.h"

#include <array>
#include <cmath>
#include <vector>

namespace sky::content::cars {

namespace {

// What a car looks and sounds like beyond its garage data. Shapes are the "car_body" mesh's
// shapes (1 hatchback, 2 coupe, 3 muscle car, 4 pickup, 5 wedge, 6 hyper car).
struct Build {
    int shape;
    float wheel_radius, wheel_width;
    float axle;     ///< the axles' distance from the middle, as a share of half the length
    float track_in; ///< how far the wheels sit inside the body's sides, metres
    const char* engine_clip;
    float idle_pitch, max_pitch;
    int gears;
};

constexpr std::array<Build, 6> builds = {{
    {1, 0.33f, 0.26f, 0.66f, 0.14f, "CarEngine", 0.75f, 1.75f, 5},
    {2, 0.34f, 0.28f, 0.64f, 0.14f, "CarEngine", 0.65f, 1.9f, 5},
    {3, 0.36f, 0.34f, 0.64f, 0.13f, "CarEngineV8", 0.7f, 1.6f, 4},
    {4, 0.4f, 0.34f, 0.62f, 0.14f, "CarEngineV8", 0.6f, 1.45f, 4},
    {5, 0.33f, 0.34f, 0.62f, 0.14f, "CarEngineRace", 0.6f, 1.85f, 6},
    {6, 0.34f, 0.38f, 0.63f, 0.15f, "CarEngineRace", 0.7f, 2.0f, 7},
}};
static_assert(builds.size() == garage_cars.size(), "one build for each garage car");

// The shell sits this far below the car's origin, so that its sills come down near the wheels'
// hubs while the car's collider stays where the wheels hold it.
constexpr float body_drop = 0.4f;

const std::array<const char*, 4> wheel_names = {"WheelFL", "WheelFR", "WheelRR", "WheelRL"};

const GarageCar& garage(int index) {
    return garage_cars.at(static_cast<size_t>(index));
}
const Build& build(int index) {
    return builds.at(static_cast<size_t>(index));
}

// Where wheel w hangs from: the controller's wheel positions, level with the car's origin.
Json wheel_at(int index, int w) {
    const GarageCar& g = garage(index);
    const Build& b = build(index);
    const float x = g.width / 2 - b.track_in, z = g.length / 2 * b.axle;
    const float sx = (w == 0 || w == 3) ? -1.0f : 1.0f, sz = w < 2 ? 1.0f : -1.0f;
    return {sx * x, 0, sz * z};
}

Json part(const GarageCar& g, const Build& b, int which, Json material) {
    return {{"mesh", "car_body"},
            {"size", {g.width, g.height, g.length}},
            {"params", {b.shape, which, 0, 0}},
            {"material", std::move(material)}};
}

Json turn_state(const std::string& name, float x, float y, float z, float seconds) {
    return {{"name", name},
            {"length", seconds},
            {"curves",
             {{{"property", "localRotation"},
               {"interpolation", "smooth"},
               {"keys", {{0, 0, 0, 0}, {seconds, x, y, z}}}}}}};
}

} // namespace

ObjectBuilder car_body(int index) {
    const GarageCar& g = garage(index);
    const Build& b = build(index);
    auto piece = [&](const char* name, int which, Json material) {
        return ObjectBuilder(name).layer(car_layer).component(
            "MeshRenderer", part(g, b, which, std::move(material)));
    };
    // The shell hangs under the body's pivot, the car's origin, about which the stunts turn.
    ObjectBuilder body("Body");
    body.layer(car_layer).child(
        ObjectBuilder("Shell")
            .layer(car_layer)
            .position(0, -body_drop, 0)
            .component("MeshRenderer", part(g, b, 0, {{"base", "CarPaint"}, {"color", g.paint}}))
            .child(piece("Glass", 1, "Glass"))
            .child(piece("HeadLamps", 2, "Lamp"))
            .child(piece("TailLamps", 3, {{"base", "Lamp"}, {"color", "#ff2a1f"}}))
            .child(piece("Trim", 4, {{"base", "Default"}, {"color", "#1b1d22"}})));
    return body;
}

ObjectBuilder car_wheel(int index, int w) {
    const Build& b = build(index);
    const Json at = wheel_at(index, w);
    const float d = 2 * b.wheel_radius;
    return ObjectBuilder(wheel_names.at(static_cast<size_t>(w)))
        .layer(car_layer)
        .position(at[0].get<float>(), b.wheel_radius - ride_height, at[2].get<float>())
        .component("MeshRenderer", {{"mesh", "wheel"},
                                    {"size", {b.wheel_width, d, d}},
                                    {"params", {12, 0, 0, 0}},
                                    {"material", "Tyre"}});
}

// Garage stats to handling. Top speed 160..290 on the garage's scale gives 128..200 km/h;
// acceleration 45..96 a pull of 5.7..8.8 m/s² from a standstill (0-100 in about 5 to 3.5 s);
// handling 18..38 a steering lock of 25..33 degrees and a little more grip; nitro 10..29 a boost
// that pulls from 1.6 to 2.2 times as hard and raises the top speed by a fifth to two fifths.
Json car_tuning(int index) {
    const GarageCar& g = garage(index);
    const Build& b = build(index);
    Json positions = Json::array();
    for (int w = 0; w < 4; ++w)
        positions.push_back(wheel_at(index, w));
    return {{"topSpeed", 40 + 0.55f * g.topSpeed},
            {"acceleration", 30 + 0.6f * g.accleration},
            {"handling", 18 + 0.4f * g.handling},
            {"grip", 1.8f + 0.015f * g.handling},
            {"brake", 10 + 0.1f * g.handling},
            {"boostPull", 0.3f + 0.03f * g.nitro},
            {"boostTop", 0.1f + 0.01f * g.nitro},
            {"downForce", 25},
            {"wheelPositions", positions},
            {"wheelRadius", b.wheel_radius},
            {"suspensionLength", 0.3}};
}

Json car_sound_tuning(int index) {
    const Build& b = build(index);
    return {{"idlePitch", b.idle_pitch}, {"maxPitch", b.max_pitch}, {"gears", b.gears}};
}

ObjectBuilder car_sounds(int index, const Path& car) {
    const Build& b = build(index);
    const Path sounds = car / "Sounds";
    Json fields = car_sound_tuning(index);
    fields["car"] = ref(car);
    fields["engineSound"] = ref(sounds / "Engine");
    fields["squealSound"] = ref(sounds / "Squeal");
    fields["windSound"] = ref(sounds / "Wind");
    fields["landingSound"] = ref(sounds / "Landing");
    // The loops start silent; the car-sound component raises them from the first frame.
    auto loop = [](const char* name, const char* clip) {
        return ObjectBuilder(name).component("AudioSource",
                                             {{"clip", clip}, {"loop", true}, {"volume", 0}});
    };
    ObjectBuilder group("Sounds");
    group.child(loop("Engine", b.engine_clip))
        .child(loop("Squeal", "TyreSqueal"))
        .child(loop("Wind", "WindRush"))
        .child(ObjectBuilder("Landing").component("AudioSource", {{"clip", "LandingThump"}}))
        .component("CarAudio", fields);
    return group;
}

ObjectBuilder gameplay_car(int index, const std::string& name, const Path& path) {
    const GarageCar& g = garage(index);
    std::vector<Path> wheel_paths;
    ObjectBuilder wheel_group("Wheels");
    wheel_group.layer(car_layer);
    for (int w = 0; w < 4; ++w) {
        wheel_paths.push_back(path / "Wheels" / wheel_names.at(static_cast<size_t>(w)));
        wheel_group.child(car_wheel(index, w));
    }
    Json tuning = car_tuning(index);
    tuning["wheels"] = refs(wheel_paths);

    ObjectBuilder body = car_body(index);
    body.disabled_component("Animator", {{"states",
                                          {turn_state("Rotation", 0, 360, 0, 1.2f),
                                           turn_state("FwdFlip", 360, 0, 0, 1.0f),
                                           turn_state("SideFlip", 0, 0, 360, 1.0f)}}});
    ObjectBuilder car(name);
    car.layer(car_layer)
        .component("Rigidbody", {{"mass", 1200}, {"drag", 0.01}, {"angularDrag", 0.5}})
        .component("BoxCollider",
                   {{"size", {g.width * 0.95f, 0.7, g.length * 0.95f}}, {"center", {0, 0.3, 0}}})
        .component("CarController", tuning)
        .child(std::move(body))
        .child(std::move(wheel_group))
        .child(car_sounds(index, path));
    return car;
}

} // namespace sky::content::cars
