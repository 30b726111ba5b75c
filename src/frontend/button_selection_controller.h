#pragma once
// The saved level, picked out when a level list comes up: for 1.5 s of game time from its start
// the list keeps the button of the level saved under "LevelToLoad" selected and scrolled into
// view, and presses it once a frame so that its own click actions run (the level is chosen again
// each frame). Then it switches itself off for the rest of the scene; the selection stays.
//
// It sits on the object of the list's scroll view. `m_buttons` is indexed by level index: a saved
// level without a button in this list (a level of another mode) selects, scrolls and presses
// nothing, and the component still switches itself off on time.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

#include <vector>

namespace sky {
class Button;
class ScrollView;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::frontend {

class ButtonSelectionController : public Component {
    SKY_COMPONENT(ButtonSelectionController)
public:
    /// How long the list is held on the saved level, in game seconds.
    static constexpr double hold_time = 1.5;

    float m_lerpTime = 0;               ///< scroll easing time; 0 reaches the target at once
    Ref<ScrollView> m_scrollRect;       ///< the scroll view on this object, taken at start
    std::vector<Ref<Button>> m_buttons; ///< the list's buttons, by level index
    int m_index = 0;                    ///< the saved level, read at start
    float m_verticalPosition = 0;       ///< the scroll target: m_index / count of m_buttons
    float m_horizontalPosition = 0;     ///< the same quotient, recomputed every frame

    void start() override;
    void update() override;

    /// Waits hold_time of game time, then disables this component.
    Sequence DeactivateThis();

    static void declare(TypeBuilder<ButtonSelectionController>& t);

private:
    bool has_button() const;
    Button& saved_button() const;
    float quotient() const;
    void scroll_towards_target();
};

} // namespace sky::frontend
