#include "track/track_types.h"

#include "platform/core/reflect.h"
#include "track/boost_controller.h"
#include "track/driving_button_additions.h"
#include "track/move_with.h"
#include "track/rotation_adjuster.h"
#include "track/trigger_detector.h"

namespace sky::track {
void register_track_types() {
    type_of<TriggerDetector>();
    type_of<RotationAdjuster>();
    type_of<MoveWith>();
    type_of<BoostController>();
    type_of<BoostParticleEffect>();
    type_of<DrivingButtonAdditions>();
}
} // namespace sky::track
