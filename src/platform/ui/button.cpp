#include "platform/ui/button.h"

#include "platform/core/guard.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/ui/group.h"

namespace sky {

namespace {
Ref<Button>& selection() {
    static Ref<Button> selected;
    return selected;
}

void call_all(const Button& b, const std::vector<Binding>& bindings) {
    // Each binding is its own handler: one with a missing target does not stop the others.
    for (const Binding& x : bindings)
        guarded(&b, x.op.c_str(), [&] { x.invoke(); });
}
} // namespace

namespace ui {
Button* selected_button() {
    return selection().get();
}

void clear_selection() {
    if (Button* b = selection().get()) b->selected = false;
    selection() = nullptr;
}
} // namespace ui

bool Button::accepts_input() const {
    return interactable && active_and_enabled() && ui::input_allowed(game_object());
}

Color Button::tint() const {
    if (!accepts_input()) return disabledColor;
    if (pressed) return pressedColor;
    if (selected) return selectedColor;
    return normalColor;
}

void Button::on_pointer_down() {
    if (!accepts_input()) return;
    pressed = true;
    Select();
    call_all(*this, onPress);
}

void Button::on_pointer_up() {
    if (!pressed) return;
    pressed = false;
    call_all(*this, onRelease);
}

void Button::on_pointer_click() {
    Click();
}

void Button::on_disable() {
    // A held button that goes away is let go: held actions must not stay on.
    on_pointer_up();
}

void Button::Click() {
    if (!accepts_input()) return;
    InvokeClick();
}

void Button::InvokeClick() {
    // A click binding that clicks this button again (itself, or round a ring of buttons) would
    // recurse without end: the inner click is dropped.
    if (clicking_) {
        log::warn("{}: a click binding clicked this button again; ignored", describe());
        return;
    }
    clicking_ = true;
    call_all(*this, onClick);
    clicking_ = false;
}

void Button::Select() {
    if (selection().get() == this) {
        selected = true;
        return;
    }
    ui::clear_selection();
    selected = true;
    selection() = this;
}

void Button::declare(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .field("pressed", &Button::pressed)
        .field("selected", &Button::selected)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("selectedColor", &Button::selectedColor)
        .field("disabledColor", &Button::disabledColor)
        .op("Click", &Button::Click)
        .op("InvokeClick", &Button::InvokeClick)
        .op("Select", &Button::Select);
}

} // namespace sky
