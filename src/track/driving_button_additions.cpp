/*
 * Static handlers hang on the driving buttons and the driving controls while the component is
 * enabled. A press changes drag at once and, if the car is airborne in the Korva level, sets a
 * direction flag on the button itself. The per-frame handler turns that flag into rotation until
 * the release handler clears it. The component keeps just the two hook handles, so the state of an
 * air turn lives in the button.
 */
#include "track/driving_button_additions.h"

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_button.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_registry.h"
#include "track/cars.h"

namespace sky::track {

namespace {

// No wheel of the car being driven touches anything (no car driven: not in the air).
bool airborne() {
    const CarController* car = VehicleRegistry::player();
    return car && car->airborne();
}

// An air turn may start: the car being driven is in the air in the Korva level.
bool air_turn_allowed() {
    const level::GameManager* gm = level::GameManager::instance.get();
    return airborne() && gm && gm->korvaMode;
}

void set_brake_drag(const Engine& engine, float drag) {
    level_car_body().set_drag(drag);
    if (Rigidbody* korva = korva_car_body(engine)) korva->set_drag(drag);
}

} // namespace

void DrivingButtonAdditions::declare(TypeBuilder<DrivingButtonAdditions>&) {
}

void DrivingButtonAdditions::on_enable() {
    buttons_ =
        DrivingButton::hooks().add({.press = &pressed, .release = &released, .frame = &frame});
    controls_ = DrivingControls::hooks().add({.brake_allowed = &brake_allowed});
}

void DrivingButtonAdditions::on_disable() {
    buttons_.reset();
    controls_.reset();
}

// The air test is made once, at the press: a button pressed on the ground starts no turn if the
// car takes off later while it is still held.
void DrivingButtonAdditions::pressed(DrivingButton& b) {
    const std::string& role = b.role();
    if (role == "Brake") {
        if (air_turn_allowed()) b.up = true;
        set_brake_drag(b.engine(), brake_drag);
    } else if (role == "Gas") {
        if (air_turn_allowed()) b.down = true;
        level_car_body().set_drag(driving_drag);
    } else if (role == "Right") {
        if (air_turn_allowed()) b.right = true;
    } else if (role == "Left") {
        if (air_turn_allowed()) b.left = true;
    }
}

// Flags are cleared without asking whether a turn had started, since clearing an unset one changes
// nothing.
void DrivingButtonAdditions::released(DrivingButton& b) {
    const std::string& role = b.role();
    if (role == "Brake") {
        b.up = false;
        set_brake_drag(b.engine(), driving_drag);
    } else if (role == "Gas") {
        b.down = false;
    } else if (role == "Right") {
        b.right = false;
    } else if (role == "Left") {
        b.left = false;
    }
}

// Turns the registry's driven car, while the drag changes go to the level's car. Scaling by the
// frame's delta keeps the rate independent of frame rate.
void DrivingButtonAdditions::frame(DrivingButton& b) {
    if (!(b.up || b.down || b.left || b.right)) return;
    CarController* car = VehicleRegistry::player();
    if (!car) return;
    const float step = float(b.engine().clock().delta) * air_turn_rate;
    // The bias shifts both directions the same way: at 0 brake gives 50 * 0.5 = 25 degrees per
    // second and gas -25, at 1 they give 75 and +25.
    const float bias = float(b.x);
    Transform& t = car->transform();
    if (b.up) t.rotate(Vec3(step * (bias + 0.5f), 0, 0));
    if (b.down) t.rotate(Vec3(step * (bias - 0.5f), 0, 0));
    if (b.right) t.rotate(Vec3(0, 0, step * (bias - 0.5f)));
    if (b.left) t.rotate(Vec3(0, 0, step * (bias + 0.5f)));
}

bool DrivingButtonAdditions::brake_allowed(CarController& driven) {
    // The rule reads the level's own car; a scene without a level reads the car being driven.
    CarController* car = &driven;
    // Without a manager, a selected vehicle or a CarController on it, the driven car stays the one
    // tested.
    if (level::GameManager* gm = level::GameManager::instance.get())
        if (GameObject* selected = gm->selectedVehicle.get())
            if (auto* c = selected->get_component<CarController>()) car = c;
    return car->all_wheels_grounded();
}

} // namespace sky::track
