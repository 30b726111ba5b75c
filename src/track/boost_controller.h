#pragma once
// Boost: while the boost button is held the car is pushed forward up to a speed cap, a boost bar
// drains (and refills slowly when not boosting), the throttle is held down, the boost sounds
// play, and the speed-warp effect, the car's flames and its trails show. Some set-piece volumes
// write the boost flag directly, which gives the push, the drain and the camera look without the
// sounds, throttle and flames. One controller per gameplay scene, reached through `bc`.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/image.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_controls.h"

#include <vector>

namespace sky {
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class BoostController : public Component {
    SKY_COMPONENT(BoostController)
public:
    /// The scene's boost controller; set at start.
    static Ref<BoostController> bc;

    bool boostEffectOnOff = false;              ///< boost is on; read every frame by the camera too
    std::vector<Ref<ui::Image>> boostFillImage; ///< the boost bar, drawn twice; both move together
    Ref<GameObject> speedWarpEffect;            ///< full-screen effect shown while boost pushes
    Ref<AudioSource> initialBoostSFX;           ///< the boost's start sound
    Ref<AudioSource> blentBoostSFX;             ///< the sustained sound, faded out when boost ends
    Ref<DrivingControls> mobileButtons;         ///< their gas button is held down while boosting
    Ref<CarController> currentCar;              ///< the boosted car; set at start to the player's

    void start() override;

    static void declare(TypeBuilder<BoostController>& t);
};

/// Marks a car's flame effect: `particles` is shown while the car boosts.
class BoostParticleEffect : public Component {
    SKY_COMPONENT(BoostParticleEffect)
public:
    Ref<GameObject> particles; ///< the effect shown while boosting

    static void declare(TypeBuilder<BoostParticleEffect>& t);
};

} // namespace sky::track
