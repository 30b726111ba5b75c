/*
 * Clamps a group's fade and decides whether an element may take input. input_allowed climbs from
 * the element to the root, so one enabled, locked group anywhere above wins over unlocked groups
 * nearer the element.
 */
#include "platform/ui/group.h"

#include "platform/core/reflect.h"

namespace sky {

// NaN fails the first comparison and gives 0; 1.5 gives 1 and -0.2 gives 0.
float UiGroup::clamped_alpha() const {
    return alpha >= 0 ? (alpha <= 1 ? alpha : 1.0f) : 0.0f;
}

void UiGroup::declare(TypeBuilder<UiGroup>& t) {
    t.field("alpha", &UiGroup::alpha)
        .field("interactable", &UiGroup::interactable)
        .field("blocksRaycasts", &UiGroup::blocksRaycasts);
}

namespace ui {
bool input_allowed(const GameObject& element) {
    for (const GameObject* o = &element; o; o = o->parent())
        for (const UiGroup* g : o->get_components<UiGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}
} // namespace ui

} // namespace sky
