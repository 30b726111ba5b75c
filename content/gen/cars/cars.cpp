#include "gen/cars/cars.h"

#include "gen/garage_cars.h"

#include <array>
#include <vector>

namespace sky::content::cars {

namespace {

struct WheelAt {
    const char* name;
    float x, z;
};
constexpr std::array<WheelAt, 4> wheels = {{{"WheelFL", -0.85f, 1.35f},
                                            {"WheelFR", 0.85f, 1.35f},
                                            {"WheelRR", 0.85f, -1.35f},
                                            {"WheelRL", -0.85f, -1.35f}}};

Json turn_state(const std::string& name, float x, float y, float z, float seconds) {
    return {{"name", name},
            {"length", seconds},
            {"curves",
             {{{"property", "localRotation"},
               {"interpolation", "smooth"},
               {"keys", {{0, 0, 0, 0}, {seconds, x, y, z}}}}}}};
}

} // namespace

// For now every car is the test car's shape in its garage paint, with the garage's top speed.
ObjectBuilder gameplay_car(int index, const std::string& name, const Path& path) {
    const GarageCar& g = garage_cars.at(static_cast<size_t>(index));
    Json positions = Json::array();
    std::vector<Path> wheel_paths;
    ObjectBuilder wheel_group("Wheels");
    for (const WheelAt& w : wheels) {
        positions.push_back({w.x, 0, w.z});
        wheel_paths.push_back(path / "Wheels" / w.name);
        wheel_group.child(
            ObjectBuilder(w.name)
                .layer(car_layer)
                .position(w.x, -0.3f, w.z)
                .component("MeshRenderer",
                           {{"mesh", "wheel"}, {"size", {0.32, 0.7, 0.7}}, {"material", "Tyre"}}));
    }
    ObjectBuilder car(name);
    car.layer(car_layer)
        .component("Rigidbody", {{"mass", 1200}, {"drag", 0.01}, {"angularDrag", 0.5}})
        .component("BoxCollider", {{"size", {1.8, 0.7, 4.2}}, {"center", {0, 0.35, 0}}})
        .component("CarController", {{"topSpeed", g.topSpeed * 0.6f},
                                     {"acceleration", 60},
                                     {"handling", 25},
                                     {"brake", 10},
                                     {"downForce", 25},
                                     {"wheelPositions", positions},
                                     {"wheelRadius", 0.35},
                                     {"suspensionLength", 0.3},
                                     {"wheels", refs(wheel_paths)}})
        .child(ObjectBuilder("Body")
                   .layer(car_layer)
                   .component("MeshRenderer", {{"mesh", "car_body"},
                                               {"size", {g.width, g.height, g.length}},
                                               {"material", "CarPaint"}})
                   .disabled_component("Animator", {{"states",
                                                     {turn_state("Rotation", 0, 360, 0, 1.2f),
                                                      turn_state("FwdFlip", 360, 0, 0, 1.0f),
                                                      turn_state("SideFlip", 0, 0, 360, 1.0f)}}}))
        .child(std::move(wheel_group))
        .child(ObjectBuilder("Sounds"));
    return car;
}

} // namespace sky::content::cars
