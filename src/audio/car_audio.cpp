/*
 * Turns the car's physics state into volumes and pitches once a frame. `update` reads the body and
 * controller, derives the revs, slip and landing state from them, then passes each loop's level to
 * `hold`, which also starts the loop when needed. Revs, air time and falling speed carry over
 * between frames, so the order inside `update` matters: the landing test uses values stored by
 * earlier frames.
 */
#include "audio/car_audio.h"

#include "audio/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/resample.h"
#include "platform/ui/slider.h"
#include "platform/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

namespace sky::audio {

void CarAudio::declare(TypeBuilder<CarAudio>& t) {
    t.field("car", &CarAudio::car)
        .field("engineSound", &CarAudio::engineSound)
        .field("squealSound", &CarAudio::squealSound)
        .field("windSound", &CarAudio::windSound)
        .field("landingSound", &CarAudio::landingSound)
        .field("idlePitch", &CarAudio::idlePitch)
        .field("maxPitch", &CarAudio::maxPitch)
        .field("gears", &CarAudio::gears)
        .field("engineVolume", &CarAudio::engineVolume)
        .field("squealVolume", &CarAudio::squealVolume)
        .field("windVolume", &CarAudio::windVolume)
        .field("landingVolume", &CarAudio::landingVolume)
        .field("slipStart", &CarAudio::slipStart)
        .field("slipFull", &CarAudio::slipFull)
        .field("windStart", &CarAudio::windStart)
        .field("windFull", &CarAudio::windFull)
        .field("hardLanding", &CarAudio::hardLanding)
        .field("minAirTime", &CarAudio::minAirTime)
        .field("revs", &CarAudio::revs)
        .field("gear", &CarAudio::gear)
        .field("slip", &CarAudio::slip)
        .field("airTime", &CarAudio::airTime)
        .field("landings", &CarAudio::landings);
}

namespace {

// 0 below `lo`, 1 from `hi` on, straight between.
float ramp(float x, float lo, float hi) {
    // With an empty or reversed range this becomes a step at `hi`, which avoids dividing by zero.
    if (!(hi > lo)) return x >= hi ? 1.0f : 0.0f;
    // With the default slip range of 2.5 to 8, a slip of 5.25 gives 2.75 / 5.5 = 0.5.
    return std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
}

// The level's sound volume: the sound manager's sound slider, full without one.
float effects_volume() {
    const SoundManager* sm = SoundManager::instance.get();
    const Slider* s = sm ? sm->sound_slider.get() : nullptr;
    return s ? std::clamp(s->value(), 0.0f, 1.0f) : 1.0f;
}

// A loop keeps playing while the car is out; the volume says whether it is heard.
void hold(AudioSource* s, float volume, float pitch) {
    if (!s) return;
    s->volume = volume;
    s->pitch = std::clamp(pitch, sound::min_pitch, sound::max_pitch);
    if (!s->isPlaying() && s->active_and_enabled() && s->clip) s->Play();
}

} // namespace

void CarAudio::on_disable() {
    for (const Ref<AudioSource>* s : {&engineSound, &squealSound, &windSound})
        if (AudioSource* a = s->get()) a->Stop();
    // Air time from before the disable must not count towards a landing after the car is enabled
    // again.
    airTime = 0;
}

void CarAudio::update() {
    const CarController* c = car.get();
    const Rigidbody* rb = c ? c->body() : nullptr;
    const Clock& clock = engine().clock();
    const float dt = static_cast<float>(clock.delta);
    const bool paused = clock.time_scale <= 0;

    // These values stand when there is no car or body: the loops then settle to idle pitch, with
    // squeal and wind at the bottom of their ranges.
    float forward = 0, sideways = 0, falling = 0, kmh = 0, top = 160;
    bool grounded = false, in_air = false;
    float throttle = 0;
    if (rb) {
        const Vec3 v = rb->velocity();
        const Quat r = rb->rotation();
        forward = glm::dot(v, r * math::forward);
        sideways = glm::dot(v, r * math::right);
        falling = -v.y;
        kmh = glm::length(v) * 3.6f;
        // Brought to m/s to match `forward`, and floored so that the division below never meets
        // zero.
        top = std::max(c->topSpeed, 1.0f) / 3.6f;
        grounded = std::count(c->wheelGrounded.begin(), c->wheelGrounded.end(), true) >= 2;
        in_air = c->airborne();
        // `std::clamp` lets NaN through, and a NaN throttle in the air would stay in `revs` from
        // then on.
        if (c->canControl && c->engineRunning && std::isfinite(c->throttleInput))
            throttle = std::clamp(c->throttleInput, 0.0f, 1.0f);
    }

    // The revs: a gearbox of `gears` equal steps up to the top speed; each shift drops them to a
    // third. In the air the wheels spin free and the revs follow the throttle alone.
    const int n = std::max(gears, 1);
    // With a top speed of 180 km/h (50 m/s) and five gears, 25 m/s gives 2.5: gear 2, half way
    // through it, so the target is 0.33 + 0.67 * 0.5 = 0.665. Reversing climbs the same way, since
    // only the size of the speed counts.
    const float through = std::clamp(std::abs(forward) / top, 0.0f, 1.0f) * static_cast<float>(n);
    const int was = gear;
    // At top speed `through` equals `n`; the cap keeps the last gear at full revs instead of
    // opening another one at zero.
    gear = std::min(static_cast<int>(through), n - 1);
    float target = through - static_cast<float>(gear);
    if (gear > 0) target = 0.33f + 0.67f * target;
    if (in_air) target = 0.15f + 0.85f * throttle;
    target = std::max(target, 0.1f * throttle);
    if (gear != was && !in_air)
        revs = target; // a shift is heard at once
    else if (!paused)
        revs += (target - revs) * std::min(1.0f, dt * 12);
    // Keeps the engine pitch between `idlePitch` and `maxPitch`.
    revs = std::clamp(revs, 0.0f, 1.0f);

    slip = grounded ? std::abs(sideways) : 0;

    // A hard landing: back on the wheels after time in the air, falling fast the frame before.
    if (in_air) {
        if (!paused) airTime += dt;
        // Kept from the last airborne frame, because contact with the ground may already have
        // taken the falling speed away when the landing is noticed.
        fallSpeed_ = falling;
    } else {
        if (airTime >= minAirTime && fallSpeed_ >= hardLanding && !paused) {
            if (AudioSource* l = landingSound.get()) {
                // With `hardLanding` at 5, a fall of 5 m/s is raised to the 0.4 floor, 9 gives
                // 0.6, and 15 or more plays at full level.
                l->volume = landingVolume * effects_volume() *
                            std::clamp(fallSpeed_ / (3 * hardLanding), 0.4f, 1.0f);
                l->Play();
            }
            ++landings;
        }
        // Cleared on each grounded frame, so one landing is counted once.
        airTime = 0;
        fallSpeed_ = 0;
    }

    // Pausing only takes the volume to zero; `hold` still runs, so the loops are already going
    // when play resumes.
    const float level = paused ? 0.0f : effects_volume();
    hold(engineSound.get(), level * engineVolume * (0.55f + 0.45f * throttle),
         idlePitch + (maxPitch - idlePitch) * revs);
    const float sq = ramp(slip, slipStart, slipFull);
    hold(squealSound.get(), level * squealVolume * sq, 0.9f + 0.25f * sq);
    const float w = ramp(kmh, windStart, windFull);
    hold(windSound.get(), level * windVolume * w, 0.8f + 0.5f * w);
}

} // namespace sky::audio
