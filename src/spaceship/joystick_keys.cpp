/*
 * Deflects the joystick on its own object from the input axes, using holding_ to tell its own hold
 * from someone else's.
 */
#include "spaceship/joystick_keys.h"

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/ui/joystick.h"

namespace sky::spaceship {

void JoystickKeys::declare(TypeBuilder<JoystickKeys>& t) {
    t.field("invertX", &JoystickKeys::invertX).field("invertY", &JoystickKeys::invertY);
}

void JoystickKeys::fixed_update() {
    Joystick* stick = game_object().get_component<Joystick>();
    if (!stick) return;
    if (stick->held && !holding_) return; // a finger, the mouse or the driver has it
    const Vec2 keys{input().axis("Horizontal") * (invertX ? -1.0f : 1.0f),
                    input().axis("Vertical") * (invertY ? -1.0f : 1.0f)};
    if (keys == Vec2(0, 0)) {
        // Lets go only of a hold made here, and just once.
        if (holding_) stick->release();
        holding_ = false;
        return;
    }
    // Repeated every step, so the stick follows the axes as they change.
    stick->hold(keys);
    holding_ = true;
}

} // namespace sky::spaceship
