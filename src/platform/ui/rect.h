#pragma once
// Where a UI element sits in its parent's rectangle.
//
// Canvas units are the canvas's reference units (1280x720 by default, scaled to the window), with
// the origin at the bottom left and y up. An element's rectangle is found from its parent's:
//   - the anchors pick a point or a span of the parent (0,0 bottom left, 1,1 top right);
//   - `size` is added to the anchor span (with both anchors equal it is the plain size; with
//     anchors at 0 and 1 a size of 0 fills the parent);
//   - the object's local position (x, y) moves its pivot from the anchor reference point;
//   - the object's local scale (x, y) scales it and its children about the pivot.
// Rotation is ignored: UI elements stay upright. An object under a canvas without a UiRect fills
// its parent (anchors 0 and 1, size 0), moved by its local position.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sky {

template <typename T> class TypeBuilder;

class UiRect : public Component {
    SKY_COMPONENT(UiRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100}; ///< added to the span between the anchors, in canvas units

    /// Anchors at 0 and 1 with a size of 0: fills the parent.
    void stretch();

    static void declare(TypeBuilder<UiRect>& t);
};

} // namespace sky
