#pragma once
// An aircraft's engine sound: its looping source plays while the aircraft's object is active,
// louder the faster its body flies (a boosting ship roars, a cruising one hums).

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
class AudioSource;
class Rigidbody;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::spaceship {

class FlightEngineSound : public Component {
    SKY_COMPONENT(FlightEngineSound)
public:
    Ref<AudioSource> source;  ///< the engine loop
    Ref<Rigidbody> body;      ///< the aircraft's body, whose speed sets the volume
    float idleVolume = 0.25f; ///< volume standing still
    float fullVolume = 0.9f;  ///< volume at fullSpeed and above
    float fullSpeed = 60;     ///< m/s

    /// Starts the loop.
    void on_enable() override;
    /// The volume from the body's speed, eased so that a boost swells rather than jumps.
    void update() override;

    static void declare(TypeBuilder<FlightEngineSound>& t);
};

} // namespace sky::spaceship
