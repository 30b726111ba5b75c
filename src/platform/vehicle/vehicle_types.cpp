/*
 * Passes the four component types to type_of one after another; a component added to this package
 * needs a line of its own here.
 */
#include "platform/vehicle/vehicle_types.h"

#include "platform/core/reflect.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_button.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/follow_camera.h"

namespace sky {
void register_vehicle_types() {
    type_of<CarController>();
    type_of<FollowCamera>();
    type_of<DrivingButton>();
    type_of<DrivingControls>();
}
} // namespace sky
