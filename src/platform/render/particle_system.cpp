/*
 * Simulates particles on the CPU and emits new ones from a seeded generator. Each update ages and
 * moves the live particles, drops the expired ones, then emits what the rate has built up. Play,
 * Stop and Clear switch emission, while Emit works regardless of it.
 */
#include "platform/render/particle_system.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/active_list.h"

#include <algorithm>
#include <cmath>

namespace sky {

using Systems = detail::ActiveList<ParticleSystem>;

const std::vector<ParticleSystem*>& ParticleSystem::all_active() {
    return Systems::list();
}

void ParticleSystem::awake() {
    // Must run before the first Emit, which draws from this state. Seed 0 still gives a non-zero
    // state, which the xorshift in random01 needs: from zero it would return zero for ever.
    rng_ = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(seed) * 0xD1B54A32D192ED03ull;
}

void ParticleSystem::on_enable() {
    Systems::add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::on_disable() {
    Systems::remove(this);
    emitting_ = false;
    particles_.clear();
}

// Restarts the timing but keeps live particles, so they still take up room when the burst is
// emitted.
void ParticleSystem::Play() {
    emitting_ = true;
    play_time_ = 0;
    owed_ = 0;
    if (burst > 0) Emit(burst);
}

void ParticleSystem::Stop() {
    emitting_ = false;
}

void ParticleSystem::Clear() {
    emitting_ = false;
    particles_.clear();
}

float ParticleSystem::random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
    return static_cast<float>(rng_ >> 40) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int count) {
    // Requests beyond the cap are dropped, not queued: with 390 alive of 400, asking for 30 emits
    // 10. A negative count emits none.
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    count = std::clamp(count, 0, room);
    const Transform& t = transform();
    const Vec3 origin = t.position();
    // A near-zero direction cannot be normalised, so it falls back to up.
    Vec3 axis = glm::length(direction) > 1e-6f ? glm::normalize(direction) : math::up;
    axis = t.rotation() * axis;
    // Two directions across the axis, to spread within the cone.
    const Vec3 side = glm::normalize(std::fabs(axis.y) < 0.9f ? glm::cross(axis, math::up)
                                                              : glm::cross(axis, math::right));
    // Unit length already, as axis and side are perpendicular unit vectors. Side switches to right
    // for a steep axis because its cross product with up would shrink towards zero.
    const Vec3 side2 = glm::cross(axis, side);
    const float cone = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    for (int i = 0; i < count; ++i) {
        const float a = random01() * 2 * 3.14159265f;
        // Draws the cosine evenly, which spreads directions evenly over the cone's cap instead of
        // bunching them at the axis. With spread 20, a draw of 0.5 gives acos(0.97), about 14
        // degrees.
        const float tilt = std::acos(1 - random01() * (1 - std::cos(cone)));
        const Vec3 dir =
            axis * std::cos(tilt) + (side * std::cos(a) + side2 * std::sin(a)) * std::sin(tilt);
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed * (0.8f + 0.4f * random01());
        // The floor keeps the division by lifetime in size_at and color_at away from zero.
        p.lifetime = std::max(0.01f, startLifetime * (0.75f + 0.5f * random01()));
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before emission, which frees their room under maxParticles for new
    // ones.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!emitting_) return;
    play_time_ += dt;
    owed_ += emissionRate * dt;
    const int n = static_cast<int>(owed_);
    // Carries the fraction over: at 20 a second and steps of 0.016, four steps owe 1.28, so one is
    // emitted and 0.28 stays.
    owed_ -= static_cast<float>(n);
    if (n > 0) Emit(n);
    // Checked after emitting, so the step that reaches the duration still emits its share.
    if (!looping && play_time_ >= duration) emitting_ = false;
}

float ParticleSystem::size_at(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startSize + (endSize - startSize) * t;
}

Color ParticleSystem::color_at(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return {mix(startColor.r, endColor.r), mix(startColor.g, endColor.g),
            mix(startColor.b, endColor.b), mix(startColor.a, endColor.a)};
}

void ParticleSystem::update() {
    simulate(static_cast<float>(engine().clock().delta));
}

void ParticleSystem::declare(TypeBuilder<ParticleSystem>& t) {
    t.field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("looping", &ParticleSystem::looping)
        .field("duration", &ParticleSystem::duration)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("burst", &ParticleSystem::burst)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("spread", &ParticleSystem::spread)
        .field("direction", &ParticleSystem::direction)
        .field("gravity", &ParticleSystem::gravity)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("additive", &ParticleSystem::additive)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("seed", &ParticleSystem::seed)
        .op("Play", &ParticleSystem::Play)
        .op("Stop", &ParticleSystem::Stop)
        .op("Clear", &ParticleSystem::Clear)
        .op("Emit", &ParticleSystem::Emit);
}

} // namespace sky
