/*
 * Answers where a path position lies in the world and which way the path faces there. Each query
 * is first converted to path units, then evaluated on the points in the track's own space, and
 * last carried into the world by the track's transform. Distances come from a table of summed
 * sample steps in world space, which is rebuilt on demand when its inputs differ from the copies
 * stored with it.
 */
#include "platform/cinematic/dolly_track.h"

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {
// Samples per segment of the table that measures distances along the path.
constexpr int samples = 24;

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only bend the curve between them.
Vec3 catmull_rom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// The derivative of catmull_rom by t, so its length varies along the path and only its direction
// is of use as a heading.
Vec3 catmull_rom_tangent(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    const float t2 = t * t;
    return 0.5f * ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t +
                   3.0f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * t2);
}
} // namespace

int DollyTrack::segment_count() const {
    const int n = static_cast<int>(points.size());
    if (n < 2) return 0;
    return looped ? n : n - 1;
}

float DollyTrack::max_position(PathUnits units) const {
    switch (units) {
    case PathUnits::path:
        return static_cast<float>(segment_count());
    case PathUnits::distance:
        return length();
    case PathUnits::normalized:
        return 1;
    }
    return 0;
}

float DollyTrack::standardize(float pos, PathUnits units) const {
    const float end = max_position(units);
    // A zero end, from too few points or points that all coincide, must stop here, since fmod by 0
    // gives NaN.
    if (!std::isfinite(pos) || end <= 0) return 0;
    if (looped) {
        // fmod keeps the sign of its input: on a loop of 10, -1 stays -1 and the next line makes
        // it 9. A position exactly at the end becomes 0.
        pos = std::fmod(pos, end);
        if (pos < 0) pos += end;
        return pos;
    }
    return std::clamp(pos, 0.0f, end);
}

const std::vector<float>& DollyTrack::distances() const {
    const Mat4 m = transform().world_matrix();
    // The points and flags are public and can change without notice, so they are compared by
    // value. The world matrix counts too, because scaling the track changes its lengths.
    if (table_.made && table_.world == m && table_.looped == looped && table_.smooth == smooth &&
        table_.points == points)
        return table_.d;
    const int segments = segment_count();
    std::vector<float>& d = table_.d;
    // One entry more than there are steps, with entry 0 left at 0; a single open segment has 25.
    d.assign(static_cast<size_t>(segments * samples + 1), 0.0f);
    table_.world = m;
    table_.points = points;
    table_.looped = looped;
    table_.smooth = smooth;
    table_.made = true;
    Vec3 prev = Vec3(m * Vec4(local_at(0), 1));
    for (int i = 1; i <= segments * samples; ++i) {
        const Vec3 p = Vec3(m * Vec4(local_at(static_cast<float>(i) / samples), 1));
        // Adds straight chords, so a curved piece measures slightly short of its true length.
        d[i] = d[i - 1] + glm::length(p - prev);
        prev = p;
    }
    return d;
}

float DollyTrack::length() const {
    if (segment_count() == 0) return 0;
    return distances().back();
}

float DollyTrack::convert(float pos, PathUnits from, PathUnits to) const {
    const int segments = segment_count();
    // Must come before the table is used: with no segments it has one entry, and the size() - 2
    // below would wrap round.
    if (segments == 0) return 0;
    pos = standardize(pos, from);
    if (from == to) return pos;
    const std::vector<float>& d = distances();
    const float total = d.back();
    // Normalized positions are fractions of the distance.
    if (from == PathUnits::normalized) {
        pos *= total;
        from = PathUnits::distance;
    }
    float u = pos;
    if (from == PathUnits::distance) {
        if (to == PathUnits::distance) return pos;
        if (to == PathUnits::normalized) return total > 0 ? pos / total : 0;
        // Finds the first entry not below pos, then interpolates back from it. On one straight
        // segment 12 long the entries are 0.5 apart, so 3.2 gives i = 7 and f = 0.4, and 6.4 / 24
        // is about 0.267 of the segment. The clamp keeps i - 1 valid when pos is 0.
        const auto it = std::lower_bound(d.begin(), d.end(), pos);
        const auto i = static_cast<size_t>(
            std::clamp<ptrdiff_t>(it - d.begin(), 1, static_cast<ptrdiff_t>(d.size()) - 1));
        const float span = d[i] - d[i - 1];
        const float f = span > 0 ? std::clamp((pos - d[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
        return (static_cast<float>(i - 1) + f) / samples;
    }
    // From path units, along the table.
    const float x = u * samples;
    // At the very end x is the last index, so i steps back one and the fraction becomes 1.
    const size_t i = std::min(static_cast<size_t>(x), d.size() - 2);
    const float dist = d[i] + (d[i + 1] - d[i]) * std::clamp(x - static_cast<float>(i), 0.0f, 1.0f);
    return to == PathUnits::distance ? dist : (total > 0 ? dist / total : 0);
}

Vec3 DollyTrack::local_at(float u) const {
    const int n = static_cast<int>(points.size());
    if (n == 0) return {0, 0, 0};
    if (n == 1) return points[0];
    const int segments = segment_count();
    u = std::clamp(u, 0.0f, static_cast<float>(segments));
    // The end belongs to the last segment: with 3 segments, u = 3 gives i = 2 and t = 1.
    int i = std::min(static_cast<int>(std::floor(u)), segments - 1);
    const float t = u - static_cast<float>(i);
    auto at = [&](int k) {
        // The double modulo also wraps negative indices: with 4 points, -1 gives 3. An open path
        // repeats its end point instead.
        if (looped) return points[static_cast<size_t>(((k % n) + n) % n)];
        return points[static_cast<size_t>(std::clamp(k, 0, n - 1))];
    };
    if (!smooth) return glm::mix(at(i), at(i + 1), t);
    return catmull_rom(at(i - 1), at(i), at(i + 1), at(i + 2), t);
}

Vec3 DollyTrack::local_tangent(float u) const {
    const int n = static_cast<int>(points.size());
    if (n < 2) return math::forward;
    const int segments = segment_count();
    u = std::clamp(u, 0.0f, static_cast<float>(segments));
    int i = std::min(static_cast<int>(std::floor(u)), segments - 1);
    const float t = u - static_cast<float>(i);
    auto at = [&](int k) {
        if (looped) return points[static_cast<size_t>(((k % n) + n) % n)];
        return points[static_cast<size_t>(std::clamp(k, 0, n - 1))];
    };
    Vec3 d =
        smooth ? catmull_rom_tangent(at(i - 1), at(i), at(i + 1), at(i + 2), t) : at(i + 1) - at(i);
    // A vanishing derivative gives no direction to face, so the straight line to the next point
    // stands in.
    if (glm::length(d) < 1e-6f) d = at(i + 1) - at(i);
    return d;
}

Vec3 DollyTrack::position_at(float pos, PathUnits units) const {
    return transform().transform_point(local_at(convert(pos, units, PathUnits::path)));
}

Quat DollyTrack::rotation_at(float pos, PathUnits units) const {
    const Vec3 dir =
        transform().transform_direction(local_tangent(convert(pos, units, PathUnits::path)));
    return math::look_rotation(dir, transform().up());
}

void DollyTrack::declare(TypeBuilder<DollyTrack>& t) {
    t.field("points", &DollyTrack::points)
        .field("looped", &DollyTrack::looped)
        .field("smooth", &DollyTrack::smooth);
}

} // namespace sky
