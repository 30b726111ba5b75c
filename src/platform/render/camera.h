#pragma once
// Cameras. The renderer draws through the main camera: the first active camera on an object
// tagged "MainCamera" (the follow camera or a cinematic camera moves that object), or else the
// first active camera.

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

class Camera : public Component {
    SKY_COMPONENT(Camera)
public:
    float fieldOfView = 60; ///< vertical, degrees
    float near = 0.3f;      ///< metres
    float far = 1000;       ///< metres

    /// The camera the renderer draws through this frame, or nullptr.
    static Camera* main();
    /// Every active and enabled camera, in the order they were enabled.
    static const std::vector<Camera*>& all_active();

    Mat4 view_matrix() const;
    /// OpenGL clip space for a screen of width / height `aspect`.
    Mat4 projection_matrix(float aspect) const;
    /// The screen position of a world point on a screen of `screen` pixels: x from the left, y
    /// from the bottom, z the distance in front of the camera (negative: behind it).
    Vec3 world_to_screen(const Vec3& world, Vec2 screen) const;

    void on_enable() override;
    void on_disable() override;
    static void declare(TypeBuilder<Camera>& t);
};

} // namespace sky
