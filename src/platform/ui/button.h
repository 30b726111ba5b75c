#pragma once
// A button: calls its click bindings when clicked while interactable, shows whether a pointer
// holds it down and whether it is the selected button, and calls press and release bindings for
// buttons that act while held.

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/pointer.h"

#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

class Button : public Component, public PointerHandler {
    SKY_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<Binding> onClick;   ///< called in order on each click
    std::vector<Binding> onPress;   ///< called when a pointer goes down on it (interactable only)
    std::vector<Binding> onRelease; ///< called when the pointer that held it is lifted
    bool pressed = false;           ///< a pointer is holding it down
    bool selected = false;          ///< it is the selected button (at most one is)
    // Tints of the graphics on the button's own object, by state.
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void on_pointer_down() override;
    void on_pointer_up() override;
    void on_pointer_click() override;
    void on_disable() override;

    /// Runs the click bindings as a click would; does nothing when not interactable (itself or
    /// through a UiGroup above it) or inactive.
    void Click();
    /// Runs the click bindings whatever the state: the click event invoked from code.
    void InvokeClick();
    /// Makes this the selected button; the one selected before is no longer.
    void Select();

    /// Interactable itself, active, and no UiGroup above it locks it.
    bool accepts_input() const;
    /// The tint for its current state: disabled, pressed, selected or normal.
    Color tint() const;

    static void declare(TypeBuilder<Button>& t);

private:
    bool clicking_ = false; ///< its click bindings are running
};

namespace ui {
/// The selected button, or nullptr.
Button* selected_button();
/// Clears the selection.
void clear_selection();
} // namespace ui

} // namespace sky
