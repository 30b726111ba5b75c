#pragma once
// The on-screen respawn button: puts the car back at its last checkpoint three times; once the
// uses are spent the next press shows an interstitial and refills them. It is apart from the
// track's own lives and does not count as a fall.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
class Text;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::level {

class Respawn : public Component {
    SKY_COMPONENT(Respawn)
public:
    int spawnLives = 3; ///< uses left
    /// The button of the loaded scene; set at early set-up.
    static Ref<Respawn> instance;
    Ref<Text> spawnButtonText; ///< the uses left, or "AD" when none are left

    void awake() override;
    /// Puts the car back (frozen for 0.3 s), or with no uses left shows an ad and refills.
    void RespawnBtn();
    /// Releases the car to physics again.
    void DelayRespwn();

    static void declare(TypeBuilder<Respawn>& t);
};

} // namespace sky::level
