// The cars' sounds: engine loops that the car-sound component pitches up and down with the revs,
// the tyre squeal, the landing thump and the wind. Every loop holds whole cycles of everything in
// it, so it plays round without a click at any pitch.

#include "platform/sound/clip.h"
#include "platform/sound/synth.h"

#include <algorithm>
#include <cmath>

namespace sky::synth {

namespace {

constexpr float car_rate = AudioClip::sample_rate;
constexpr float car_two_pi = 6.28318530718f;

using Buf = std::vector<float>;

std::vector<int16_t> car_samples(const Buf& b, float peak) {
    float m = 1e-6f;
    for (float x : b)
        m = std::max(m, std::fabs(x));
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(b[i] / m * peak, -1.0f, 1.0f) * 32767);
    return out;
}

struct CarNoise {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

struct Engine {
    int period;                 ///< samples per firing (44100 / firing rate at pitch 1)
    int cycles;                 ///< firings in the loop: a whole number of `pattern`s
    float resonance;            ///< Hz: the ring of the exhaust after each firing
    float ring;                 ///< how fast that ring dies, per second
    float body;                 ///< weight of the low saw under the firings
    std::vector<float> pattern; ///< loudness of successive firings: the engine's lope
};

// Each firing is a decaying ring of the exhaust; a saw at the firing rate gives the body. Every
// firing of the same place in the pattern is the same, so the loop closes exactly.
Buf engine(const Engine& e) {
    Buf b(static_cast<size_t>(e.period) * static_cast<size_t>(e.cycles), 0.0f);
    for (int c = 0; c < e.cycles; ++c) {
        const float amp = e.pattern[static_cast<size_t>(c) % e.pattern.size()];
        for (int i = 0; i < e.period; ++i) {
            const float t = static_cast<float>(i) / car_rate;
            const float u = static_cast<float>(i) / static_cast<float>(e.period);
            const float fire = std::exp(-e.ring * t) * std::sin(car_two_pi * e.resonance * t) *
                               std::min(1.0f, t * 4000);
            const float saw = 2 * u - 1;
            b[static_cast<size_t>(c * e.period + i)] = amp * fire + e.body * saw * (1 - u) * 2;
        }
    }
    // Smooth the saw's edges a little (a one-pole low-pass run twice round the loop, so that its
    // state at the start is the state at the end).
    const float a = 1 - std::exp(-car_two_pi * 2200 / car_rate);
    float y = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (float& x : b)
            x = y += a * (x - y);
    return b;
}

// A noise loop: the last `fade` seconds are blended into the first, so the end runs on into the
// start.
Buf noise_loop(float seconds, float fade, float cutoff, uint32_t seed) {
    const size_t n = static_cast<size_t>(seconds * car_rate),
                 f = static_cast<size_t>(fade * car_rate);
    Buf b(n + f);
    CarNoise rnd{seed};
    const float a = 1 - std::exp(-car_two_pi * cutoff / car_rate);
    float y = 0, y2 = 0;
    for (float& x : b) {
        y += a * (rnd.next() - y);
        y2 += a * (y - y2);
        x = y2;
    }
    for (size_t i = 0; i < f; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(f);
        b[i] = b[i] * w + b[n + i] * (1 - w);
    }
    b.resize(n);
    return b;
}

} // namespace

void add_car_recipes(std::vector<Recipe>& r) {
    // A four-cylinder: bright and even, 42 firings a second at idle pitch.
    r.push_back(
        {"CarEngine", [] {
             return car_samples(engine({1050, 40, 320, 60, 0.35f, {1, 0.86f, 0.95f, 0.8f}}), 0.7f);
         }});
    // A big V8: low, with the uneven lope of its firing order.
    r.push_back(
        {"CarEngineV8", [] {
             return car_samples(
                 engine({1470, 24, 170, 35, 0.6f, {1, 0.55f, 0.9f, 0.45f, 0.8f, 0.6f, 1, 0.5f}}),
                 0.75f);
         }});
    // A racing engine: high, hard and quick to die away between firings.
    r.push_back(
        {"CarEngineRace", [] {
             return car_samples(engine({735, 60, 610, 110, 0.25f, {1, 0.9f, 0.97f, 0.92f}}), 0.65f);
         }});
    // Tyres sliding: two rubbery tones with a quick waver, whole cycles in one second.
    r.push_back({"TyreSqueal", [] {
                     Buf b(static_cast<size_t>(car_rate));
                     for (size_t i = 0; i < b.size(); ++i) {
                         const float t = static_cast<float>(i) / car_rate;
                         const float wob = std::sin(car_two_pi * 7 * t) / (car_two_pi * 7);
                         b[i] = std::sin(car_two_pi * (1150 * t + 40 * wob)) +
                                0.6f * std::sin(car_two_pi * (1620 * t + 55 * wob)) +
                                0.25f * std::sin(car_two_pi * (2300 * t - 30 * wob));
                     }
                     return car_samples(b, 0.5f);
                 }});
    // A hard landing: a low knock that drops in pitch, and the rattle of the body on its springs.
    r.push_back({"LandingThump", [] {
                     Buf b(static_cast<size_t>(0.45f * car_rate));
                     CarNoise rnd{77};
                     float phase = 0, y = 0;
                     const float a = 1 - std::exp(-car_two_pi * 500 / car_rate);
                     for (size_t i = 0; i < b.size(); ++i) {
                         const float t = static_cast<float>(i) / car_rate;
                         phase += (45 + 70 * std::exp(-t * 18)) / car_rate;
                         y += a * (rnd.next() - y);
                         b[i] = std::min(1.0f, t * 2000) *
                                (std::sin(car_two_pi * phase) * std::exp(-t * 9) +
                                 1.5f * y * std::exp(-t * 30));
                     }
                     return car_samples(b, 0.85f);
                 }});
    // Air rushing past: soft noise, looped.
    r.push_back({"WindRush", [] { return car_samples(noise_loop(2, 0.5f, 700, 4242), 0.6f); }});
}

} // namespace sky::synth
