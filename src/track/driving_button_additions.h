#pragma once
// The game's additions to the on-screen driving buttons and to the copy of their inputs:
//   - "Brake" held raises the player car's drag to 2 (and the Korva car's); letting go puts 0.01
//     back. "Gas" pressed puts the player car's drag back to 0.01.
//   - In the Korva level a button pressed while the car has no wheel on anything turns the car
//     in the air about its own axes until it is let go (landing does not end it): brake and left
//     at +25°/s about X and Z, gas and right at −25°/s (a button's `x` biases the rate).
//   - The brake input reaches the car only while all four wheels of the player's car are down.
// The player's car is the level's car (the GameManager's selected vehicle), or the car being
// driven in a scene without a level controller. ("NoS" belongs to the boost controller.) The
// hooks live while this component is enabled; one of these sits in the gameplay scene, next to
// the driving controls.

#include "platform/core/component.h"
#include "platform/core/hook.h"

namespace sky {
class CarController;
class DrivingButton;
class GameObject;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class DrivingButtonAdditions : public Component {
    SKY_COMPONENT(DrivingButtonAdditions)
public:
    static constexpr float brake_drag = 2;
    static constexpr float driving_drag = 0.01f;
    static constexpr float air_turn_rate = 50; ///< degrees per second per unit of (x ± 0.5)

    void on_enable() override;
    void on_disable() override;

    static void declare(TypeBuilder<DrivingButtonAdditions>& t);

    /// The press, release and per-frame additions for one button, and the brake rule.
    static void pressed(DrivingButton& b);
    static void released(DrivingButton& b);
    static void frame(DrivingButton& b);
    static bool brake_allowed(CarController& driven);

private:
    HookHandle buttons_, controls_;
};

} // namespace sky::track
