#pragma once
// The flyable spaceship. Every physics step it reads the "Pitch" joystick and turns, banks and
// pitches the ship in fixed 0.6-degree steps, pushes it forward at a speed easing between cruise,
// boost and brake, and steers the chase camera and the virtual camera's field of view. Caps Lock
// or gamepad button 1 brakes, Escape or gamepad button 7 toggles the pointer lock, and the engine
// axes "Horizontal" and "Vertical" sway the camera a little. The boost button toggles boost.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

#include <cstdint>

namespace sky {
class VirtualCamera;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::spaceship {

class ShipController : public Component {
    SKY_COMPONENT(ShipController)
public:
    Ref<Transform> follow_point;  ///< the camera's follow target, kept on myFollowPoint
    Ref<Transform> myFollowPoint; ///< the point on the ship that follow_point tracks
    Ref<Slider> rotate_Slider;    ///< reset by ResetSlider; the flight takes nothing from it
    Ref<Camera> cam;              ///< the chase camera; the main camera when left empty
    Vec3 camRestPos{0, 0, 0};     ///< the chase camera's local rest position
    Vec3 camOffset{0, 0, 0};      ///< the sway added to the rest position
    float camSpeed = 6;           ///< chase camera follow rate
    float forwardSpeed = 80;      ///< cruise speed
    float boostSpeed = 200;       ///< boost speed
    float brakeSpeed = 50;        ///< brake speed
    float acceleration = 5;       ///< rate at which curSpeed eases to its target
    float roll_value = 0;         ///< bank, degrees, -30..30
    float pitch_value = 0;        ///< pitch, degrees, -30..30; the ship's x angle is its negative
    float rotate_value = 0;       ///< accumulated turn, degrees; the yaw is its negative
    float fov = 60;               ///< field of view when not boosting
    float boostFov = 70;          ///< field of view when boosting
    float curSpeed = 0;           ///< current forward speed
    bool boosting = false;        ///< boost on
    bool braking = false;         ///< brake held this step
    Ref<Rigidbody> rb;            ///< the ship's body, taken at start
    Ref<ui::Image> reticleFar;    ///< optional aim mark 100 units ahead
    Ref<ui::Image> reticleClose;  ///< optional aim mark 20 units ahead
    bool lockCursor = false;      ///< pointer lock wanted
    int32_t armour = 15;          ///< lowered by ApplyDMG; nothing reacts to it
    int32_t boostOffset = 1;      ///< press counter of the boost button
    Ref<VirtualCamera> virtualCamera; ///< its field of view follows boost

    static constexpr float angle_step = 0.6f; ///< degrees per physics step
    static constexpr float dead_zone = 0.1f;  ///< stick deflections up to this are neutral
    static constexpr float angle_limit = 30;  ///< bank and pitch limit, degrees

    /// Odd presses after the first switch boost on, even ones off (the counter starts at 1).
    void OnClickBoost();
    void ResetSlider();
    void OnSliderChange() {}
    void ApplyDMG(int d) { armour -= d; }
    void ApplyShake(float) {}
    void Death() {}
    /// Waits a frame and ends; kept for the scene's events.
    Sequence DodgeRoll(int d);

    void start() override;
    void fixed_update() override;

    static void declare(TypeBuilder<ShipController>& t);

private:
    Sequence dodge_roll_op() { return DodgeRoll(0); }
    void place_reticle(ui::Image* reticle, float distance);
    uint64_t escape_frame_ = UINT64_MAX; ///< the frame whose Escape press has been taken
};

} // namespace sky::spaceship
