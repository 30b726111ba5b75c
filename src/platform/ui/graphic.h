#pragma once
// Something a UI element draws: a colour with alpha, and whether it catches pointers.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sky {

template <typename T> class TypeBuilder;

class Graphic : public Component {
    SKY_COMPONENT(Graphic)
public:
    Color color; ///< with alpha; the renderer multiplies it with groups and button tints
    bool raycastTarget = true; ///< catches pointers (and blocks what lies below)

    /// Sets the alpha and keeps red, green and blue (clamped to 0..1).
    void set_alpha(float a);

    static void declare(TypeBuilder<Graphic>& t);

protected:
    Graphic() = default;
};

} // namespace sky
