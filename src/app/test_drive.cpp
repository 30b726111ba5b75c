/*
 * Runs the test track's controls and labels from `update`, with `start` recording the pose that
 * `ResetCar` later restores. Both actions go through the same methods the scene can call by name,
 * so key and button share one path. `PauseBtn` changes the flag, the time scale and the panel
 * together, which keeps them in step.
 */
#include "app/test_drive.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "track/trigger_detector.h"

#include <cmath>
#include <string>

namespace sky::app {

void TestDrive::declare(TypeBuilder<TestDrive>& t) {
    t.field("speedText", &TestDrive::speedText)
        .field("coinsText", &TestDrive::coinsText)
        .field("pausePanel", &TestDrive::pausePanel)
        .field("paused", &TestDrive::paused)
        .op("PauseBtn", &TestDrive::PauseBtn)
        .op("ResetCar", &TestDrive::ResetCar);
}

void TestDrive::start() {
    if (GameObject* p = pausePanel.get()) p->set_active(paused);
    // Without a player car at this moment no pose is recorded, and `ResetCar` then does nothing,
    // even if a car registers later.
    if (CarController* car = VehicleRegistry::player()) {
        start_position_ = car->transform().position();
        start_rotation_ = car->transform().rotation();
        have_start_ = true;
    }
}

void TestDrive::update() {
    if (bindings().pressed(input(), Action::Pause)) PauseBtn();
    // Tested after the pause action: both pressed in one frame pause a running game without a
    // reset, but resume and reset a paused one.
    if (bindings().pressed(input(), Action::ResetCar) && !paused) ResetCar();
    if (Text* t = speedText.get()) {
        const CarController* car = VehicleRegistry::player();
        const float kmh = car ? car->speed : 0;
        // A NaN or infinite speed cannot be converted to an integer, so it shows as 0; the cast
        // drops the fraction, so 87.9 shows as 87.
        t->text = strings::format("track.speed", std::isfinite(kmh) ? static_cast<long>(kmh) : 0L);
    }
    if (Text* t = coinsText.get()) {
        const track::TriggerDetector* d = track::TriggerDetector::instance.get();
        t->text = std::to_string(d ? d->coinsCollected : 0);
    }
}

void TestDrive::PauseBtn() {
    paused = !paused;
    engine().clock().set_time_scale(paused ? 0 : 1);
    if (GameObject* p = pausePanel.get()) p->set_active(paused);
}

void TestDrive::ResetCar() {
    CarController* car = VehicleRegistry::player();
    if (!car || !have_start_) return;
    car->transform().set_pose(start_position_, start_rotation_);
    if (Rigidbody* body = car->body()) {
        // Moving the car does not by itself cancel its motion, so both velocities are cleared to
        // leave it at rest.
        body->set_velocity(Vec3(0));
        body->set_angular_velocity(Vec3(0));
    }
}

void register_test_drive_types() {
    type_of<TestDrive>();
}

} // namespace sky::app
