#pragma once
// An on-screen driving button: held or not. Its role is the name of its object: "Gas",
// "Brake", "NoS", "Left" or "Right". A pointer (a touch, the mouse, the driver's press and
// release) holds and lets go of it; the driving controls copy what is held into the car.
//
// The game hangs its own behaviour on the buttons through hooks: after a press, after a release,
// and once per input update before the controls copy the inputs. A registration lasts as long as
// the handle it returns (see hook.h); several registrants are called in registration order.

#include "platform/core/component.h"
#include "platform/core/hook.h"
#include "platform/core/pointer.h"

#include <functional>
#include <string>

namespace sky {

template <typename T> class TypeBuilder;

class DrivingButton final : public Component, public PointerHandler {
    SKY_COMPONENT(DrivingButton)
public:
    bool pressed = false;
    // Air-turn requests and their rate bias: the game sets and reads them (the package only
    // keeps them).
    bool up = false, down = false, left = false, right = false;
    int x = 0;

    struct Hooks {
        std::function<void(DrivingButton&)> press{};   ///< after the button went down
        std::function<void(DrivingButton&)> release{}; ///< after it came up
        std::function<void(DrivingButton&)> frame{};   ///< every input update of its controls
    };
    /// The hooks of every driving button: `hooks().add({...})`, keeping the handle.
    static HookList<Hooks>& hooks();

    /// The role: its object's name.
    const std::string& role() const;

    /// Holds the button (an inactive one takes no press).
    void Press();
    /// Lets go of it.
    void Release();

    void on_pointer_down() override { Press(); }
    void on_pointer_up() override { Release(); }

    static void declare(TypeBuilder<DrivingButton>& t);
};

} // namespace sky
