#include "spaceship/spaceship_types.h"

#include "platform/core/reflect.h"

namespace sky::spaceship {

void register_spaceship_types() {
}

} // namespace sky::spaceship
