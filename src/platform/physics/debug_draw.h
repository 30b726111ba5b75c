#pragma once
// Debug drawing of the physics world through Bullet's debug-draw interface: DebugLines collects
// the lines of one drawing, for the renderer to show or for a test to look at.

#include "platform/core/math.h"

#include <LinearMath/btIDebugDraw.h>
#include <vector>

namespace sky {

class DebugLines final : public btIDebugDraw {
public:
    struct Line {
        Vec3 from, to, color;
    };
    std::vector<Line> lines;

    /// Forgets the lines of the last drawing.
    void clear() { lines.clear(); }

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance,
                          int life_time, const btVector3& color) override;
    void reportErrorWarning(const char* text) override;
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }

private:
    int mode_ = DBG_DrawWireframe | DBG_DrawContactPoints;
};

} // namespace sky
