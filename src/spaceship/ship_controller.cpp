#include "spaceship/ship_controller.h"

#include "platform/cinematic/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/joystick.h"

#include <algorithm>

namespace sky::spaceship {

namespace {
constexpr const char* stick_name = "Pitch";
constexpr float far_aim = 100;  // units ahead of the ship for the far reticle
constexpr float close_aim = 20; // and for the close one, which the chase camera looks at too
constexpr float sway = 3;       // camera sway at full axis

float clamped(float f) {
    return std::clamp(f, 0.0f, 1.0f);
}
float ease(float a, float b, float f) {
    return a + (b - a) * clamped(f);
}

// One physics step of an angle with no input: two tests in turn, so a positive angle stops at
// 0.6 or below and a negative one rises until it is zero or above.
float level_out(float v) {
    if (v > 0) v -= ShipController::angle_step;
    if (v < 0) v += ShipController::angle_step;
    return v;
}
} // namespace

void ShipController::declare(TypeBuilder<ShipController>& t) {
    t.field("follow_point", &ShipController::follow_point)
        .field("myFollowPoint", &ShipController::myFollowPoint)
        .field("rotate_Slider", &ShipController::rotate_Slider)
        .field("cam", &ShipController::cam)
        .field("camRestPos", &ShipController::camRestPos)
        .field("camOffset", &ShipController::camOffset)
        .field("camSpeed", &ShipController::camSpeed)
        .field("forwardSpeed", &ShipController::forwardSpeed)
        .field("boostSpeed", &ShipController::boostSpeed)
        .field("brakeSpeed", &ShipController::brakeSpeed)
        .field("acceleration", &ShipController::acceleration)
        .field("roll_value", &ShipController::roll_value)
        .field("pitch_value", &ShipController::pitch_value)
        .field("rotate_value", &ShipController::rotate_value)
        .field("fov", &ShipController::fov)
        .field("boostFov", &ShipController::boostFov)
        .field("curSpeed", &ShipController::curSpeed)
        .field("boosting", &ShipController::boosting)
        .field("braking", &ShipController::braking)
        .field("rb", &ShipController::rb)
        .field("reticleFar", &ShipController::reticleFar)
        .field("reticleClose", &ShipController::reticleClose)
        .field("lockCursor", &ShipController::lockCursor)
        .field("armour", &ShipController::armour)
        .field("boostOffset", &ShipController::boostOffset)
        .field("virtualCamera", &ShipController::virtualCamera)
        .op("OnClickBoost", &ShipController::OnClickBoost)
        .op("ResetSlider", &ShipController::ResetSlider)
        .op("OnSliderChange", &ShipController::OnSliderChange)
        .op("ApplyDMG", &ShipController::ApplyDMG)
        .op("ApplyShake", &ShipController::ApplyShake)
        .op("Death", &ShipController::Death)
        .op("DodgeRoll", &ShipController::dodge_roll_op);
}

void ShipController::start() {
    if (!cam) cam = Camera::main();
    rb = game_object().get_component<Rigidbody>();
    boostOffset = 1;
}

void ShipController::OnClickBoost() {
    ++boostOffset;
    boosting = boostOffset % 2 == 0;
    // One easing step by the frame time; the physics steps carry the rest of the way.
    const float dt = float(engine().clock().delta);
    VirtualCamera& vc = *virtualCamera;
    vc.fieldOfView = ease(vc.fieldOfView, boosting ? boostFov : fov, dt);
}

void ShipController::ResetSlider() {
    rotate_Slider->set_value(0);
}

Sequence ShipController::DodgeRoll(int) {
    co_await next_frame();
}

void ShipController::place_reticle(ui::Image* reticle, float distance) {
    if (!reticle) return;
    Camera* main = Camera::main();
    if (!main) return;
    const Vec2 window = ui::screen_size();
    const Vec3 s =
        main->world_to_screen(transform().position() + transform().forward() * distance, window);
    // The mark is laid out from the canvas's bottom left, in canvas units.
    float scale = 1;
    if (const Canvas* canvas = Canvas::of(reticle->game_object()))
        scale = canvas->space(window).scale;
    Transform& t = reticle->transform();
    t.local_position = Vec3(s.x / scale, s.y / scale, t.local_position.z);
}

void ShipController::fixed_update() {
    const Clock& clock = engine().clock();
    const float dt = float(clock.delta);
    Input& in = input();

    // Field of view.
    VirtualCamera& vc = *virtualCamera;
    vc.fieldOfView = ease(vc.fieldOfView, boosting ? boostFov : fov, 2 * dt);

    // Brake.
    const Bindings& keys = bindings();
    braking = keys.held(in, Action::ShipBrake);

    // Pointer lock. A key press (Escape) counts once, at the first step of its frame; a held
    // gamepad button (7) toggles at every step.
    bool escape = false;
    if (keys.key_pressed(in, Action::PointerLock) && escape_frame_ != clock.frame) {
        escape = true;
        escape_frame_ = clock.frame;
    }
    if (escape || keys.pad_held(in, Action::PointerLock)) lockCursor = !lockCursor;
    in.set_pointer_lock(lockCursor);

    // Reticles.
    place_reticle(reticleFar.get(), far_aim);
    place_reticle(reticleClose.get(), close_aim);

    // Chase camera: looks at the point ahead of the ship, and sways with the engine axes.
    Camera* chase = cam.get();
    if (chase) {
        Transform& ct = chase->transform();
        const Vec3 aim = transform().position() + transform().forward() * close_aim;
        const Vec3 look = aim - ct.position();
        if (glm::length(look) > 1e-6f) {
            const Quat l = math::look_rotation(look, transform().up());
            ct.set_rotation(glm::slerp(ct.rotation(), l, clamped(dt * camSpeed)));
        }
        const float f = dt * camSpeed;
        const Vec3 to{sway * in.axis("Horizontal"), -sway * in.axis("Vertical"), 0};
        camOffset = Vec3(ease(camOffset.x, to.x, f), ease(camOffset.y, to.y, f),
                         ease(camOffset.z, to.z, f));
        ct.local_position = camRestPos + camOffset;
    }

    // Turn and bank.
    const Vec2 stick = Joystick::axes(stick_name);
    const bool turning = stick.x < -dead_zone || stick.x > dead_zone;
    if (stick.x < -dead_zone) {
        rotate_value += angle_step;
        roll_value += angle_step;
    } else if (stick.x > dead_zone) {
        rotate_value -= angle_step;
        roll_value -= angle_step;
    } else {
        roll_value = level_out(roll_value);
    }
    roll_value = std::clamp(roll_value, -angle_limit, angle_limit);
    Vec3 e = transform().euler_angles();
    if (turning)
        transform().set_euler_angles({e.x, -rotate_value, roll_value});
    else
        transform().set_euler_angles({e.x, e.y, roll_value});

    // Pitch.
    if (stick.y < -dead_zone)
        pitch_value += angle_step;
    else if (stick.y > dead_zone)
        pitch_value -= angle_step;
    else
        pitch_value = level_out(pitch_value);
    pitch_value = std::clamp(pitch_value, -angle_limit, angle_limit);
    e = transform().euler_angles();
    transform().set_euler_angles({-pitch_value, e.y, e.z});

    // Thrust.
    const float target = boosting ? boostSpeed : braking ? brakeSpeed : forwardSpeed;
    curSpeed = ease(curSpeed, target, dt * acceleration);
    if (Rigidbody* body = rb.get())
        body->add_force(transform().forward() * (curSpeed * dt), ForceMode::velocity_change);

    // Follow point.
    if (follow_point && myFollowPoint) follow_point->set_position(myFollowPoint->position());
}

} // namespace sky::spaceship
