#include "track/trigger_detector.h"

#include "platform/core/reflect.h"

namespace sky::track {

Ref<TriggerDetector> TriggerDetector::instance;

void TriggerDetector::declare(TypeBuilder<TriggerDetector>& t) {
    t.field("coinsCollected", &TriggerDetector::coinsCollected)
        .field("lives", &TriggerDetector::lives)
        .field("checkPoint", &TriggerDetector::checkPoint)
        .field("vehicleRotation", &TriggerDetector::vehicleRotation)
        .field("yandxVelocityZero", &TriggerDetector::yandxVelocityZero)
        .field("drag", &TriggerDetector::drag);
}

bool TriggerDetector::checkpoint_recorded() const {
    return vehicleRotation.x != 0 || vehicleRotation.y != 0 || vehicleRotation.z != 0 ||
           vehicleRotation.w != 0;
}

void TriggerDetector::awake() {
    instance = this;
    lives = 3;
}

void TriggerDetector::start() {
    lives = 3;
}

} // namespace sky::track
