/*
 * Calls type_of once for each cinematic component type, which puts them in place before scene data
 * can name them.
 */
#include "platform/cinematic/cinematic_types.h"

#include "platform/cinematic/dolly_cart.h"
#include "platform/cinematic/dolly_track.h"
#include "platform/cinematic/timeline.h"
#include "platform/cinematic/virtual_camera.h"
#include "platform/core/reflect.h"

namespace sky {
void register_cinematic_types() {
    type_of<VirtualCamera>();
    type_of<CameraBrain>();
    type_of<DollyTrack>();
    type_of<DollyCart>();
    type_of<Timeline>();
}
} // namespace sky
