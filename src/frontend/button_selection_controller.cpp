#include "frontend/button_selection_controller.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/prefs/store.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "progress/keys.h"

#include <algorithm>

namespace sky::frontend {

void ButtonSelectionController::declare(TypeBuilder<ButtonSelectionController>& t) {
    t.field("m_lerpTime", &ButtonSelectionController::m_lerpTime)
        .field("m_scrollRect", &ButtonSelectionController::m_scrollRect)
        .field("m_buttons", &ButtonSelectionController::m_buttons)
        .field("m_index", &ButtonSelectionController::m_index)
        .field("m_verticalPosition", &ButtonSelectionController::m_verticalPosition)
        .field("m_horizontalPosition", &ButtonSelectionController::m_horizontalPosition)
        .op("DeactivateThis", &ButtonSelectionController::DeactivateThis);
}

bool ButtonSelectionController::has_button() const {
    return m_index >= 0 && static_cast<size_t>(m_index) < m_buttons.size();
}

Button& ButtonSelectionController::saved_button() const {
    return *m_buttons[static_cast<size_t>(m_index)];
}

float ButtonSelectionController::quotient() const {
    // The last button gives (count - 1) / count: the target stops just short of the right end.
    return static_cast<float>(m_index) / static_cast<float>(m_buttons.size());
}

void ButtonSelectionController::scroll_towards_target() {
    ScrollView* view = m_scrollRect.get();
    if (!view) return;
    const float dt = static_cast<float>(engine().clock().delta);
    // A zero easing time (and a paused frame with it) reaches the target at once.
    const float ease = m_lerpTime > 0 ? std::clamp(dt / m_lerpTime, 0.0f, 1.0f) : 1.0f;
    const float from = view->horizontal_normalized_position();
    view->set_horizontal_normalized_position(from + (m_verticalPosition - from) * ease);
}

void ButtonSelectionController::start() {
    // The switch-off comes first, so that nothing in this list's data can keep it pressing past
    // its time.
    start_sequence("DeactivateThis");
    m_scrollRect = game_object().get_component<ScrollView>();
    if (!m_scrollRect) log::warn("{}: no scroll view on this object to scroll", describe());
    m_index = prefs::current().get_int(progress::keys::level_to_load);
    if (!has_button()) {
        log::info("{}: the saved level {} has no button among the {} of this list; nothing is "
                  "selected",
                  describe(), m_index, m_buttons.size());
        return;
    }
    saved_button().Select();
    m_verticalPosition = m_horizontalPosition = quotient();
    scroll_towards_target();
}

void ButtonSelectionController::update() {
    if (!has_button()) return;
    Button& button = saved_button();
    button.Select();
    button.InvokeClick(); // as a press would, even while the button takes no input
    m_horizontalPosition = quotient();
    scroll_towards_target();
}

Sequence ButtonSelectionController::DeactivateThis() {
    co_await wait(hold_time);
    set_enabled(false);
}

} // namespace sky::frontend
