#pragma once
// The registry of the player vehicle: the car being driven, which the on-screen controls and
// the keyboard drive and the game reads (its speed on the HUD, its wheels, its body).
//
// A car registers itself when it is enabled while controllable (the one car a scene starts
// with, the car a level places and activates, a car that replaces it); the game may also set
// one. It stays registered while its object is inactive and reads as none once it is destroyed.

namespace sky {

class CarController;

class VehicleRegistry {
public:
    /// The player vehicle, or nullptr.
    static CarController* player();
    static void set_player(CarController* car);
};

} // namespace sky
