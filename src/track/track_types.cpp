/*
 * Runs one type_of call for each track component, from the trigger dispatchers to the scenery
 * movers, and drops the results, since only the registration matters. The includes supply the full
 * class definitions that the template calls are given.
 */
#include "track/track_types.h"

#include "platform/core/reflect.h"
#include "track/boost_controller.h"
#include "track/centre_line.h"
#include "track/driving_button_additions.h"
#include "track/dummy_motion.h"
#include "track/move_with.h"
#include "track/rotation_adjuster.h"
#include "track/scenery/auto_rotate.h"
#include "track/scenery/car_moving_script.h"
#include "track/scenery/left_right_move.h"
#include "track/scenery/linear_movemnt.h"
#include "track/scenery/look_rotation.h"
#include "track/scenery/move_towards.h"
#include "track/scenery/move_upwards.h"
#include "track/scenery/move_with_player_plane.h"
#include "track/scenery/moving_offset.h"
#include "track/scenery/rotate_object.h"
#include "track/scenery/simple_rotator.h"
#include "track/scenery/uv_scroller.h"
#include "track/trigger_detector.h"
#include "track/trigger_detector_korva_cars.h"
#include "track/trigger_detector_plane.h"

namespace sky::track {
void register_track_types() {
    type_of<TriggerDetector>();
    // Plane mode and the Korva cars.
    type_of<TriggerDetectorPlane>();
    // korva_car_body finds this type by its name string and returns nullptr when the lookup fails,
    // so a missing registration would look like having no Korva car, not like an error.
    type_of<TriggerDetectorKorvaCars>();
    type_of<RotationAdjuster>();
    type_of<MoveWith>();
    type_of<BoostController>();
    type_of<BoostParticleEffect>();
    type_of<DrivingButtonAdditions>();
    type_of<DummyMotion>();
    type_of<CentreLine>();
    // Scenery movers.
    type_of<carmovingscript>();
    type_of<MoveTowards>();
    type_of<MoveUpwards>();
    type_of<MoveWithPlayerPlane>();
    type_of<MovingOffset>();
    type_of<MovingOffSetY>();
    type_of<UVScroller_C>();
    type_of<SimpleRotator>();
    type_of<RotateObject>();
    type_of<LeftRightMove>();
    // Its MovementDirections field is an enum, not a component, and is read through the FieldCodec
    // specialisation in its header, so it has no entry here.
    type_of<LinearMovemnt>();
    type_of<LookRotation>();
    type_of<AutoRotate>();
}
} // namespace sky::track
