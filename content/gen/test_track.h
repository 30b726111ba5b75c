#pragma once
// The test track of "Test Scene 1": a drivable sandbox for the physics and the car. An elevated
// deck runs along +z: a long straight, a ramp, a gap and a landing slope that runs out to a wall,
// all static triangle meshes; rails along the sides; a fall volume below everything; a few
// tagged volumes on the way; a wall of crates across the run-out; one car at the start with its
// follow camera and driving controls.
// The same scene serves the drive tests, the determinism test and the physics benchmark.
//
// Layers: the track and its volumes are on layer 0, the cars on layer `car_layer`.

#include "builder/scene_builder.h"

#include <string>

namespace sky::content {

namespace track {
inline constexpr float deck = 20;           ///< height of the road surface on the flat
inline constexpr float half_width = 8;      ///< the road is 16 m wide
inline constexpr float straight_end = 400;  ///< z where the ramp starts
inline constexpr float ramp_end = 430;      ///< z of the ramp's lip
inline constexpr float ramp_rise = 5;       ///< the lip is this much above the deck
inline constexpr float landing_start = 450; ///< z where the landing slope starts, after the gap
inline constexpr float landing_drop = 3;    ///< the landing starts this much above the deck
inline constexpr float landing_flat = 500;  ///< z where the landing slope meets the deck
inline constexpr float end = 700;           ///< z of the end wall
inline constexpr int car_layer = 8;
} // namespace track

/// Adds the track, its volumes, the car, the follow camera and the driving controls to `scene`,
/// and the car as the template "Car" for copies.
void add_test_track(SceneBuilder& scene);

/// The test car, its origin at (x, y, z): 1200 kg, top speed 120 km/h.
ObjectBuilder test_car(const std::string& name, float x, float y, float z);

} // namespace sky::content
