#pragma once
// The game's sounds, made from code: oscillators, noise, envelopes and a small formant voice for
// the countdown. Every recipe is deterministic.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sky::synth {

struct Recipe {
    std::string name;
    std::function<std::vector<int16_t>()> make;
};

/// Adds the cars' clips: "CarEngine", "CarEngineV8", "CarEngineRace" (loops), "TyreSqueal"
/// (loop), "LandingThump", "WindRush" (loop).
void add_car_recipes(std::vector<Recipe>& r);

/// Every built-in clip, by name.
const std::vector<Recipe>& recipes();

/// The flight sounds (synth_flight.cpp): "PlaneEngine", "ShipEngine", "Explosion".
void add_flight_recipes(std::vector<Recipe>& r);

} // namespace sky::synth
