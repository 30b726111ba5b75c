#include "spaceship/spaceship_types.h"

#include "platform/core/reflect.h"
#include "spaceship/axis_controls.h"
#include "spaceship/flight_engine_sound.h"
#include "spaceship/joystick_keys.h"
#include "spaceship/scripted_moves.h"
#include "spaceship/ship_controller.h"

namespace sky::spaceship {

void register_spaceship_types() {
    // The flyable ship and the joystick craft.
    type_of<ShipController>();
    type_of<AxisControls>();
    // The scripted flight and its hazards.
    type_of<SpaceShipMoveToSpace>();
    type_of<TriggerDetectorAsteriod>();
    type_of<TriggerDetectorForSpaceShip>();
    type_of<MoveWithSpaceShip>();
    // The keyboard and gamepad on a craft's stick, and the engine's sound.
    type_of<JoystickKeys>();
    type_of<FlightEngineSound>();
}

} // namespace sky::spaceship
