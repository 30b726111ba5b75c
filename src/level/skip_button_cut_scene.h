#pragma once
// The skip button of the intro cut scenes of the first two levels: gives the player the car at
// once, where the cut scene would have left it. The intro's remaining steps still run at their
// times.

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace sky {
class Transform;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::level {

class SkipButtonCutScene : public Component {
    SKY_COMPONENT(SkipButtonCutScene)
public:
    std::vector<Ref<Transform>> spawnPoints;                  ///< by level index: 0 and 1
    std::vector<Ref<GameObject>> timelineObjectsforCutScenes; ///< the same indexing
    std::vector<Ref<GameObject>> cutScenesSound;              ///< the same indexing
    /// The skip button of the loaded scene; set at early set-up.
    static Ref<SkipButtonCutScene> instance;

    void awake() override;
    void SkipCutScene();

    static void declare(TypeBuilder<SkipButtonCutScene>& t);
};

} // namespace sky::level
