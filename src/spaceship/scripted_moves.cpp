#include "spaceship/scripted_moves.h"

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "track/trigger_detector.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

namespace sky::spaceship {

// ---- SpaceShipMoveToSpace ----

void SpaceShipMoveToSpace::declare(TypeBuilder<SpaceShipMoveToSpace>& t) {
    t.field("PositionB", &SpaceShipMoveToSpace::PositionB)
        .field("speed", &SpaceShipMoveToSpace::speed)
        .field("rotated", &SpaceShipMoveToSpace::rotated)
        .field("canMove", &SpaceShipMoveToSpace::canMove)
        .op("MoveToPos", &SpaceShipMoveToSpace::MoveToPos);
}

void SpaceShipMoveToSpace::MoveToPos() {
    canMove = true;
}

void SpaceShipMoveToSpace::update() {
    Transform& target = *PositionB;
    const float dt = static_cast<float>(engine().clock().delta);
    // Eased by a share of what is left each frame; paused (dt 0) the share is 0 and the
    // rotation is kept exactly, not put through the interpolation's rounding.
    const float share = std::clamp(2.0f * dt, 0.0f, 1.0f);
    if (share >= 1)
        transform().set_rotation(target.rotation());
    else if (share > 0)
        transform().set_rotation(
            glm::normalize(glm::slerp(transform().rotation(), target.rotation(), share)));
    if (!rotated) {
        rotated = true;
        invoke("MoveToPos", 1.0);
    }
    // A fixed step each frame, whatever the frame time: it keeps going while paused.
    if (canMove)
        transform().set_position(
            math::move_towards(transform().position(), target.position(), speed));
}

// ---- TriggerDetectorAsteriod ----

void TriggerDetectorAsteriod::declare(TypeBuilder<TriggerDetectorAsteriod>& t) {
    t.field("asteriodDestruction", &TriggerDetectorAsteriod::asteriodDestruction);
}

void TriggerDetectorAsteriod::on_trigger_enter(Collider& other) {
    if (other.tag() != "Asteriod") return;
    if (!asteriodDestruction)
        throw MissingReference(describe() + ": asteriodDestruction names no template");
    GameObject& asteroid = other.game_object();
    engine().instantiate(*asteriodDestruction.t, asteroid.transform().position(), Quat(1, 0, 0, 0));
    engine().destroy(asteroid);
    // Every hit asks again; the first request is the one that falls due.
    engine().destroy(game_object(), 2.5);
}

// ---- TriggerDetectorForSpaceShip ----

void TriggerDetectorForSpaceShip::declare(TypeBuilder<TriggerDetectorForSpaceShip>&) {
}

void TriggerDetectorForSpaceShip::on_trigger_enter(Collider& other) {
    if (other.tag() != "VictoryTrigger") return;
    track::TriggerDetector::instance->victoryTrigger = true;
}

// ---- MoveWithSpaceShip ----

void MoveWithSpaceShip::declare(TypeBuilder<MoveWithSpaceShip>& t) {
    t.field("spaceShipPosition", &MoveWithSpaceShip::spaceShipPosition);
}

void MoveWithSpaceShip::update() {
    transform().set_position(spaceShipPosition->position());
}

} // namespace sky::spaceship
