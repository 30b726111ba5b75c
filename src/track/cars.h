#pragma once
// The cars that the buttons act on besides the one being driven: the level's own car, and the
// Korva car in the Korva level.
//
// The Korva cars' own trigger component, "TriggerDetectorKorvaCars", is found through the type
// registry by name, so the lookup reads as "no Korva car" until that component is part of the
// game, and finds it once it is.

namespace sky {
class Engine;
class Rigidbody;
} // namespace sky

namespace sky::track {

/// The body of the level's car (the GameManager's selected vehicle); in a scene without a level
/// controller, the body of the car being driven. Throws MissingReference when there is none.
Rigidbody& level_car_body();

/// The body of the Korva car that came into play last while it is still active, or nullptr (no
/// Korva car yet, the last one hidden, or a car without a body).
Rigidbody* korva_car_body(const Engine& engine);

} // namespace sky::track
