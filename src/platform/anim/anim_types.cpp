/*
 * Makes Animator known to the type registry by asking for its type once.
 */
#include "platform/anim/anim_types.h"

#include "platform/anim/animator.h"
#include "platform/core/reflect.h"

namespace sky {
void register_anim_types() {
    type_of<Animator>();
}
} // namespace sky
