#pragma once
// Boost: while the boost button is held the car is pushed forward up to a speed cap, a boost bar
// drains (and refills slowly when not boosting), the throttle is held down, the boost sounds
// play, and the speed-warp effect, the car's flames and its trails show. Some set-piece volumes
// write the boost flag directly, which gives the push, the drain and the camera look without the
// sounds, throttle and flames. One controller per gameplay scene, reached through `bc`.
//
// The controller hangs the "NoS" button's press and release on the driving buttons' hooks for as
// long as it is enabled, and reads the X key (down: boost on, up: boost off) every physics step.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/hook.h"
#include "platform/core/object.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/image.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_controls.h"

#include <vector>

namespace sky {
class DrivingButton;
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

    static constexpr float speed_cap = 50;   ///< m/s of body speed above which boost stops pushing
    static constexpr float drain_time = 5;   ///< seconds of boost in a full bar
    static constexpr float refill_time = 30; ///< seconds to refill an empty bar
    static constexpr float sustain_volume = 0.2f;

    /// Switches boost on (sounds, held gas, flames, throttle) or off (start sound stopped, the
    /// sustained one faded, warp effect and flames hidden). The held gas is not let go here.
    void turnboostEffectOnOff(bool onOff);
    /// Ends a boost because its button was let go: the gas is let go too.
    void ReleaseBoost();
    /// The per-frame step: drain and push while on, refill (and the off actions) while off.
    void CheckBoost();
    /// Fades the sustained sound out in real time, then stops it.
    Sequence fadeOffBlendBoost();

    /// The "NoS" button's additions: drag, boost and trails.
    void on_boost_pressed();
    void on_boost_released();

    void start() override;
    void on_enable() override;
    void on_disable() override;
    void update() override;
    void fixed_update() override;

    static void declare(TypeBuilder<BoostController>& t);

private:
    void switch_from_arg(int onOff) { turnboostEffectOnOff(onOff != 0); }
    void show_flames(bool on);
    float fill(size_t i) const;
    void add_fill(float amount);
    void show_trails(bool on);

    HookHandle button_hooks_;
    bool x_held_ = false; ///< the X key as the last physics step saw it
    // The flame effects below `flames_car_` as found at the engine's structure version
    // `flames_version_`.
    std::vector<Ref<class BoostParticleEffect>> flames_;
    Ref<CarController> flames_car_;
    uint64_t flames_version_ = 0;
};

/// Marks a car's flame effect: `particles` is shown while the car boosts.
class BoostParticleEffect : public Component {
    SKY_COMPONENT(BoostParticleEffect)
public:
    Ref<GameObject> particles; ///< the effect shown while boosting

    static void declare(TypeBuilder<BoostParticleEffect>& t);
};

} // namespace sky::track
