#pragma once
// Pointer positions for UI controls that follow the pointer while it is held (sliders, joysticks).
// Components implement PointerMotion beside the runtime's PointerHandler.

#include "platform/ui/layout.h"

namespace sky {

struct PointerEvent {
    int pointer = 0;     ///< which pointer: the mouse, a finger, or one the driver holds
    Vec2 screen{0, 0};   ///< window pixels, origin top left
    Vec2 position{0, 0}; ///< canvas units
    CanvasRect rect;     ///< the element's own rectangle, canvas units
};

class PointerMotion {
public:
    virtual ~PointerMotion() = default;
    /// Where the pointer that holds the element is: right after on_pointer_down, then on every move
    /// until it is lifted.
    virtual void on_pointer_at(const PointerEvent&) {}
};

} // namespace sky
