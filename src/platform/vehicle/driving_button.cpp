#include "platform/vehicle/driving_button.h"

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace sky {

namespace {
DrivingButton::Hooks& hook_set() {
    static DrivingButton::Hooks h;
    return h;
}
} // namespace

void DrivingButton::set_hooks(Hooks h) {
    hook_set() = std::move(h);
}
const DrivingButton::Hooks& DrivingButton::hooks() {
    return hook_set();
}

void DrivingButton::declare(TypeBuilder<DrivingButton>& t) {
    t.field("pressed", &DrivingButton::pressed)
        .op("Press", &DrivingButton::Press)
        .op("Release", &DrivingButton::Release);
}

const std::string& DrivingButton::role() const {
    return game_object().name();
}

void DrivingButton::Press() {
    if (!active_and_enabled()) return;
    pressed = true;
    if (const auto& h = hook_set().press) h(*this);
}

void DrivingButton::Release() {
    pressed = false;
    if (const auto& h = hook_set().release) h(*this);
}

} // namespace sky
