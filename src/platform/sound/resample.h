#pragma once
// Playing a mono clip at another speed: the mixer's inner loop, kept free of any device so that
// it can be checked on its own. A pitch of 2 reads the clip twice as fast (an octave up, half
// as long), 0.5 half as fast (an octave down, twice as long).

#include <cstddef>
#include <cstdint>
#include <span>

namespace sky::sound {

inline constexpr float min_pitch = 0.5f;
inline constexpr float max_pitch = 2.0f;

/// Where a voice is in its clip.
struct Cursor {
    double position = 0; ///< in source samples, fractional
    bool done = false;   ///< a clip that does not loop has run out
};

/// Overwrites `frames` frames of `out` (`channels` interleaved samples a frame, the same sample
/// on each) with `src` read from `cur` onwards, `step` source samples per frame, interpolating
/// between neighbours. A loop wraps round to its start; otherwise the frames after the end are
/// silence and `cur.done` is set. Returns the frames that carry sound.
size_t resample(std::span<const int16_t> src, double step, bool loop, Cursor& cur, int16_t* out,
                size_t frames, int channels);

} // namespace sky::sound
