/*
 * Makes an element fill its parent and registers its placement fields for reflection.
 */
#include "platform/ui/rect.h"

#include "platform/core/reflect.h"

namespace sky {

// Leaves the pivot alone, so later scaling still works about the same point.
void UiRect::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    size = {0, 0};
}

void UiRect::declare(TypeBuilder<UiRect>& t) {
    t.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("size", &UiRect::size);
}

} // namespace sky
