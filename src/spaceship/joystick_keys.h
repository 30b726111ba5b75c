#pragma once
// Lets the keyboard and a gamepad fly a craft that an on-screen joystick steers: while no
// pointer holds the joystick on its object, the engine axes "Horizontal" and "Vertical" (A/D
// and W/S, the arrows, the gamepad's left stick) deflect it instead.

#include "platform/core/component.h"

namespace sky {
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::spaceship {

class JoystickKeys : public Component {
    SKY_COMPONENT(JoystickKeys)
public:
    bool invertX = false; ///< the keys push the stick the other way across
    bool invertY = false; ///< the keys push the stick the other way up and down

    /// Every physics step, so before the frame's updates read the stick: the axes deflect it
    /// while they are off centre and no pointer has it; it is let go when they come back.
    void fixed_update() override;

    static void declare(TypeBuilder<JoystickKeys>& t);

private:
    bool holding_ = false; ///< the keys deflect the stick now (not a pointer)
};

} // namespace sky::spaceship
