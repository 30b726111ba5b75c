#include "frontend/frontend_types.h"

#include "platform/core/reflect.h"

namespace sky::frontend {

void register_frontend_types() {
}

} // namespace sky::frontend
