#include "platform/render/trail_renderer.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/active_list.h"

namespace sky {

using Trails = detail::ActiveList<TrailRenderer>;

const std::vector<TrailRenderer*>& TrailRenderer::all_active() {
    return Trails::list();
}

// A trail shown again starts where its object is now, not where it was hidden.
void TrailRenderer::on_enable() {
    Trails::add(this);
    points_.clear();
}

void TrailRenderer::on_disable() {
    Trails::remove(this);
    points_.clear();
}

Color TrailRenderer::color_at(float t) const {
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return {mix(startColor.r, endColor.r), mix(startColor.g, endColor.g),
            mix(startColor.b, endColor.b), mix(startColor.a, endColor.a)};
}

void TrailRenderer::late_update() {
    const double now = engine().clock().game_time;
    while (!points_.empty() && now - points_.front().born > time)
        points_.pop_front();
    if (!emitting) return;
    const Vec3 p = transform().position();
    // The newest point follows the object; once it is minVertexDistance from the point before
    // it, it stays there and a new one follows.
    if (points_.size() >= 2 && glm::distance(points_[points_.size() - 2].position,
                                             points_.back().position) < minVertexDistance) {
        points_.back() = {p, now};
        return;
    }
    points_.push_back({p, now});
    if (points_.size() > 4096) points_.pop_front();
}

void TrailRenderer::declare(TypeBuilder<TrailRenderer>& t) {
    t.field("time", &TrailRenderer::time)
        .field("startWidth", &TrailRenderer::startWidth)
        .field("endWidth", &TrailRenderer::endWidth)
        .field("startColor", &TrailRenderer::startColor)
        .field("endColor", &TrailRenderer::endColor)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .field("emitting", &TrailRenderer::emitting)
        .op("Clear", &TrailRenderer::Clear);
}

} // namespace sky
