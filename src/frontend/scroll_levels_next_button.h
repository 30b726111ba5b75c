#pragma once
// The page buttons of a level list: they slide a level page between its two fixed places.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::frontend {

class ScrollLevelsNextButton : public Component {
    SKY_COMPONENT(ScrollLevelsNextButton)
public:
    /// World x of the page when the next page is shown, and when the first one is.
    static constexpr float next_page_x = -1197;
    static constexpr float first_page_x = 0;

    Ref<GameObject> nextScroll; ///< the level page (a UI rectangle) that slides

    /// Moves the page to x = -1197, keeping its y and z.
    void ScrollNext();
    /// Moves the page back to x = 0, keeping its y and z.
    void ScrollBack();

    static void declare(TypeBuilder<ScrollLevelsNextButton>& t);

private:
    void move_to(float x);
};

} // namespace sky::frontend
