/*
 * Lists the car data fields under string names for the type builder; it only describes members and
 * touches no instance, so defaults come from the class.
 */
#include "frontend/car_stats.h"

#include "platform/core/reflect.h"

namespace sky::frontend {

void CarStats::declare(TypeBuilder<CarStats>& t) {
    t.field("vehicleName", &CarStats::vehicleName)
        .field("vechicleClass", &CarStats::vechicleClass)
        .field("topSpeed", &CarStats::topSpeed)
        .field("handling", &CarStats::handling)
        .field("accleration", &CarStats::accleration)
        .field("nitro", &CarStats::nitro)
        .field("carPrice", &CarStats::carPrice);
}

} // namespace sky::frontend
