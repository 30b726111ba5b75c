/*
 * Both page operations go through one helper that writes a fixed world x, not a step, so pressing
 * the same button twice leaves the page where it is.
 */
#include "frontend/scroll_levels_next_button.h"

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace sky::frontend {

void ScrollLevelsNextButton::declare(TypeBuilder<ScrollLevelsNextButton>& t) {
    t.field("nextScroll", &ScrollLevelsNextButton::nextScroll)
        .op("ScrollNext", &ScrollLevelsNextButton::ScrollNext)
        .op("ScrollBack", &ScrollLevelsNextButton::ScrollBack);
}

void ScrollLevelsNextButton::ScrollNext() {
    move_to(next_page_x);
}

void ScrollLevelsNextButton::ScrollBack() {
    move_to(first_page_x);
}

// nextScroll must be set before either button is pressed.
void ScrollLevelsNextButton::move_to(float x) {
    Transform& page = nextScroll->transform();
    Vec3 p = page.position();
    p.x = x;
    page.set_position(p);
}

} // namespace sky::frontend
