#pragma once
// The garage's cars, in garage order. A car's index here is its index in "SelectedVehicle" and in
// "VehicleStatus" + index, so the gameplay scene's car list must hold the same cars in the same
// order. Car 0 is the one every player owns from the start.

#include <array>

namespace sky::content {

struct GarageCar {
    const char* name;            ///< display name
    const char* carClass;        ///< its class, kept with its data (the garage shows stats)
    float topSpeed;              ///< 0..300
    float handling;              ///< 0..40
    float accleration;           ///< 0..100
    float nitro;                 ///< 0..30
    int price;                   ///< coins
    const char* paint;           ///< body colour
    float width, height, length; ///< body size, metres
};

inline constexpr std::array<GarageCar, 6> garage_cars = {{
    {"Rookie", "Street", 160, 18, 45, 10, 0, "#d7261e", 1.8f, 1.25f, 4.2f},
    {"Comet", "Street", 185, 22, 55, 14, 1000, "#1f6fe5", 1.8f, 1.2f, 4.3f},
    {"Viper", "Sport", 215, 27, 66, 18, 2500, "#f2c230", 1.85f, 1.1f, 4.4f},
    {"Storm", "Sport", 240, 30, 74, 21, 5000, "#20b36b", 1.9f, 1.1f, 4.5f},
    {"Phantom", "Super", 265, 34, 85, 25, 9000, "#f5f6fa", 1.95f, 1.05f, 4.6f},
    {"Nova", "Hyper", 290, 38, 96, 29, 15000, "#a23cf0", 2.0f, 1.0f, 4.7f},
}};

} // namespace sky::content
