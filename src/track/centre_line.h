#pragma once
// The line a good driver takes through a level: points along the middle of the road in the
// level object's own space, each with the speed to hold when passing it and whether boosting is
// safe from there to the next point. The generator writes one into every level; the autopilot
// drives it, and tools (benchmarks, the contact sheet) use it to find a level's stretches.

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace sky {
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class CentreLine : public Component {
    SKY_COMPONENT(CentreLine)
public:
    std::vector<Vec3> points;  ///< in the object's own space, in driving order
    std::vector<float> speeds; ///< km/h to hold at each point (missing: no limit)
    std::vector<int> boost;    ///< 1: boosting is safe from this point to the next (missing: no)
    std::vector<int> airborne; ///< 1: the car is meant to be in the air here (a jump, a drop)

    /// Point i in world space.
    Vec3 world_point(size_t i) const;
    float speed_at(size_t i) const;
    bool boost_at(size_t i) const;
    bool airborne_at(size_t i) const;
    /// Length of the line in metres.
    float length() const;
    /// The index of the segment (points i, i + 1) nearest to `world`, searching forward from
    /// `from` at most `window` segments (all of them when `window` is 0), and the fraction along
    /// it in `t`.
    size_t nearest_segment(const Vec3& world, size_t from, size_t window, float& t) const;

    static void declare(TypeBuilder<CentreLine>& t);
};

} // namespace sky::track
