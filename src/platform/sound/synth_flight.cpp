// The flight sounds: the plane's propeller engine and the spaceship's drive, both one-second
// loops, and the explosion of a crash or a hit asteroid.

#include "platform/sound/clip.h"
#include "platform/sound/synth.h"

#include <algorithm>
#include <cmath>

namespace sky::synth {

namespace {

constexpr float flight_rate = AudioClip::sample_rate;
constexpr float flight_two_pi = 6.28318530718f;

using Buf = std::vector<float>;

float flight_saw(float phase) {
    return 2 * (phase - std::floor(phase + 0.5f));
}

struct FlightNoise {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

// One second of low-passed noise that loops without a seam: the last tenth is faded into the
// first.
Buf looped_noise(uint32_t seed, float cutoff) {
    const size_t n = static_cast<size_t>(flight_rate), fade = n / 10;
    Buf b(n + fade);
    FlightNoise noise{seed};
    const float a = 1 - std::exp(-flight_two_pi * cutoff / flight_rate);
    float y = 0;
    for (float& x : b)
        x = y += a * (noise.next() - y);
    for (size_t i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(fade);
        b[i] = b[i] * w + b[n + i] * (1 - w);
    }
    b.resize(n);
    return b;
}

std::vector<int16_t> flight_samples(const Buf& b, float peak) {
    float m = 1e-6f;
    for (float x : b)
        m = std::max(m, std::fabs(x));
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(b[i] / m * peak, -1.0f, 1.0f) * 32767);
    return out;
}

// Whole periods of every partial in one second keep the loops click-free: every frequency below
// is a whole number of hertz.
std::vector<int16_t> plane_engine() {
    Buf b = looped_noise(4242, 700);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / flight_rate;
        // The cylinders' firing buzz, beaten by the two blades passing at 38 a second.
        const float blades = 0.75f + 0.25f * std::sin(flight_two_pi * 38 * t);
        const float buzz =
            0.55f * flight_saw(76 * t) + 0.3f * flight_saw(152 * t) + 0.15f * flight_saw(228 * t);
        b[i] = blades * buzz + 0.35f * b[i];
    }
    return flight_samples(b, 0.55f);
}

std::vector<int16_t> ship_engine() {
    Buf b = looped_noise(777, 300);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / flight_rate;
        // A deep drone, a slow throb and a thin turbine whine over a rumble.
        const float throb = 0.8f + 0.2f * std::sin(flight_two_pi * 3 * t);
        const float drone = std::sin(flight_two_pi * 48 * t) +
                            0.6f * std::sin(flight_two_pi * 72 * t) + 0.35f * flight_saw(96 * t);
        const float whine =
            0.12f * std::sin(flight_two_pi * 880 * t + 0.5f * std::sin(flight_two_pi * 6 * t));
        b[i] = throb * drone * 0.6f + whine + 0.6f * b[i];
    }
    return flight_samples(b, 0.55f);
}

std::vector<int16_t> explosion() {
    const size_t n = static_cast<size_t>(1.6f * flight_rate);
    Buf b(n);
    FlightNoise noise{9001};
    float y = 0, thump = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / flight_rate;
        // The crack at once, then a rumble whose brightness dies away with it.
        const float cutoff = 200 + 4000 * std::exp(-7 * t);
        const float a = 1 - std::exp(-flight_two_pi * cutoff / flight_rate);
        y += a * (noise.next() - y);
        thump = std::sin(flight_two_pi * (55 - 20 * t) * t) * std::exp(-4 * t);
        const float env = std::min(1.0f, t / 0.004f) * std::exp(-2.6f * t);
        b[i] = env * (y * 1.4f + 0.8f * thump);
    }
    return flight_samples(b, 0.85f);
}

} // namespace

void add_flight_recipes(std::vector<Recipe>& r) {
    r.push_back({"PlaneEngine", plane_engine});
    r.push_back({"ShipEngine", ship_engine});
    r.push_back({"Explosion", explosion});
}

} // namespace sky::synth
