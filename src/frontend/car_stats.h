#pragma once
// A car's data for the garage: its name and class, its four stats and its price in coins. One
// sits on each car model of the menu's garage.

#include "platform/core/component.h"

#include <string>

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::frontend {

class CarStats : public Component {
    SKY_COMPONENT(CarStats)
public:
    // The garage's bars span these scales: a stat divided by its scale is its normalised value.
    static constexpr float top_speed_scale = 300;
    static constexpr float handling_scale = 40;
    static constexpr float acceleration_scale = 100;
    static constexpr float nitro_scale = 30;

    std::string vehicleName;   ///< display name (the garage does not show it)
    std::string vechicleClass; ///< class of the car (the garage does not show it)
    float topSpeed = 0;        ///< 0..300
    float handling = 0;        ///< 0..40
    float accleration = 0;     ///< 0..100
    float nitro = 0;           ///< 0..30
    int carPrice = 0;          ///< in coins

    static void declare(TypeBuilder<CarStats>& t);
};

} // namespace sky::frontend
