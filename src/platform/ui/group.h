#pragma once
// A group of UI elements faded, locked or made click-through together: its settings apply to its
// own object and everything below it.

#include "platform/core/component.h"

namespace sky {

template <typename T> class TypeBuilder;

class UiGroup : public Component {
    SKY_COMPONENT(UiGroup)
public:
    float alpha = 1; ///< multiplies the alpha of everything drawn below (read clamped 0..1)
    bool interactable = true;   ///< false: buttons, sliders and joysticks below take no input
    bool blocksRaycasts = true; ///< false: pointers pass through everything below

    float clamped_alpha() const;

    static void declare(TypeBuilder<UiGroup>& t);
};

namespace ui {
/// No enabled UiGroup at or above `element` locks input.
bool input_allowed(const GameObject& element);
} // namespace ui

} // namespace sky
