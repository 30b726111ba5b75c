/*
 * Stores what Bullet draws as lines, contact points included, which add up until cleared.
 */
#include "platform/physics/debug_draw.h"

#include "platform/core/log.h"

namespace sky {

namespace {
Vec3 line_vec(const btVector3& v) {
    // Braces refuse narrowing, so the casts matter if btScalar is double.
    return {float(v.x()), float(v.y()), float(v.z())};
}
} // namespace

void DebugLines::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    lines.push_back({line_vec(from), line_vec(to), line_vec(color)});
}

void DebugLines::drawContactPoint(const btVector3& point, const btVector3& normal,
                                  btScalar distance, int, const btVector3& color) {
    // A negative distance runs against the normal: -0.5 along (0,1,0) ends 0.5 below the point.
    drawLine(point, point + normal * distance, color);
}

void DebugLines::reportErrorWarning(const char* text) {
    log::warn("physics: {}", text);
}

} // namespace sky
