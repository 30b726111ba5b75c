#pragma once
// The player cars of the gameplay scene, in garage order (see garage_cars.h): car `index` here is
// the car that "SelectedVehicle" = index picks.
//
// A car object has its physics body, collider and `CarController` (tuned from the garage car's
// stats) and exactly three children: 0 "Body" (the visible body, with the disabled stunt
// animator holding "Rotation", "SideFlip" and "FwdFlip"), 1 "Wheels" (the wheels the controller
// turns and steers), 2 "Sounds" (the car's own sound sources). The gameplay scene adds the rest:
// its track components, the intro rig as child 3 and the spaceship pick-up point as child 4.

#include "builder/scene_builder.h"

namespace sky::content::cars {

inline constexpr int car_layer = 8;

/// Car `index` of the garage list, named `name`, at the scene path `path` (its wheels are
/// referenced through it), at rest at the origin.
ObjectBuilder gameplay_car(int index, const std::string& name, const Path& path);

} // namespace sky::content::cars
