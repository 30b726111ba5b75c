/*
 * Turns pointer positions into a stick deflection and lets code look joysticks up by name.
 * Enabling adds a joystick to a shared registry and disabling takes it out; find searches that
 * list. A press sets held, later positions go through hold, and release centres the stick.
 */
#include "platform/ui/joystick.h"

#include "platform/core/reflect.h"
#include "platform/ui/group.h"

#include <algorithm>
#include <vector>

namespace sky {

namespace {
// Enabled joysticks, in the order they were enabled.
std::vector<Ref<Joystick>>& registry() {
    static std::vector<Ref<Joystick>> r;
    return r;
}
} // namespace

// Worked out on each call, so a renamed object is found under its new name at once.
const std::string& Joystick::registered_name() const {
    return joystickName.empty() ? game_object().name() : joystickName;
}

float Joystick::axis(std::string_view name) const {
    if (name == "Horizontal") return horizontal;
    if (name == "Vertical") return vertical;
    return 0;
}

void Joystick::hold(Vec2 v) {
    if (!(std::isfinite(v.x) && std::isfinite(v.y))) v = {0, 0};
    const float len = glm::length(v);
    if (len > 1) v /= len;
    // Tests the length from before the clamp. {3, 4} has length 5 and becomes {0.6, 0.8}; with a
    // dead zone of 0.2, {0.1, 0} becomes zero, while {0.3, 0} stays 0.3 and is not rescaled.
    if (len < deadZone) v = {0, 0};
    horizontal = v.x;
    vertical = v.y;
    held = true;
}

void Joystick::release() {
    horizontal = vertical = 0;
    held = false;
}

Joystick* Joystick::find(std::string_view name) {
    auto& r = registry();
    // Drops references whose joystick is gone, so that the loop below can use get() without a null
    // test.
    std::erase_if(r, [](const Ref<Joystick>& j) { return !j; });
    for (auto it = r.rbegin(); it != r.rend(); ++it)
        if (Joystick* j = it->get(); j->active_and_enabled() && j->registered_name() == name)
            return j;
    return nullptr;
}

Vec2 Joystick::axes(std::string_view name) {
    const Joystick* j = find(name);
    return j ? j->direction() : Vec2{0, 0};
}

void Joystick::on_enable() {
    registry().push_back(this);
}

void Joystick::on_disable() {
    // Centres the stick first, so a joystick disabled while held does not keep its last
    // deflection.
    release();
    std::erase_if(registry(), [this](const Ref<Joystick>& j) { return !j || j.get() == this; });
}

void Joystick::on_pointer_down() {
    if (ui::input_allowed(game_object())) held = true;
}

void Joystick::on_pointer_up() {
    release();
}

void Joystick::on_pointer_at(const PointerEvent& e) {
    // A press refused by a locked group leaves held false, so its positions are ignored too.
    if (!held) return;
    const Vec2 half = e.rect.size() * 0.5f * handleRange;
    // A zero size or handle range would divide by zero; the stick keeps its deflection instead.
    if (!(half.x > 0 && half.y > 0)) return;
    // With a 200 by 200 rectangle centred on (300, 150) and a range of 1, a pointer at (350, 150)
    // gives {0.5, 0}.
    hold((e.position - e.rect.center()) / half);
}

void Joystick::declare(TypeBuilder<Joystick>& t) {
    t.field("joystickName", &Joystick::joystickName)
        .field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .field("baseColor", &Joystick::baseColor)
        .field("knobColor", &Joystick::knobColor)
        .field("horizontal", &Joystick::horizontal)
        .field("vertical", &Joystick::vertical)
        .field("held", &Joystick::held);
}

} // namespace sky
