/*
 * Renders clips as floating-point buffers and offers them as a table of named functions. A recipe
 * adds notes or noise into a buffer, perhaps filters it, and passes it to finish(), which sets the
 * loudness and converts to 16 bits, so levels inside a recipe matter only relative to each other.
 * Building the table renders nothing; the work is done whenever a recipe's make is called. Noise
 * starts from fixed seeds, so repeated calls give the same samples.
 */
#include "platform/sound/synth.h"

#include "platform/sound/clip.h"

#include <algorithm>
#include <cmath>

namespace sky::synth {

namespace {

constexpr float fs = AudioClip::sample_rate;
constexpr float two_pi = 6.28318530718f;

using Buf = std::vector<float>;

Buf silence(float seconds) {
    return Buf(static_cast<size_t>(seconds * fs), 0.0f);
}

// A linear congruential generator that wraps modulo 2^32. Only its upper 24 bits are used, because
// the low bits of such a generator repeat after short periods; 24 bits also fit a float exactly.
// The result runs from -1 up to just below 1.
struct Noise {
    uint32_t s = 22222;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

// The oscillators take phase in cycles, not radians. This one is 0 at phase 0, climbs towards 1
// and jumps to -1 at the half cycle: 0.25 gives 0.5, 0.75 gives -0.5.
float saw(float phase) {
    return 2 * (phase - std::floor(phase + 0.5f));
}
float square(float phase) {
    return phase - std::floor(phase) < 0.5f ? 1.0f : -1.0f;
}
float tri(float phase) {
    return 2 * std::fabs(saw(phase)) - 1;
}

// Adds a note: an oscillator with an attack and an exponential decay.
template <typename Osc>
void note(Buf& b, float start, float len, float freq, float amp, Osc osc, float attack = 0.005f,
          float decay = 4) {
    const size_t s0 = static_cast<size_t>(start * fs), n = static_cast<size_t>(len * fs);
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        const float t = static_cast<float>(i) / fs;
        // Three factors: a linear attack, the decay, and a ramp to zero over the last 10 ms. The
        // ramp matters for short notes: with decay 2, a note of 0.08 s would still be at 85% when
        // it stops, and would click.
        const float env =
            std::min(1.0f, t / attack) * std::exp(-decay * t) * std::min(1.0f, (len - t) / 0.01f);
        b[s0 + i] += amp * env * osc(freq * t);
    }
}

// A one-pole filter worked in place. At 44100 samples a second a cutoff of 900 Hz makes a about
// 0.12, so each output moves 12% of the way to its input.
void lowpass(Buf& b, float cutoff) {
    const float a = 1 - std::exp(-two_pi * cutoff / fs);
    float y = 0;
    for (float& x : b)
        x = y += a * (x - y);
}

// A two-pole resonator, the building block of the voice's formants.
struct Resonator {
    float b1 = 0, b2 = 0, g = 0, y1 = 0, y2 = 0;
    // The bandwidth sets the pole radius r, which is below 1 for a positive bw, so the ringing
    // dies out. y1 and y2 are left alone, so retuning in mid-sound carries the ring on instead of
    // restarting it.
    void tune(float f, float bw) {
        const float r = std::exp(-3.14159265f * bw / fs);
        b1 = 2 * r * std::cos(two_pi * f / fs);
        b2 = -r * r;
        g = 1 - r;
    }
    float step(float x) {
        const float y = g * x + b1 * y1 + b2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Formants {
    float f1, f2, f3;
};

// A spoken syllable: an optional noise burst (the consonant), then a voiced vowel gliding from
// `from` to `to` with the pitch falling as a speaker's does at the end of a word.
Buf syllable(float burst, float burst_cut, Formants from, Formants to, float len, float pitch,
             float nasal_end = 0) {
    // The extra 0.05 s leaves a silent tail and keeps the unchecked writes to b[s0 + i] below
    // inside the buffer.
    Buf b = silence(burst + len + 0.05f);
    Noise n;
    for (size_t i = 0; i < static_cast<size_t>(burst * fs); ++i) {
        const float t = static_cast<float>(i) / (burst * fs);
        b[i] = n.next() * 0.5f * (1 - t);
    }
    // Taking a low-passed copy away from the noise leaves what lies above burst_cut. Without a
    // burst, burst_cut is ignored.
    if (burst > 0) {
        Buf hp(b.begin(), b.begin() + static_cast<long>(burst * fs));
        Buf lp = hp;
        lowpass(lp, burst_cut);
        for (size_t i = 0; i < hp.size(); ++i)
            b[i] = hp[i] - lp[i];
    }
    Resonator r[3];
    float phase = 0;
    const size_t s0 = static_cast<size_t>(burst * fs), count = static_cast<size_t>(len * fs);
    for (size_t i = 0; i < count; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(count);
        // The glide is complete at u = 0.625 (1 / 1.6); the vowel then holds its target.
        const float k = std::min(1.0f, u * 1.6f);
        const Formants f{from.f1 + (to.f1 - from.f1) * k, from.f2 + (to.f2 - from.f2) * k,
                         from.f3 + (to.f3 - from.f3) * k};
        // Retuning costs an exp and a cos per resonator, so it is done every 64 samples, about 1.5
        // ms. It has to happen at i = 0 too: an untuned resonator has g = 0 and stays silent.
        if (i % 64 == 0) {
            r[0].tune(f.f1, 90);
            r[1].tune(f.f2, 120);
            r[2].tune(f.f3, 180);
        }
        // The phase is accumulated because the pitch changes on the way, from 1.15 down to 0.85
        // times: 135 Hz starts near 155 and ends near 115.
        phase += pitch * (1.15f - 0.3f * u) / fs;
        const float src = saw(phase) + 0.05f * n.next();
        float env = std::min(1.0f, u * 20) * std::min(1.0f, (1 - u) * 6);
        // A nasal_end of 0.3 drops the level to 45% once u passes 0.7.
        if (nasal_end > 0 && u > 1 - nasal_end) env *= 0.45f;
        b[s0 + i] +=
            env * (r[0].step(src) * 1.0f + r[1].step(src) * 0.6f + r[2].step(src) * 0.3f) * 3;
    }
    return b;
}

// Scales the loudest sample to peak, so 0.8 puts it at 26213 of 32767. The floor under m avoids a
// division by zero for an all-zero buffer, which comes out as silence.
std::vector<int16_t> finish(Buf b, float peak = 0.8f) {
    float m = 1e-6f;
    for (float x : b)
        m = std::max(m, std::fabs(x));
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(b[i] / m * peak, -1.0f, 1.0f) * 32767);
    return out;
}

float midi(int n) {
    return 440.0f * std::pow(2.0f, (n - 69) / 12.0f);
}

// A music loop: bass on the beat, an arpeggio on eighths, a chord pad, a hi-hat on off-beats.
Buf music(float bpm, int root, const std::vector<std::vector<int>>& chords, int bars_per_chord,
          uint32_t seed) {
    const float beat = 60 / bpm;
    // Four beats to a bar: at 128 bpm a beat lasts 0.469 s and four one-bar chords 7.5 s. The
    // parts below die out by the end of their own bar, so no note is cut off when the loop starts
    // again.
    const float len = beat * 4 * static_cast<float>(bars_per_chord * chords.size());
    Buf b = silence(len);
    Noise n;
    n.s = seed;
    int bar = 0;
    // A chord must have at least one note: the bass takes ch[0] and the arpeggio divides by
    // ch.size().
    for (const auto& ch : chords) {
        for (int k = 0; k < bars_per_chord; ++k, ++bar) {
            const float t0 = static_cast<float>(bar) * beat * 4;
            for (int q = 0; q < 4; ++q)
                note(b, t0 + q * beat, beat * 0.9f, midi(root - 24 + ch[0]), 0.5f, tri, 0.005f, 3);
            // The arpeggio cycles through the chord and moves up an octave for the second half of
            // the bar. For root 60 and {0, 4, 7} it plays 72, 76, 79, 72, then 88, 91, 84, 88.
            for (int e = 0; e < 8; ++e)
                note(b, t0 + e * beat / 2, beat / 2,
                     midi(root + 12 + ch[e % ch.size()] + (e / 4) * 12 % 24), 0.18f, square, 0.003f,
                     9);
            for (int c : ch)
                note(b, t0, beat * 4, midi(root + c), 0.08f, saw, 0.2f, 0.4f);
            for (int e = 1; e < 8; e += 2) {
                const size_t s0 = static_cast<size_t>((t0 + e * beat / 2) * fs);
                // After 1500 samples (34 ms) the decay has reached e^-5, under 1%, so the cut is
                // hardly heard.
                for (size_t i = 0; i < 1500 && s0 + i < b.size(); ++i)
                    b[s0 + i] += n.next() * 0.12f * std::exp(-static_cast<float>(i) / 300);
            }
        }
    }
    return b;
}

Buf noise_clip(float len, float cutoff, uint32_t seed, float amp = 1) {
    Buf b = silence(len);
    Noise n;
    n.s = seed;
    for (float& x : b)
        x = n.next() * amp;
    lowpass(b, cutoff);
    return b;
}

std::vector<Recipe> make_recipes() {
    std::vector<Recipe> r;
    r.push_back({"EngineHum", [] {
                     // One second holds whole periods of every partial: it loops without a click.
                     Buf b = silence(1);
                     for (size_t i = 0; i < b.size(); ++i) {
                         const float t = static_cast<float>(i) / fs;
                         const float wob = 1 + 0.25f * std::sin(two_pi * 25 * t);
                         b[i] = wob *
                                (0.6f * saw(55 * t) + 0.4f * saw(110 * t) + 0.2f * square(165 * t));
                     }
                     lowpass(b, 900);
                     return finish(b, 0.6f);
                 }});
    r.push_back({"Coin", [] {
                     Buf b = silence(0.45f);
                     note(b, 0, 0.08f, 988, 0.5f, square, 0.002f, 2);
                     note(b, 0.08f, 0.36f, 1319, 0.5f, square, 0.002f, 7);
                     return finish(b);
                 }});
    r.push_back({"Click", [] {
                     Buf b = silence(0.03f);
                     note(b, 0, 0.03f, 2000, 1, tri, 0.001f, 150);
                     return finish(b, 0.5f);
                 }});
    r.push_back({"Checkpoint", [] {
                     Buf b = silence(0.9f);
                     note(
                         b, 0, 0.9f, 880, 0.5f, [](float p) { return std::sin(two_pi * p); },
                         0.003f, 5);
                     note(
                         b, 0.12f, 0.78f, 1320, 0.5f, [](float p) { return std::sin(two_pi * p); },
                         0.003f, 5);
                     return finish(b);
                 }});
    r.push_back({"Win", [] {
                     Buf b = silence(1.8f);
                     const int notes[] = {72, 76, 79, 84};
                     // Each note starts 0.15 s after the one before and is shortened by as much,
                     // so the four pile up into a chord and end together.
                     for (int i = 0; i < 4; ++i)
                         note(b, i * 0.15f, 1.8f - i * 0.15f, midi(notes[i]), 0.4f, tri, 0.005f,
                              2.5f);
                     return finish(b);
                 }});
    r.push_back({"StuntCheer", [] {
                     Buf b = syllable(0, 0, {300, 870, 2240}, {700, 1220, 2600}, 0.9f, 230);
                     Buf crowd = noise_clip(static_cast<float>(b.size()) / fs, 2500, 7, 0.5f);
                     for (size_t i = 0; i < b.size(); ++i)
                         b[i] += crowd[i] * std::sin(3.14159f * static_cast<float>(i) /
                                                     static_cast<float>(b.size()));
                     return finish(b);
                 }});
    r.push_back({"Crowd", [] {
                     Buf b = noise_clip(3, 1800, 11, 1);
                     Noise n;
                     for (int k = 0; k < 60; ++k) {
                         // next() is mapped from -1..1 to 0..1, so a clap starts before 2.9 s and
                         // its 900 samples (20 ms) fit in the clip. Start times and clap noise
                         // draw on the same generator: changing the 900 moves the later claps as
                         // well.
                         const size_t s0 =
                             static_cast<size_t>((n.next() * 0.5f + 0.5f) * 2.9f * fs);
                         for (size_t i = 0; i < 900 && s0 + i < b.size(); ++i)
                             b[s0 + i] += n.next() * 0.6f * std::exp(-static_cast<float>(i) / 200);
                     }
                     for (size_t i = 0; i < b.size(); ++i)
                         b[i] *= 0.7f + 0.3f * std::sin(two_pi * 0.7f * static_cast<float>(i) / fs);
                     return finish(b, 0.7f);
                 }});
    r.push_back(
        {"Three", [] {
             return finish(syllable(0.12f, 3500, {350, 1300, 1600}, {270, 2290, 3010}, 0.42f, 135));
         }});
    r.push_back(
        {"Two", [] {
             return finish(syllable(0.04f, 2500, {300, 1200, 2300}, {300, 870, 2240}, 0.42f, 135));
         }});
    r.push_back(
        {"One", [] {
             return finish(syllable(0, 0, {300, 610, 2200}, {640, 1190, 2390}, 0.45f, 135, 0.3f));
         }});
    r.push_back(
        {"Go", [] {
             return finish(syllable(0.025f, 1200, {500, 900, 2400}, {350, 800, 2300}, 0.55f, 150));
         }});
    r.push_back({"Helicopter", [] {
                     Buf b = noise_clip(2, 600, 3, 1);
                     for (size_t i = 0; i < b.size(); ++i) {
                         const float t = static_cast<float>(i) / fs;
                         // The sixth power narrows the cosine to a short pulse 12 times a second:
                         // a quarter turn from its peak it is already down to 1/64.
                         const float blade =
                             std::pow(0.5f + 0.5f * std::cos(two_pi * 12 * t), 6.0f);
                         b[i] = b[i] * (0.2f + blade) + 0.3f * blade * std::sin(two_pi * 48 * t);
                     }
                     return finish(b);
                 }});
    r.push_back({"Stealth", [] {
                     Buf b = silence(2.5f);
                     Noise n;
                     float y = 0;
                     for (size_t i = 0; i < b.size(); ++i) {
                         const float u = static_cast<float>(i) / static_cast<float>(b.size());
                         const float cut = 300 + 4000 * std::sin(3.14159f * u);
                         // The filter is written out because lowpass() holds one cutoff, while
                         // this one sweeps from 300 Hz up to 4300 and back. y carries over from
                         // sample to sample, which keeps the sweep continuous.
                         y += (1 - std::exp(-two_pi * cut / fs)) * (n.next() - y);
                         b[i] = y * std::sin(3.14159f * u);
                     }
                     return finish(b);
                 }});
    r.push_back({"Fire", [] {
                     Buf b = noise_clip(2, 500, 5, 0.6f);
                     Noise n;
                     for (int k = 0; k < 80; ++k) {
                         const size_t s0 =
                             static_cast<size_t>((n.next() * 0.5f + 0.5f) * 1.95f * fs);
                         for (size_t i = 0; i < 200 && s0 + i < b.size(); ++i)
                             b[s0 + i] += n.next() * std::exp(-static_cast<float>(i) / 40);
                     }
                     return finish(b, 0.6f);
                 }});
    r.push_back({"Firecracker", [] {
                     Buf b = silence(1.6f);
                     Noise n;
                     const float at[] = {0, 0.18f, 0.31f, 0.55f, 0.62f, 0.9f};
                     for (float t : at) {
                         const size_t s0 = static_cast<size_t>(t * fs);
                         for (size_t i = 0; i < 9000 && s0 + i < b.size(); ++i)
                             b[s0 + i] += n.next() * std::exp(-static_cast<float>(i) / 1200);
                     }
                     return finish(b);
                 }});
    r.push_back({"LED", [] {
                     Buf b = silence(1);
                     for (int k = 0; k < 8; ++k)
                         note(b, k * 0.12f, 0.09f, k % 2 ? 660.0f : 880.0f, 0.4f, square, 0.002f,
                              10);
                     lowpass(b, 3000);
                     return finish(b, 0.6f);
                 }});
    r.push_back({"Boost", [] {
                     Buf b = silence(0.7f);
                     Noise n;
                     float y = 0;
                     for (size_t i = 0; i < b.size(); ++i) {
                         const float u = static_cast<float>(i) / static_cast<float>(b.size());
                         y += (1 - std::exp(-two_pi * (200 + 5000 * u) / fs)) * (n.next() - y);
                         b[i] = y * std::min(1.0f, (1 - u) * 4);
                     }
                     return finish(b);
                 }});
    r.push_back({"BoostLoop", [] { return finish(noise_clip(1, 1400, 9, 1), 0.6f); }});
    r.push_back({"Ending", [] {
                     Buf b = silence(5);
                     const int chord[] = {57, 60, 64, 69, 72};
                     // The 0.8 s attack swells the chord in; by 5 s the decay has brought it to
                     // about 8%, and the ramp in note() closes it.
                     for (int c : chord)
                         note(b, 0, 5, midi(c), 0.2f, saw, 0.8f, 0.5f);
                     lowpass(b, 1500);
                     return finish(b, 0.7f);
                 }});
    r.push_back({"Music1", [] {
                     return finish(
                         music(128, 60, {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}}, 1, 1),
                         0.7f);
                 }});
    r.push_back({"Music2", [] {
                     return finish(
                         music(140, 57, {{0, 3, 7}, {8, 12, 15}, {3, 7, 10}, {10, 14, 17}}, 1, 2),
                         0.7f);
                 }});
    r.push_back({"Music3", [] {
                     return finish(
                         music(110, 62,
                               {{0, 4, 7, 11}, {5, 9, 12, 16}, {2, 5, 9, 12}, {7, 11, 14, 17}}, 1,
                               3),
                         0.7f);
                 }});
    r.push_back({"Music4", [] {
                     return finish(
                         music(150, 55, {{0, 3, 7}, {0, 3, 7}, {5, 8, 12}, {7, 10, 14}}, 1, 4),
                         0.7f);
                 }});
    r.push_back({"MenuMusic", [] {
                     return finish(
                         music(96, 60,
                               {{0, 4, 7, 11}, {9, 12, 16, 19}, {2, 5, 9, 12}, {7, 11, 14, 17}}, 1,
                               5),
                         0.6f);
                 }});
    add_car_recipes(r);
    add_flight_recipes(r);
    return r;
}

} // namespace

const std::vector<Recipe>& recipes() {
    // Built once, on the first call, even if several threads arrive together, and kept until the
    // program ends, so callers may hold on to the reference.
    static const std::vector<Recipe> r = make_recipes();
    return r;
}

} // namespace sky::synth
