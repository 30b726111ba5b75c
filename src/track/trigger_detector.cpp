#include "track/trigger_detector.h"

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace sky::track {

Ref<TriggerDetector> TriggerDetector::instance;

void TriggerDetector::declare(TypeBuilder<TriggerDetector>& t) {
    t.field("coinsCollected", &TriggerDetector::coinsCollected)
        .field("lives", &TriggerDetector::lives)
        .field("checkPoint", &TriggerDetector::checkPoint)
        .field("vehicleRotation", &TriggerDetector::vehicleRotation)
        .field("yandxVelocityZero", &TriggerDetector::yandxVelocityZero)
        .field("drag", &TriggerDetector::drag)
        .field("trailRenderer", &TriggerDetector::trailRenderer);
}

void TriggerDetector::record_checkpoint(const Transform& volume) {
    checkPoint = volume.position();
    vehicleRotation = volume.rotation();
}

std::optional<CheckpointPose> TriggerDetector::checkpoint() const {
    if (!checkPoint || !vehicleRotation) return std::nullopt;
    return CheckpointPose{*checkPoint, *vehicleRotation};
}

void TriggerDetector::awake() {
    instance = this;
    lives = 3;
}

void TriggerDetector::start() {
    lives = 3;
}

} // namespace sky::track
