#pragma once
// Particle effects: fire, smoke, sparks, fireworks, the coin burst. Particles live in world
// space and are simulated in game time by the component itself, so headless runs keep the same
// state as the window. Randomness comes from the system's own seed: runs repeat exactly.

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public Component {
    SKY_COMPONENT(ParticleSystem)
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;      ///< seconds of emission of one play when not looping
    float emissionRate = 20; ///< particles a second while emitting
    int burst = 0;           ///< particles emitted at once on each play
    float startLifetime = 1; ///< seconds
    float startSpeed = 3;    ///< metres a second along `direction`
    float spread = 20;       ///< cone half-angle around `direction`, degrees
    Vec3 direction{0, 1, 0}; ///< in the object's own axes
    float gravity = 0;       ///< metres a second squared, downwards
    float startSize = 0.4f;
    float endSize = 0.1f;
    Color startColor{1, 0.8f, 0.3f, 1};
    Color endColor{1, 0.2f, 0.05f, 0};
    bool additive = true; ///< glows (fire); false: blended (smoke)
    int maxParticles = 400;
    int seed = 1;

    /// Starts emitting from the beginning of the duration (and emits the burst).
    void Play();
    /// Stops emitting; live particles run out their lifetime.
    void Stop();
    /// Stops and removes every particle.
    void Clear();
    /// Emits `count` particles now, playing or not.
    void Emit(int count);
    /// Emitting, or particles still alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool emitting() const { return emitting_; }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Size and colour of a particle at its age.
    float size_at(const Particle& p) const;
    Color color_at(const Particle& p) const;

    /// Advances by `dt` game seconds (the update does this every frame).
    void simulate(float dt);

    static const std::vector<ParticleSystem*>& all_active();
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void update() override;
    static void declare(TypeBuilder<ParticleSystem>& t);

private:
    float random01();
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float play_time_ = 0;
    float owed_ = 0;
    uint64_t rng_ = 0;
};

} // namespace sky
