// The follow camera's reactions to the dispatcher's flags, the finish and the boost: fixed steps
// per frame (not per second) towards a limit, and back to the rest settings (distance 6, height
// 1.5, no offsets, field of view 60) when the flag is gone. The settings are 32-bit floats, and
// steps of 0.125 and 0.05 retrace their own path exactly, so the equality tests end each return
// at the rest value itself.

#include "level/game_manager.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/follow_camera.h"
#include "track/boost_controller.h"
#include "track/trigger_detector.h"

namespace sky::track {

namespace {
constexpr float rest_distance = 6, rest_height = 1.5f;
constexpr float fov_step = 0.125f, offset_step = 0.125f, distance_step = 0.05f;

/// A car with a body to follow: the camera's adjustments wait for one.
const CarController* followed(const FollowCamera& cam) {
    const CarController* car = cam.target_car();
    return car && car->body() ? car : nullptr;
}

void field_of_view(FollowCamera& cam) {
    // A scene without a boost controller or a level controller has no boost and no finish.
    const BoostController* boost = BoostController::bc.get();
    const level::GameManager* gm = level::GameManager::instance.get();
    float& fov = cam.fieldOfView;
    if (boost && boost->boostEffectOnOff) {
        if (fov >= 60 && fov < 75) fov += fov_step;
    } else if (fov > 60 || fov < 45) {
        fov -= fov_step;
    }
    if (gm && gm->levelCompleted) {
        if (fov >= 59 && fov <= 100)
            fov = 100;
        else if (fov != 60)
            fov = 60;
    }
}
} // namespace

void TriggerDetector::camera_before_place(FollowCamera& cam) const {
    // One dispatcher adjusts the camera: the player vehicle's.
    if (!followed(cam) || instance.get() != this) return;
    field_of_view(cam);
    // View A: back and out to the side for a jump, a forward flip and two of the plane views.
    const bool view_a = fwdFlip || fokerPlaneCamView || stealthCamViewLeft;
    for (int twice = 0; twice < 2; ++twice) {
        if (view_a) {
            if (cam.distance <= 12) cam.distance += distance_step;
            if (cam.horizontalOffset <= 8) cam.horizontalOffset += offset_step;
            if (cam.offset.x >= -10) cam.offset.x -= offset_step;
        } else {
            if (cam.distance != rest_distance) cam.distance -= distance_step;
            if (cam.horizontalOffset != 0) cam.horizontalOffset -= offset_step;
            if (cam.offset.x != 0) cam.offset.x += offset_step;
        }
    }
}

void TriggerDetector::camera_after_place(FollowCamera& cam) const {
    const CarController* car = followed(cam);
    if (!car || instance.get() != this) return;
    if (!car->game_object().active_in_hierarchy()) return;
    // View B: up and back for the overhead plane views.
    if (CarRotation || fighterPlaneCamView || stealthCamViewUp || dualFokerTrigger) {
        if (cam.height <= 8) cam.height += offset_step;
        if (cam.distance <= 8) cam.distance += distance_step;
    } else {
        if (cam.height != rest_height) cam.height -= offset_step;
        if (cam.distance != rest_distance) cam.distance -= distance_step;
    }
}

} // namespace sky::track
