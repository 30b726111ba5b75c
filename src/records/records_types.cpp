/*
 * Registers each component through the type_of call itself; a further component type needs its own
 * line here.
 */
#include "records/records_types.h"

#include "platform/core/reflect.h"
#include "records/best_time_label.h"
#include "records/ghost_car.h"
#include "records/level_records.h"

namespace sky::records {
void register_records_types() {
    type_of<LevelRecords>();
    type_of<GhostCar>();
    type_of<BestTimeLabel>();
}
} // namespace sky::records
