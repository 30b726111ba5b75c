#include "track/rotation_adjuster.h"

#include "platform/core/reflect.h"

namespace sky::track {

void RotationAdjuster::declare(TypeBuilder<RotationAdjuster>& t) {
    t.field("layerMask", &RotationAdjuster::layerMask)
        .field("raycastRange", &RotationAdjuster::raycastRange)
        .field("lerpSpeed", &RotationAdjuster::lerpSpeed);
}

} // namespace sky::track
