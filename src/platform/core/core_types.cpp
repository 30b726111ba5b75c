/*
 * Registers two built-in component types by calling type_of once for each.
 */
#include "platform/core/core_types.h"

#include "platform/core/reflect.h"
#include "platform/core/scripted_sequence.h"

namespace sky {
void register_core_types() {
    type_of<Transform>();
    type_of<ScriptedSequence>();
}
} // namespace sky
