#pragma once
// The driving controls: the on-screen buttons of the player's car and the copy of what they
// hold, and of the keyboard (the arrows or W, A, S, D; space for the handbrake), into the inputs
// of the player vehicle. The copy runs once per input update (every frame's update): throttle,
// steering, handbrake and boost every time, and the brake when the game's brake rule lets it
// (otherwise the brake input keeps its last value). Throttle, brake and steering ease towards what
// is held.

#include "platform/core/component.h"
#include "platform/core/hook.h"
#include "platform/core/object.h"

#include <functional>
#include <string_view>

namespace sky {

class CarController;
class DrivingButton;
template <typename T> class TypeBuilder;

class DrivingControls final : public Component {
    SKY_COMPONENT(DrivingControls)
public:
    /// The buttons; an empty one is looked up by its name ("Gas", "Brake", "NoS", "Left",
    /// "Right") among this object's descendants.
    Ref<DrivingButton> gasButton, brakeButton, boostButton, leftButton, rightButton;
    float pedalSpeed = 8; ///< how fast throttle and brake follow, per second
    float steerSpeed = 4; ///< how fast steering follows, per second

    struct Hooks {
        /// Whether the brake input may be written into `car` this update; empty: always.
        std::function<bool(CarController& car)> brake_allowed{};
    };
    /// The game's rules for every driving controls: `hooks().add({...})`, keeping the handle.
    /// The brake is written when every registrant allows it.
    static HookList<Hooks>& hooks();

    /// The button of a role, or nullptr.
    DrivingButton* button(std::string_view role) const;

    void awake() override;
    void update() override;
    static void declare(TypeBuilder<DrivingControls>& t);

private:
    float throttle_ = 0, brake_ = 0, steer_ = 0;
};

} // namespace sky
