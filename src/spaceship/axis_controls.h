#pragma once
// A simpler craft controller: an on-screen joystick eases the craft's rotation toward a banked,
// turning target every frame, and the body flies straight ahead at a steady speed. Two sliders
// tune the pitch and turn rates and their labels show the values.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace sky {
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::spaceship {

class AxisControls : public Component {
    SKY_COMPONENT(AxisControls)
public:
    float roll = 0;           ///< roll input, -1..1 (the stick's x, negated, a frame late)
    float pitch = 0;          ///< pitch input, -1..1 (the stick's y, negated, a frame late)
    float lerpMultilpier = 1; ///< rotation easing rate
    float maxAngle = 30;      ///< bank at full roll input, degrees
    float speed = 1;          ///< forward speed factor
    Vec2 controls{0, 0};      ///< the stick's direction this frame
    Ref<Joystick> joystick;   ///< the steering stick
    Ref<Slider> testPitch;    ///< pitch rate factor
    Ref<Slider> testRoll;     ///< turn rate factor
    Ref<Text> Pitch_text;     ///< shows testPitch
    Ref<Text> Roll_text;      ///< shows testRoll

    /// Joystick events: roll from the axis' x, pitch from its y, both negated.
    void Roll(Vec2 axis) { roll = -axis.x; }
    void Pitch(Vec2 axis) { pitch = -axis.y; }

    void awake() override;
    void update() override;
    void fixed_update() override;

    static void declare(TypeBuilder<AxisControls>& t);
};

} // namespace sky::spaceship
