/*
 * Turns drags into a normalised scroll position. drag measures how far the content is wider than
 * the view and moves the position by that share.
 */
#include "platform/ui/scroll_view.h"

#include "platform/core/reflect.h"
#include "platform/ui/canvas.h"

#include <cmath>

namespace sky {

// Clamps on reading because the registered field can be written directly, past the setter.
float ScrollView::horizontal_normalized_position() const {
    const float v = horizontalNormalizedPosition;
    return std::isnan(v) ? 0.0f : math::clamp01(v);
}

void ScrollView::set_horizontal_normalized_position(float v) {
    if (!std::isnan(v)) horizontalNormalizedPosition = math::clamp01(v);
}

void ScrollView::drag(float dx) {
    GameObject* c = content.get();
    if (!c) return;
    const Vec2 window = ui::screen_size();
    const auto view = ui::place(game_object(), window);
    const auto inner = ui::place(*c, window);
    // Both rectangles are needed for the overflow, so without a place for either the drag does
    // nothing.
    if (!view || !inner) return;
    const float overflow = inner->layout.rect.width() - view->layout.rect.width();
    if (overflow <= 0) return;
    // Subtracts because content moving right means a position nearer 0. Content 1500 wide in a
    // view of 500 overflows by 1000, so a dx of -100 adds 0.1.
    set_horizontal_normalized_position(horizontal_normalized_position() - dx / overflow);
}

void ScrollView::declare(TypeBuilder<ScrollView>& t) {
    t.field("content", &ScrollView::content)
        .field("clip", &ScrollView::clip)
        .field("horizontalNormalizedPosition", &ScrollView::horizontalNormalizedPosition);
}

} // namespace sky
