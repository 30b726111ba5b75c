#pragma once
// A ribbon left behind a moving object (the boost trails): points are added as the object moves
// and fade out after `time` seconds of game time.

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <deque>
#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

class TrailRenderer : public Component {
    SKY_COMPONENT(TrailRenderer)
public:
    float time = 0.6f;        ///< seconds a point lives
    float startWidth = 0.35f; ///< at the object
    float endWidth = 0.0f;    ///< at the oldest point
    Color startColor{0.5f, 0.85f, 1, 0.9f};
    Color endColor{0.2f, 0.4f, 1, 0};
    float minVertexDistance = 0.1f; ///< metres between recorded points
    bool emitting = true;

    struct Point {
        Vec3 position;
        double born;
    };
    /// Oldest first; the last one follows the object.
    const std::deque<Point>& points() const { return points_; }
    void Clear() { points_.clear(); }
    /// Width and colour at `t`: 0 at the object, 1 at the end of the trail.
    float width_at(float t) const { return startWidth + (endWidth - startWidth) * t; }
    Color color_at(float t) const;

    static const std::vector<TrailRenderer*>& all_active();
    void on_enable() override;
    void on_disable() override;
    void late_update() override;
    static void declare(TypeBuilder<TrailRenderer>& t);

private:
    std::deque<Point> points_;
};

} // namespace sky
