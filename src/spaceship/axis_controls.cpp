/*
 * Steers a craft from an on-screen joystick: update eases the rotation toward a target, and
 * fixed_update drives the body along whatever direction that rotation faces. roll and pitch carry
 * the stick from one update to the next, while the two sliders scale them.
 */
#include "spaceship/axis_controls.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <fmt/format.h>

namespace sky::spaceship {

void AxisControls::declare(TypeBuilder<AxisControls>& t) {
    t.field("roll", &AxisControls::roll)
        .field("pitch", &AxisControls::pitch)
        .field("lerpMultilpier", &AxisControls::lerpMultilpier)
        .field("maxAngle", &AxisControls::maxAngle)
        .field("speed", &AxisControls::speed)
        .field("controls", &AxisControls::controls)
        .field("joystick", &AxisControls::joystick)
        .field("testPitch", &AxisControls::testPitch)
        .field("testRoll", &AxisControls::testRoll)
        .field("Pitch_text", &AxisControls::Pitch_text)
        .field("Roll_text", &AxisControls::Roll_text)
        .op("Roll", &AxisControls::Roll)
        .op("Pitch", &AxisControls::Pitch);
}

void AxisControls::awake() {
    // Replaces whatever values the sliders held before.
    testPitch->set_value(25);
    testRoll->set_value(2.5f);
    engine().clock().target_frame_rate = 60;
}

void AxisControls::update() {
    controls = joystick->direction();
    // With the stick centred the rotation isn't touched, so the craft keeps its last bank and
    // heading.
    if (glm::length(controls) > 0) {
        const Quat q = transform().rotation();
        const Vec3 e = transform().euler_angles();
        // The x term adds to the quaternion's x component, not to an angle: a small pitch that
        // barely grows with the stick is how this craft has always flown.
        const Quat target = math::euler(q.x + pitch * testPitch->value(),
                                        e.y + roll * testRoll->value(), -roll * maxAngle);
        // At 60 frames a second and a multiplier of 1, f is about 0.017; the clamp stops a long
        // frame from overshooting the target.
        const float f = std::clamp(float(engine().clock().delta) * lerpMultilpier, 0.0f, 1.0f);
        transform().set_rotation(glm::slerp(q, target, f));
    }
    // These steer the next frame.
    roll = -controls.x;
    pitch = -controls.y;
}

void AxisControls::fixed_update() {
    // The velocity is set, not added to, so each step discards speed gained from forces or
    // collisions.
    if (Rigidbody* rb = game_object().get_component<Rigidbody>())
        rb->set_velocity(transform().forward() * (float(engine().clock().fixed_step) * speed));
    Roll_text->text = fmt::format("{}", testRoll->value());
    Pitch_text->text = fmt::format("{}", testPitch->value());
}

} // namespace sky::spaceship
