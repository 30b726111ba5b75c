#include "track/cars.h"

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "track/trigger_detector_korva_cars.h"

namespace sky::track {

Rigidbody& level_car_body() {
    GameObject* car = nullptr;
    if (level::GameManager* gm = level::GameManager::instance.get())
        car = &*gm->selectedVehicle; // a level without its car is a broken scene
    else if (CarController* driven = VehicleRegistry::player())
        car = &driven->game_object();
    if (!car) throw MissingReference("no level car and no car being driven");
    Rigidbody* rb = car->get_component<Rigidbody>();
    if (!rb) throw MissingReference("the car '" + car->name() + "' has no Rigidbody");
    return *rb;
}

Rigidbody* korva_car_body(const Engine&) {
    // A Korva car joins play when the plane activates it and leaves it when it is hidden; the
    // one created last is the one in play.
    TriggerDetectorKorvaCars* car = TriggerDetectorKorvaCars::instance.get();
    if (!car || !car->game_object().active_in_hierarchy()) return nullptr;
    return car->game_object().get_component<Rigidbody>();
}

} // namespace sky::track
