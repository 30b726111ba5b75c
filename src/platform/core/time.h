#pragma once
// The clocks of the runtime. Which clock a timer reads is part of its meaning:
//  - game time: scaled by the time scale; stands still at 0. Waits and delayed calls use it.
//  - real time: unscaled; keeps running while the game is paused.
//  - frames: one per frame, whatever the time scale.
// Clocks are doubles: summing a float frame time drifts (0.02 x 100 would reach 2.0 a frame late).

#include <cassert>
#include <cmath>
#include <cstdint>

namespace sky {

struct Clock {
    /// Global; 0 pauses game time and physics. Outlives scenes. The game writes it through
    /// set_time_scale.
    double time_scale = 1.0;
    double fixed_step = 0.02;    ///< physics step, in game time
    int max_steps_per_frame = 8; ///< owed physics steps beyond this are dropped

    double game_time = 0;      ///< scaled seconds since start
    double real_time = 0;      ///< unscaled seconds since start
    double fixed_time = 0;     ///< game time of the current or last physics step
    double delta = 0;          ///< scaled time of this frame (the step inside a physics step)
    double unscaled_delta = 0; ///< real time of this frame
    uint64_t frame = 0;        ///< frames begun since start; 0 before the first
    bool in_fixed_step = false;
    int target_frame_rate =
        -1; ///< set by the game; honoured by the window loop (-1: as fast as vsync)

    /// Sets how fast game time runs against real time: 0 pauses, 1 is normal speed, between is
    /// slow motion (the game's scale is a 32-bit float). Nothing else has to change with it: the
    /// new scale counts from the next frame, since this frame's delta and physics steps are
    /// already taken; at 0 game time, the physics steps, waits and delayed calls stand still and
    /// go on from where they stood when the scale rises again.
    void set_time_scale(float scale) {
        assert(scale >= 0 && std::isfinite(scale) && "a time scale is a finite number from 0 up");
        time_scale = scale;
    }
};

/// Comparisons of clock values allow for rounding in sums of frame times.
inline constexpr double clock_epsilon = 1e-7;

} // namespace sky
