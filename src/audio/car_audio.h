#pragma once
// A car's own sound: the engine loop, pitched with the revs of a simple gearbox and louder on the
// throttle; the tyres squealing while the car slides sideways; a thump when it lands hard after a
// jump; the wind rushing past at speed. The loops play for as long as the car is out, all at the
// level's sound volume (the sound manager's sound slider), and are silent while the game is
// paused (time scale 0).

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
class AudioSource;
class CarController;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::audio {

class CarAudio : public Component {
    SKY_COMPONENT(CarAudio)
public:
    // ---- scene data ----
    Ref<CarController> car;        ///< the car whose revs, slides and landings are heard
    Ref<AudioSource> engineSound;  ///< a loop
    Ref<AudioSource> squealSound;  ///< a loop
    Ref<AudioSource> windSound;    ///< a loop
    Ref<AudioSource> landingSound; ///< played once per hard landing

    float idlePitch = 0.6f;    ///< engine pitch at idle revs
    float maxPitch = 1.8f;     ///< engine pitch at the top of each gear
    int gears = 5;             ///< how many times the revs climb on the way to top speed
    float engineVolume = 0.7f; ///< at full throttle; coasting is a little over half of it
    float squealVolume = 0.6f;
    float windVolume = 0.5f;
    float landingVolume = 0.9f;
    float slipStart = 2.5f;   ///< m/s sideways at which the tyres begin to squeal
    float slipFull = 8;       ///< m/s sideways at which they squeal at full volume
    float windStart = 50;     ///< km/h at which the wind begins to be heard
    float windFull = 200;     ///< km/h at which it is at full volume
    float hardLanding = 5;    ///< m/s of falling speed that makes a landing heard
    float minAirTime = 0.25f; ///< seconds in the air before a landing counts

    // ---- state, rewritten every frame ----
    float revs = 0;    ///< 0 idle .. 1 the top of the gear
    int gear = 0;      ///< 0 first
    float slip = 0;    ///< m/s: the car's sideways speed while its wheels are down
    float airTime = 0; ///< seconds in the air so far (0 on the ground)
    int landings = 0;  ///< hard landings heard so far

    void update() override;
    void on_disable() override;

    static void declare(TypeBuilder<CarAudio>& t);

private:
    float fallSpeed_ = 0; ///< the falling speed of the last frame in the air
};

} // namespace sky::audio
