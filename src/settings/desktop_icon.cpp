#include "settings/desktop_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sky::settings {

namespace {
using Rgba = std::array<float, 4>;

Rgba mix(const Rgba& a, const Rgba& b, float t) {
    Rgba o;
    for (int i = 0; i < 4; ++i)
        o[i] = a[i] + (b[i] - a[i]) * t;
    return o;
}
// `top` drawn over `under`.
Rgba over(const Rgba& under, const Rgba& top) {
    return mix(under, {top[0], top[1], top[2], 1}, top[3]);
}

// The colour at (x, y) of a unit square, y down.
Rgba sample(float x, float y) {
    // Rounded square: outside its corners, nothing.
    const float r = 0.19f, m = 0.02f;
    const float cx = std::clamp(x, m + r, 1 - m - r), cy = std::clamp(y, m + r, 1 - m - r);
    if (std::hypot(x - cx, y - cy) > r) return {0, 0, 0, 0};
    // Dusk: deep blue overhead to orange at the horizon.
    Rgba c = y < 0.62f
                 ? mix({0.07f, 0.11f, 0.24f, 1}, {0.93f, 0.45f, 0.25f, 1}, y / 0.62f)
                 : mix({0.93f, 0.45f, 0.25f, 1}, {0.35f, 0.16f, 0.25f, 1}, (y - 0.62f) / 0.38f);
    // The sun, sitting on the horizon.
    const float sun = std::hypot(x - 0.62f, y - 0.56f);
    if (sun < 0.17f)
        c = over(c, {1.0f, 0.82f, 0.36f, 1});
    else if (sun < 0.24f)
        c = over(c, {1.0f, 0.75f, 0.35f, 0.35f * (0.24f - sun) / 0.07f});
    // The ramp: a band under a curve rising from the lower left to the upper right.
    auto road_top = [](float u) { return 0.86f - 0.55f * u * u; };
    const float top = road_top(x), thickness = 0.13f;
    if (y > top && y < top + thickness) {
        c = over(c, {0.12f, 0.14f, 0.2f, 1});
        // The centre line in dashes along the road.
        const float mid = top + thickness * 0.45f;
        if (std::fabs(y - mid) < 0.012f && std::fmod(x * 9.0f, 1.0f) < 0.55f)
            c = over(c, {1.0f, 0.85f, 0.3f, 1});
    } else if (y >= top + thickness && y < top + thickness + 0.025f) {
        c = over(c, {0.45f, 0.5f, 0.6f, 1}); // the deck's edge
    }
    // Pillars under the deck.
    for (float px : {0.25f, 0.55f, 0.82f}) {
        const float below = road_top(px) + thickness;
        if (std::fabs(x - px) < 0.022f && y > below) c = over(c, {0.18f, 0.12f, 0.2f, 1});
    }
    return c;
}
} // namespace

Image desktop_icon(int size) {
    size = std::max(size, 16);
    Image im;
    im.width = im.height = size;
    im.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    constexpr int ss = 4; // samples a side in each pixel
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const Rgba c =
                        sample((px + (sx + 0.5f) / ss) / size, (py + (sy + 0.5f) / ss) / size);
                    for (int i = 0; i < 3; ++i)
                        sum[i] += c[i] * c[3];
                    sum[3] += c[3];
                }
            uint8_t* p = im.pixel(px, py);
            const float a = sum[3] / (ss * ss);
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<uint8_t>(
                    std::lround(std::clamp(sum[3] > 0 ? sum[i] / sum[3] : 0.0f, 0.0f, 1.0f) * 255));
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    return im;
}

} // namespace sky::settings
