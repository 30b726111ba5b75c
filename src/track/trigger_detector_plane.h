#pragma once
// The player plane's trigger dispatcher in the Korva level. Hurdles and the ground cost one of
// the plane's three lives (the third crash fails the level; before that the plane comes back at
// its spawn point 0.5 s later); a "CarModeOn" volume lands the player in the next Korva car, and
// once two cars have been driven the third one completes the level.
//
// Main thread only. Every wait is game time.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/sequence.h"

#include <vector>

namespace sky {
class Collider;
class ParticleSystem;
class Transform;
} // namespace sky

namespace sky::track {

class TriggerDetectorPlane : public Component {
    SKY_COMPONENT(TriggerDetectorPlane)
public:
    /// The scene's player plane dispatcher; set when it is created.
    static Ref<TriggerDetectorPlane> instance;

    Ref<Transform> carSpawnPositon; ///< pose given to each Korva car spawned
    std::vector<Ref<ParticleSystem>> carSpawnParticleSystem; ///< 3 bursts, 0.25 s apart
    std::vector<Ref<GameObject>> korvaModeCars; ///< inactive until spawned; 0 and 1 are used
    Ref<GameObject> selectedVehicle;            ///< the Korva car spawned last
    int i = 0;                                  ///< Korva cars spawned so far
    TemplateRef planeExplosionEffect;           ///< made where the plane crashes
    Ref<GameObject> planeSpawnPositon;          ///< where the plane comes back after a crash
    int lives = 3;
    Ref<GameObject> planeControlCanvas; ///< the flight controls
    bool once = false;                  ///< the failure after a hurdle crash has been asked for
    Ref<GameObject> planeCanvas;
    std::vector<Ref<GameObject>> drivingButtons; ///< 0 to 8 are hidden when the level ends

    /// The rows by the entered volume's tag (exact; other tags do nothing).
    void OnTriggerEnter(Collider& volume);

    /// Puts the plane back at planeSpawnPositon (its rotation kept) and activates it.
    void PlaneSpawning();
    /// The three spawn bursts, then the plane set piece is put away.
    Sequence DelayRespwn();

    void awake() override;
    void on_trigger_enter(Collider& other) override { OnTriggerEnter(other); }

    static void declare(TypeBuilder<TriggerDetectorPlane>& t);

private:
    void CarModeOn();
    /// One life lost, the explosion made and the plane deactivated; true when none are left.
    bool crash();
    void fail();
};

} // namespace sky::track
