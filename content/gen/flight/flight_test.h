#pragma once
// "Flight Test": a sandbox for the flight set pieces, opened with `skyway --scene "Flight Test"`.
//
// Two sections, one up at a time, switched with the "PLANE" and "SHIP" buttons at the top:
//   Flight (at the start)  the player plane at (0, 40, 0) heading +Z through three gates
//                          (z = 150, 300, 450), the landing arch at z = 650 that puts the player
//                          in a Korva car at z = 720, the pad at z = 820 that launches the plane
//                          again back towards the arch, the escorts, the ground (a "Ground"
//                          volume), and a rival car on a loop beside the landing.
//   Space                  the spaceship at (0, 1500, 3000) heading +Z, an asteroid field ahead
//                          of it (the first rock 120 m straight on), and the victory gate 800 m on.
// The plane's lives and crashes, the Korva cars landed, the ship's speed and boost and the
// victory show in the HUD. A level controller (switched off: it runs no level of its own) takes
// the plane's level end, as the Korva level's does: the failure panel after the third crash,
// the victory and completion panels after the third landing.
//
// Flying: the plane with its on-screen stick (bottom left), the arrow keys or W/A/S/D, or a
// gamepad's left stick; the ship with its stick and the BOOST button (Caps Lock or gamepad B
// brakes).

#include "builder/scene_builder.h"

namespace sky::content {

namespace flight_test {
inline constexpr float space_height = 1500; ///< the space section's height above the ground
inline constexpr float space_z = 3000;      ///< and its distance along +Z
} // namespace flight_test

/// Adds the flight test's objects to `scene`.
void add_flight_test(SceneBuilder& scene);

} // namespace sky::content
