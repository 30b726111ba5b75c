/*
 * Copies the followed transform's position outright, with no offset or easing; rotation stays as
 * it was.
 */
#include "track/move_with.h"

#include "platform/core/reflect.h"

namespace sky::track {

void MoveWith::declare(TypeBuilder<MoveWith>& t) {
    t.field("heliPosition", &MoveWith::heliPosition);
}

void MoveWith::update() {
    transform().set_position(heliPosition->position());
}

} // namespace sky::track
