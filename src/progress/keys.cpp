/*
 * Builds the indexed save keys, with the number unpadded: level 7 gives "Level7status". Changing a
 * pattern would cut existing saves off from their values.
 */
#include "progress/keys.h"

#include <cassert>
#include <fmt/format.h>

namespace sky::progress::keys {

std::string level_status(int index) {
    assert(index >= 0 && "level status keys exist for non-negative indices only");
    return fmt::format("Level{}status", index);
}

std::string vehicle_status(int car) {
    assert(car >= 0 && "vehicle status keys exist for non-negative indices only");
    return fmt::format("VehicleStatus{}", car);
}

} // namespace sky::progress::keys
