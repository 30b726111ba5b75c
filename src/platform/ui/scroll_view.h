#pragma once
// A horizontal scroll view: its `content` (a child object, usually wider than the view) slides
// sideways by a normalised position, 0 with the left edges together, 1 with the right edges
// together. Dragging a pointer across the view scrolls it. What lies outside the view's
// rectangle is clipped.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {

class GameObject;
template <typename T> class TypeBuilder;

class ScrollView : public Component {
    SKY_COMPONENT(ScrollView)
public:
    Ref<GameObject> content; ///< a child of the view's object
    bool clip = true;        ///< hide and block what is outside the view's rectangle

    /// 0..1.
    float horizontal_normalized_position() const;
    void set_horizontal_normalized_position(float v);
    /// Slides the content by `dx` canvas units (positive: content moves right), for a drag.
    void drag(float dx);

    static void declare(TypeBuilder<ScrollView>& t);

private:
    float horizontalNormalizedPosition = 0; // read clamped
};

} // namespace sky
