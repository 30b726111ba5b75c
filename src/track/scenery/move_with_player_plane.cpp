/*
 * Sets the position outright every frame, with no offset or easing, so the object sits exactly on
 * the plane's own position.
 */
#include "track/scenery/move_with_player_plane.h"

#include "platform/core/reflect.h"

namespace sky::track {

void MoveWithPlayerPlane::declare(TypeBuilder<MoveWithPlayerPlane>& t) {
    t.field("playerPlanePosition", &MoveWithPlayerPlane::playerPlanePosition);
}

void MoveWithPlayerPlane::update() {
    transform().set_position(playerPlanePosition->position());
}

} // namespace sky::track
