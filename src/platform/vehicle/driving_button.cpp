/*
 * Flips a button's held flag and then runs the hooks, which sit in one list shared by all driving
 * buttons and are told which button they are called for. The frame hook is run by
 * DrivingControls::update instead.
 */
#include "platform/vehicle/driving_button.h"

#include "platform/core/game_object.h"
#include "platform/core/guard.h"
#include "platform/core/reflect.h"

namespace sky {

HookList<DrivingButton::Hooks>& DrivingButton::hooks() {
    // Built on first use, so registering from another file's static initialiser works whatever the
    // initialisation order.
    static HookList<Hooks> list;
    return list;
}

void DrivingButton::declare(TypeBuilder<DrivingButton>& t) {
    t.field("pressed", &DrivingButton::pressed)
        .field("up", &DrivingButton::up)
        .field("down", &DrivingButton::down)
        .field("left", &DrivingButton::left)
        .field("right", &DrivingButton::right)
        .field("x", &DrivingButton::x)
        .op("Press", &DrivingButton::Press)
        .op("Release", &DrivingButton::Release);
}

const std::string& DrivingButton::role() const {
    return game_object().name();
}

void DrivingButton::Press() {
    if (!active_and_enabled()) return;
    pressed = true;
    // Each registrant's hook is a handler of its own: one that fails leaves the others to run.
    hooks().each([this](const Hooks& h) {
        if (h.press) guarded(this, "press hook", [&] { h.press(*this); });
    });
}

void DrivingButton::Release() {
    // There is no active check as in Press, so a button disabled while held can still be let go.
    pressed = false;
    hooks().each([this](const Hooks& h) {
        if (h.release) guarded(this, "release hook", [&] { h.release(*this); });
    });
}

} // namespace sky
