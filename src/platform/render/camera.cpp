/*
 * Keeps the list of enabled cameras and turns a camera's transform and lens fields into view and
 * projection matrices, which world_to_screen chains to place a point.
 */
#include "platform/render/camera.h"

#include "platform/core/reflect.h"
#include "platform/render/active_list.h"

#include <glm/gtc/matrix_transform.hpp>

namespace sky {

using Cameras = detail::ActiveList<Camera>;

Camera* Camera::main() {
    const auto& all = Cameras::list();
    for (Camera* c : all)
        if (c->game_object().compare_tag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

const std::vector<Camera*>& Camera::all_active() {
    return Cameras::list();
}

Mat4 Camera::view_matrix() const {
    const Transform& t = transform();
    // Built from position and rotation alone, so scaling the object does not distort the view.
    const Mat4 world = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    // The game looks along +Z; GL cameras look along -Z.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::projection_matrix(float aspect) const {
    // The limits keep the projection finite: with near and far both 0, n becomes 0.001 and f
    // 0.00101, so f stays beyond n.
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    const float n = std::max(near, 1e-3f);
    const float f = std::max(far, n * 1.01f);
    return glm::perspective(glm::radians(fov), std::max(aspect, 1e-3f), n, f);
}

Vec3 Camera::world_to_screen(const Vec3& world, Vec2 screen) const {
    const Vec4 v = view_matrix() * Vec4(world, 1);
    const Vec4 clip = projection_matrix(screen.x / screen.y) * v;
    // A point level with the camera has w near 0, which cannot be divided by.
    const float w = std::fabs(clip.w) < 1e-6f ? 1e-6f : clip.w;
    const Vec2 ndc{clip.x / w, clip.y / w};
    // Maps -1..1 to pixels: ndc.x 0.5 on an 800-pixel width gives 600. View z is negative in
    // front, hence the sign.
    return {(ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y, -v.z};
}

void Camera::on_enable() {
    Cameras::add(this);
}
void Camera::on_disable() {
    Cameras::remove(this);
}

void Camera::declare(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("near", &Camera::near)
        .field("far", &Camera::far);
}

} // namespace sky
