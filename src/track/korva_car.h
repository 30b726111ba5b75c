#pragma once
// The Korva car being driven in the Korva level, for the buttons that also act on it (the boost
// and brake drag). The Korva cars' own trigger component, "TriggerDetectorKorvaCars", is found
// through the type registry by name, so this reads as "no Korva car" until that component is
// part of the game, and finds it once it is.

namespace sky {
class Engine;
class Rigidbody;
} // namespace sky

namespace sky::track {

/// The body of the Korva car that came into play last and is still active, or nullptr (no such
/// component type, no such car, or a car without a body).
Rigidbody* korva_car_body(const Engine& engine);

} // namespace sky::track
