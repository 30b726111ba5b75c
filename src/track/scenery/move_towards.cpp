#include "track/scenery/move_towards.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "track/trigger_detector.h"

namespace sky::track {

namespace {
// The dispatcher's vehicle carries its spaceship pick-up point as its fifth child.
constexpr size_t pick_up_child = 4;
} // namespace

void MoveTowards::declare(TypeBuilder<MoveTowards>& t) {
    t.field("PositionB", &MoveTowards::PositionB).field("speed", &MoveTowards::speed);
}

void MoveTowards::start() {
    TriggerDetector* d = TriggerDetector::instance.get();
    if (!d) return;
    // Read from the vehicle itself, so the order in which the two start does not matter.
    GameObject* point = d->game_object().child(pick_up_child);
    PositionB = point ? &point->transform() : nullptr;
}

void MoveTowards::update() {
    const float dt = static_cast<float>(engine().clock().delta);
    transform().set_position(
        math::move_towards(transform().position(), PositionB->position(), speed * dt));
}

} // namespace sky::track
