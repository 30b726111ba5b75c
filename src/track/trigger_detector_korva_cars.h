#pragma once
// The trigger component of each Korva car. It knows only the ground (the landing's bounce is
// damped for 0.3 s) and the plane launch: the plane set piece starts again from this car's
// launch point and the car is hidden 5 s later. At its first activation the car becomes the
// boost's target, so the boost pushes and decorates it.
//
// Main thread only. Every wait is game time.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
class CarController;
class Collider;
class Rigidbody;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class TriggerDetectorKorvaCars : public Component {
    SKY_COMPONENT(TriggerDetectorKorvaCars)
public:
    /// The Korva car created last.
    static Ref<TriggerDetectorKorvaCars> instance;

    bool not_Bounce = false; ///< on the ground: the car's rise is cancelled after each frame
    Ref<Rigidbody> Rb;       ///< the car's body; taken at start
    Ref<CarController> Player;
    Ref<GameObject> planeComponents; ///< the plane set piece; child 0 is the player plane
    Ref<GameObject> planeComponentsSpawnPoint;
    Ref<GameObject> AIPlane1, AIPlane2; ///< the escorts; child 1 of each carries a dolly cart

    void OnTriggerEnter(Collider& volume);
    void EndNot_bounce();
    void HideKorvaCar();
    void PlaneComponentsSpawning();

    void awake() override;
    void start() override;
    void late_update() override;
    void on_trigger_enter(Collider& other) override { OnTriggerEnter(other); }

    static void declare(TypeBuilder<TriggerDetectorKorvaCars>& t);

private:
    void Ground();
    void PlaneComponentsOn();
};

} // namespace sky::track
