#include "platform/ui/button.h"

#include "platform/core/guard.h"
#include "platform/core/reflect.h"

namespace sky {

void Button::on_pointer_down() {
    if (interactable && active_and_enabled()) pressed = true;
}

void Button::on_pointer_up() { pressed = false; }

void Button::on_pointer_click() { Click(); }

void Button::Click() {
    if (!interactable || !active_and_enabled()) return;
    // Each binding is its own handler: one with a missing target does not stop the others.
    for (const Binding& b : onClick) guarded(this, b.op.c_str(), [&] { b.invoke(); });
}

void Button::declare(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("pressed", &Button::pressed)
        .op("Click", &Button::Click);
}

} // namespace sky
