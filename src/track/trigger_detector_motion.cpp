// The work after every frame that the motion flags and slow motion drive, in a fixed order:
// the speed limiter, the turn-around push, the drag stop, slow motion, the no-bounce and the
// brake to the track. A drag stop or a no-bounce on a car that is not rising ends the frame's
// work early.

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_button.h"
#include "track/trigger_detector.h"

#include <algorithm>

namespace sky::track {

void TriggerDetector::late_update() {
    Clock& clock = engine().clock();
    const float dt = static_cast<float>(clock.delta); // scaled: recovery is slower in slow motion

    // The limiter only holds the brake; the controller rewrites its speed in its own step.
    if (sharpTurn && Player->speed >= 100) {
        Player->speed -= 1;
        brakeBtn->pressed = true;
    }

    // The car's world forward goes to the local-frame push as it is, unconverted.
    if (turnAround)
        Rb->add_relative_force(transform().forward() * dt * -50.0f, ForceMode::velocity_change);

    if (drag) {
        if (Rb->velocity().y > 0)
            Rb->set_velocity(Vec3(0));
        else
            return;
    }

    // Paused, the time scale is the pause's to keep. A scene without a level controller (the
    // test track) has no pause.
    const level::GameManager* gm = level::GameManager::instance.get();
    if (!gm || !gm->pause) {
        const float scale = static_cast<float>(clock.time_scale);
        if (isReduceTimeScale) {
            // A near stop for one frame, then a steady half speed.
            if (scale > 0.5f)
                clock.set_time_scale(std::max(0.0f, dt - 0.00001f));
            else
                clock.set_time_scale(0.5f);
        } else if (scale < 1) {
            // No clamp: the last step may leave it a little above 1 until something sets it.
            clock.set_time_scale(scale + dt);
        }
    }

    if (not_Bounce) {
        const Vec3 v = Rb->velocity();
        if (v.y > 0)
            Rb->set_velocity(Vec3(v.x, 0, v.z));
        else
            return;
    }

    if (yandxVelocityZero) {
        const Vec3 v = Rb->velocity();
        if (v.y > 0) Rb->set_velocity(Vec3(0, 0, v.z - 1));
    }
}

} // namespace sky::track
