/*
 * Keeps an engine loop playing and moves its volume toward a level set by the body's speed.
 */
#include "spaceship/flight_engine_sound.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"
#include "platform/sound/audio_source.h"

#include <algorithm>

namespace sky::spaceship {

namespace {
constexpr float volume_rate = 4; ///< share of the gap to the target volume closed per second
} // namespace

void FlightEngineSound::declare(TypeBuilder<FlightEngineSound>& t) {
    using T = FlightEngineSound;
    t.field("source", &T::source)
        .field("body", &T::body)
        .field("idleVolume", &T::idleVolume)
        .field("fullVolume", &T::fullVolume)
        .field("fullSpeed", &T::fullSpeed);
}

void FlightEngineSound::on_enable() {
    if (source && !source->isPlaying()) source->Play();
}

void FlightEngineSound::update() {
    AudioSource& s = *source;
    if (!s.isPlaying()) s.Play(); // the aircraft came back (a respawn reactivates it)
    const float speed = glm::length(body->velocity());
    // A fullSpeed of zero or less counts as full speed, which avoids the division. With the
    // defaults, speed 30 gives share 0.5 and a target of 0.575.
    const float share = fullSpeed > 0 ? std::clamp(speed / fullSpeed, 0.0f, 1.0f) : 1.0f;
    const float target = idleVolume + (fullVolume - idleVolume) * share;
    // At 60 frames a second f is about 0.067. The clamp matters for frames over a quarter second,
    // where the volume would otherwise overshoot.
    const float f = std::clamp(float(engine().clock().delta) * volume_rate, 0.0f, 1.0f);
    s.volume += (target - s.volume) * f;
}

} // namespace sky::spaceship
