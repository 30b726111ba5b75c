/*
 * Gives graphics two reflected fields and an alpha setter that clamps, so 1.5 becomes 1.
 */
#include "platform/ui/graphic.h"

#include "platform/core/reflect.h"

namespace sky {

void Graphic::set_alpha(float a) {
    color.a = math::clamp01(a);
}

void Graphic::declare(TypeBuilder<Graphic>& t) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

} // namespace sky
