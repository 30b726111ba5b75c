/*
 * Turns pointer drags into an orbit of the camera around a target. Each frame the update decides
 * whether a drag begins, goes on or ends, and turns its movement into yaw and pitch, from which
 * the camera's position is rebuilt. Those angles are first measured at the first real movement, so
 * until then the camera keeps the scene's placement.
 */
#include "frontend/garage_camera.h"

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/ui/pointer_input.h"

#include <algorithm>
#include <cmath>

namespace sky::frontend {

Ref<GarageCamera> GarageCamera::instance;

void GarageCamera::declare(TypeBuilder<GarageCamera>& t) {
    t.field("isGarage", &GarageCamera::isGarage)
        .field("target", &GarageCamera::target)
        .field("degreesPerPixel", &GarageCamera::degreesPerPixel)
        .field("minPitch", &GarageCamera::minPitch)
        .field("maxPitch", &GarageCamera::maxPitch)
        .field("onlyWhileShown", &GarageCamera::onlyWhileShown);
}

void GarageCamera::start() {
    instance = this;
    was_held_ = input().pointer_held();
}

void GarageCamera::measure() {
    // The orbit keeps the distance and angles the scene placed the camera at.
    const Vec3 offset = transform().position() - target->position();
    distance_ = glm::length(offset);
    // Keeps the division below from being by zero when the camera sits on its target.
    if (distance_ <= 1e-4f) distance_ = 1e-4f;
    yaw_ = glm::degrees(std::atan2(offset.x, offset.z));
    pitch_ = glm::degrees(std::asin(std::clamp(offset.y / distance_, -1.f, 1.f)));
    measured_ = true;
}

void GarageCamera::place() {
    const float yaw = glm::radians(yaw_), pitch = glm::radians(pitch_);
    const Vec3 centre = target->position();
    const Vec3 offset(std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                      std::cos(pitch) * std::cos(yaw));
    transform().set_position(centre + offset * distance_);
    transform().look_at(centre);
}

void GarageCamera::update() {
    const Input& in = input();
    const bool held = in.pointer_held();
    const Vec2 px = in.pointer_position();
    const bool went_down = held && !was_held_;
    // Updated before the early returns, so a press begun while the orbit is off is not taken for a
    // new one when it comes on.
    was_held_ = held;

    const GameObject* panel = onlyWhileShown.get();
    const bool on = isGarage && (!panel || panel->active_in_hierarchy());
    if (!on || !held || !target.get()) {
        dragging_ = false;
        return;
    }
    if (went_down) {
        // A press on a panel or button is the menu's, not a drag of the world.
        dragging_ = !ui::PointerInput::current().over_ui(px);
        last_px_ = px;
        return;
    }
    if (!dragging_) return;
    const Vec2 delta = px - last_px_;
    last_px_ = px;
    if (delta.x == 0 && delta.y == 0) return;
    if (!measured_) measure();
    // At 0.3 degrees per pixel, dragging 100 pixels right lowers yaw by 30.
    yaw_ = std::fmod(yaw_ - delta.x * degreesPerPixel, 360.f);
    // std::clamp needs its bounds in order, so limits entered the wrong way round still work.
    const float low = std::min(minPitch, maxPitch), high = std::max(minPitch, maxPitch);
    pitch_ = std::clamp(pitch_ + delta.y * degreesPerPixel, low, high);
    place();
}

} // namespace sky::frontend
