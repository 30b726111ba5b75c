/*
 * Fills one output buffer per call by linear interpolation and leaves the cursor where the next
 * call picks up. A one-shot clip that ends exactly with a buffer is marked done only by the
 * following call.
 */
#include "platform/sound/resample.h"

#include <algorithm>
#include <cmath>

namespace sky::sound {

size_t resample(std::span<const int16_t> src, double step, bool loop, Cursor& cur, int16_t* out,
                size_t frames, int channels) {
    const size_t n = src.size();
    const size_t ch = static_cast<size_t>(std::max(channels, 1));
    if (!(step > 0) || !std::isfinite(step)) step = 1;
    size_t f = 0;
    for (; f < frames && !cur.done && n > 0; ++f) {
        if (cur.position >= static_cast<double>(n)) {
            if (!loop) {
                cur.done = true;
                break;
            }
            // fmod rather than one subtraction, since a step longer than the clip can pass several
            // ends at once: position 7.5 in 3 samples becomes 1.5.
            cur.position = std::fmod(cur.position, static_cast<double>(n));
        }
        const size_t i = static_cast<size_t>(cur.position);
        const double frac = cur.position - static_cast<double>(i);
        // The sample after the last one is the first again in a loop, silence otherwise.
        const double next = i + 1 < n ? src[i + 1] : (loop ? src[0] : 0);
        const double v = src[i] + (next - src[i]) * frac;
        const auto s = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
        std::fill_n(out + f * ch, ch, s);
        cur.position += step;
    }
    if (n == 0) cur.done = true;
    std::fill(out + f * ch, out + frames * ch, int16_t{0});
    return f;
}

} // namespace sky::sound
