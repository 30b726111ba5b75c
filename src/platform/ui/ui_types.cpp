#include "platform/ui/ui_types.h"

#include "platform/core/reflect.h"
#include "platform/ui/button.h"

namespace sky {
void register_ui_types() { type_of<Button>(); }
} // namespace sky
