#pragma once
// A button: calls its click bindings when clicked while interactable, and shows whether a pointer
// holds it down.

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/pointer.h"

#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

class Button : public Component, public PointerHandler {
    SKY_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<Binding> onClick; ///< called in order on each click
    bool pressed = false;         ///< a pointer is holding it down

    void on_pointer_down() override;
    void on_pointer_up() override;
    void on_pointer_click() override;
    /// Runs the click bindings as a click would; does nothing when not interactable or inactive.
    void Click();

    static void declare(TypeBuilder<Button>& t);
};

} // namespace sky
