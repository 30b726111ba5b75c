// A computer-driven rival car on a loop of waypoints, moved without physics.

#include "gen/flight/flight.h"
#include "gen/flight/looks.h"

#include <cmath>

namespace sky::content::flight {

std::vector<ObjectBuilder> rival_car(const std::string& name, const Path& parent, Place place,
                                     const std::vector<std::vector<float>>& points, float speed) {
    const std::string path_name = name + "Path";
    ObjectBuilder path(path_name);
    placed(path, place);
    std::vector<Path> waypoints;
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string wp = "WP" + std::to_string(i);
        path.child(ObjectBuilder(wp).position(points[i][0], 0, points[i][1]));
        waypoints.push_back(parent / path_name / wp);
    }
    // At waypoint 0, facing waypoint 1, both turned with the path's heading.
    ObjectBuilder car(name);
    const float yaw = place.yaw / 57.2957795f;
    const float px = points[0][0] * std::cos(yaw) + points[0][1] * std::sin(yaw);
    const float pz = -points[0][0] * std::sin(yaw) + points[0][1] * std::cos(yaw);
    const float dx = points[1][0] - points[0][0], dz = points[1][1] - points[0][1];
    placed(car,
           {place.x + px, place.y, place.z + pz, place.yaw + std::atan2(dx, dz) * 57.2957795f});
    // The car's look is offset so its wheels stand on the path's height.
    car.component("DummyMotion",
                  {{"speed", speed}, {"tolerance", 1.5}, {"wayPoint", refs(waypoints)}})
        .child(ObjectBuilder("Body").component(
            "MeshRenderer", looks("car_body", {1.8, 1.25, 4.2}, "CarPaintBlue")));
    for (const float x : {-0.8f, 0.8f})
        for (const float z : {-1.35f, 1.35f})
            car.child(ObjectBuilder(std::string("Wheel") + (z > 0 ? "Front" : "Rear") +
                                    (x > 0 ? "Right" : "Left"))
                          .position(x, 0.35f, z)
                          .component("MeshRenderer", looks("wheel", {0.32, 0.7, 0.7}, "Tyre")));
    return {path, car};
}

} // namespace sky::content::flight
