#pragma once
// The gameplay scene's flight controls: the Korva level's plane stick with its two tuning
// sliders, the plane mode's screen, and the spaceship's stick ("Pitch") and boost button. Each
// group is hidden until its craft takes off; the craft's own set piece shows it (a timeline that
// plays when the set piece comes up), and what lands or leaves hides it again.

#include "builder/scene_builder.h"

namespace sky::content::mode1 {

namespace flight_ui {
inline const Path root = "FlightUI";
inline const Path plane_controls = "FlightUI/PlaneControls";
inline const Path plane_stick = "FlightUI/PlaneControls/PlaneStick";
inline const Path pitch_slider = "FlightUI/PlaneControls/Tuning/PitchSlider";
inline const Path roll_slider = "FlightUI/PlaneControls/Tuning/RollSlider";
inline const Path pitch_text = "FlightUI/PlaneControls/Tuning/PitchValue/Label";
inline const Path roll_text = "FlightUI/PlaneControls/Tuning/RollValue/Label";
inline const Path plane_canvas = "FlightUI/PlaneCanvas";
inline const Path ship_controls = "FlightUI/ShipControls";
inline const Path ship_stick = "FlightUI/ShipControls/Pitch";
inline const Path ship_boost = "FlightUI/ShipControls/Boost";
inline const Path ship_rotate = "FlightUI/ShipControls/Rotate";
} // namespace flight_ui

/// "FlightUI": a canvas over the driving canvas with the plane's controls and screen, both hidden
/// at the start.
ObjectBuilder flight_ui_root();
/// Adds "FlightUI" and the explosion template ("PlaneExplosion") the flights leave behind.
void add_flight(SceneBuilder& scene);

} // namespace sky::content::mode1
