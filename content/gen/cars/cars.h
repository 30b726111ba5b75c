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
/// How far below a car's origin the ground is when the car stands on its wheels.
inline constexpr float ride_height = 0.57f;

/// The visible body of car `index`: "Body", pivoting at the car's origin, with its painted
/// "Shell" (the glass, lamps and trim its children) hung a little below; the nose towards +Z.
/// The garage and the gameplay cars both show this one.
ObjectBuilder car_body(int index);
/// The wheel `w` (front left, front right, rear right, rear left) of car `index`, named as the
/// controller's wheels are, touching the ground `ride_height` below the car's origin (a driven
/// car's controller moves it to where it really hangs).
ObjectBuilder car_wheel(int index, int w);
/// Car `index`'s handling, tuned from its garage stats: the "CarController" fields of its
/// top speed, pull, steering, grip and boost, without the wheels' references.
Json car_tuning(int index);
/// The "Sounds" object of car `index`, for the car at scene path `car`: its engine, tyre, wind
/// and landing sources and the car-sound component that plays them.
ObjectBuilder car_sounds(int index, const Path& car);
/// The car-sound component's fields for car `index` (its engine's character), without the
/// references to its sources.
Json car_sound_tuning(int index);

/// Car `index` of the garage list, named `name`, at the scene path `path` (its wheels are
/// referenced through it), at rest at the origin.
ObjectBuilder gameplay_car(int index, const std::string& name, const Path& path);

} // namespace sky::content::cars
