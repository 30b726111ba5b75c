#include "platform/vehicle/vehicle_registry.h"

#include "platform/core/object.h"
#include "platform/vehicle/car_controller.h"

namespace sky {

namespace {
// A checked reference: a destroyed car reads as none.
Ref<CarController>& registered() {
    static Ref<CarController> car;
    return car;
}
} // namespace

CarController* VehicleRegistry::player() {
    return registered().get();
}

void VehicleRegistry::set_player(CarController* car) {
    registered() = car;
}

} // namespace sky
