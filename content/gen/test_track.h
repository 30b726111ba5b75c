#pragma once
// The test track of "Test Scene 1": a drivable sandbox for the physics, the car and the track
// code. An elevated deck runs along +z: a long straight, a ramp, a gap and a landing slope that
// runs out to a wall, all static triangle meshes; rails along the sides; a fall volume under
// everything, the gap too; checkpoint gates, lines of coins, a boost pad, a camera stretch,
// the stunt volumes over the ramp and the gap, and the finish; props that spin, swing and
// scroll; a wall of crates across the run-out; one car at the start with its track dispatcher,
// follow camera, driving controls and boost, the HUD and the sounds.
// The same scene serves the drive tests, the determinism test and the physics benchmark.
//
// Layers: the track and its volumes are on layer 0, the cars on layer `car_layer`.

#include "builder/scene_builder.h"

#include <string>

namespace sky::content {

namespace track {
inline constexpr float deck = 20;               ///< height of the road surface on the flat
inline constexpr float half_width = 8;          ///< the road is 16 m wide
inline constexpr float straight_end = 400;      ///< z where the ramp starts
inline constexpr float ramp_end = 430;          ///< z of the ramp's lip
inline constexpr float ramp_rise = 5;           ///< the lip is this much above the deck
inline constexpr float landing_start = 450;     ///< z where the landing slope starts, after the gap
inline constexpr float landing_drop = 3;        ///< the landing starts this much above the deck
inline constexpr float landing_flat = 500;      ///< z where the landing slope meets the deck
inline constexpr float end = 700;               ///< z of the end wall
inline constexpr float first_checkpoint = 20;   ///< z of the checkpoint gate after the start
inline constexpr float second_checkpoint = 250; ///< z of the checkpoint gate before the ramp
inline constexpr float boost_pad = 300;         ///< z of the middle of the 40 m boost pad
inline constexpr float run_out_checkpoint = 512; ///< z of the silent checkpoint after the landing
inline constexpr float finish = 650;             ///< z of the finish volume
/// The right lane, from this x to the right edge, holds the volumes a player steers into.
inline constexpr float right_lane = 2.5f;
inline constexpr int car_layer = 8;
} // namespace track

/// Adds the track, its volumes, the car, the follow camera and the driving controls to `scene`,
/// and the car as the template "Car" for copies.
void add_test_track(SceneBuilder& scene);

/// The test car, its origin at (x, y, z): 1200 kg, top speed 120 km/h.
ObjectBuilder test_car(const std::string& name, float x, float y, float z);

} // namespace sky::content
