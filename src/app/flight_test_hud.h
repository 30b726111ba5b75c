#pragma once
// The HUD of the flight test scene ("Flight Test"): the plane's lives and crashes, the ship's
// speed and boost, the Korva cars landed, and a banner once the ship has reached its victory
// volume, in labels every frame.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
class Text;
namespace spaceship {
class ShipController;
}
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::app {

class FlightTestHud : public Component {
    SKY_COMPONENT(FlightTestHud)
public:
    Ref<Text> livesText;                 ///< "LIVES n  CRASHES m" of the player plane
    Ref<Text> shipText;                  ///< "SHIP n m/s", and "BOOST" while boosting
    Ref<Text> carsText;                  ///< "KORVA CARS n/2"
    Ref<GameObject> victoryBanner;       ///< shown once the ship is in its victory volume
    Ref<spaceship::ShipController> ship; ///< the flyable ship

    void update() override;

    static void declare(TypeBuilder<FlightTestHud>& t);
};

/// Registers the flight test scene's types with the scene files.
void register_flight_test_types();

} // namespace sky::app
