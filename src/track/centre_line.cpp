/*
 * Answers questions about a level's driving line: where a point lies in the world, what applies
 * there and which segment a position is nearest to. The lists beside `points` may be shorter than
 * it, and their readers then return a default, while `world_point` throws on a bad index.
 */
#include "track/centre_line.h"

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

#include <algorithm>
#include <limits>

namespace sky::track {

Vec3 CentreLine::world_point(size_t i) const {
    return game_object().transform().transform_point(points.at(i));
}

float CentreLine::speed_at(size_t i) const {
    return i < speeds.size() ? speeds[i] : std::numeric_limits<float>::infinity();
}

bool CentreLine::boost_at(size_t i) const {
    return i < boost.size() && boost[i] != 0;
}

bool CentreLine::airborne_at(size_t i) const {
    return i < airborne.size() && airborne[i] != 0;
}

// Summed in the object's own space, so a scale on the object is not counted.
float CentreLine::length() const {
    float sum = 0;
    for (size_t i = 1; i < points.size(); ++i)
        sum += glm::length(points[i] - points[i - 1]);
    return sum;
}

size_t CentreLine::nearest_segment(const Vec3& world, size_t from, size_t window, float& t) const {
    t = 0;
    if (points.size() < 2) return 0;
    const size_t last = points.size() - 2;
    from = std::min(from, last);
    const size_t end = window == 0 ? last : std::min(last, from + window);
    size_t best = from;
    float best_d = std::numeric_limits<float>::infinity();
    Vec3 a = world_point(from);
    for (size_t i = from; i <= end; ++i) {
        const Vec3 b = world_point(i + 1);
        const Vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // Two equal neighbouring points would divide by zero, so they count as their first point.
        // From (0,0,0) to (10,0,0), a position (4,3,0) gives u = 40 / 100 = 0.4 and d = 3.
        const float u = len2 > 0 ? std::clamp(glm::dot(world - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(world - (a + ab * u));
        if (d < best_d) {
            best_d = d;
            best = i;
            t = u;
        }
        a = b;
    }
    return best;
}

void CentreLine::declare(TypeBuilder<CentreLine>& t) {
    t.field("points", &CentreLine::points)
        .field("speeds", &CentreLine::speeds)
        .field("boost", &CentreLine::boost)
        .field("airborne", &CentreLine::airborne);
}

} // namespace sky::track
