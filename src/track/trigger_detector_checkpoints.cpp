// Keeping the car on the track: checkpoints remember where it goes back to, falls spend one of
// three automatic respawns and then fail the level, and the short motion-control volumes damp a
// bounce, stop a rise or hold the speed down for a moment.

#include "audio/sound_manager.h"
#include "level/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_button.h"
#include "track/trigger_detector.h"

#include <string>

namespace sky::track {

namespace {
constexpr float normal_drag = 0.01f; ///< what every end call gives the body back
}

// ---- checkpoints ----

void TriggerDetector::CheckPointEnter(Collider& v) {
    pauseBtn->set_active(false);
    audio::SoundManager::instance->checkPointSound->Play();
    checkPointImage->set_active(true);
    animator_of(*checkPointImage).set_enabled(true);
    record_checkpoint(v.transform());
    start_sequence(std::string_view("CheckPoint"));
}

Sequence TriggerDetector::CheckPoint() {
    co_await wait(1);
    checkPointImage->set_active(false);
    Animator& banner = animator_of(*checkPointImage);
    banner.Rebind();
    banner.set_enabled(false);
}

void TriggerDetector::CheckPointExit(Collider& v) {
    start_sequence(std::string_view("PauseBtnTrue"));
    disable_volume(v); // a checkpoint fires once
}

Sequence TriggerDetector::PauseBtnTrue() {
    co_await wait(1);
    pauseBtn->set_active(true);
}

void TriggerDetector::CheckPoint1(Collider& v) {
    record_checkpoint(v.transform());
}

// ---- falls and respawn ----

void TriggerDetector::LevelFailed(Collider&) {
    lives -= 1;
    if (lives >= 0) {
        start_sequence(std::string_view("VehicleRespawn"));
        return;
    }
    // The fall that finds no life left fails the level. Further falls do nothing, until a
    // revival gives three lives back: losing those fails the level again, or the player would
    // be left with a car falling for ever. The level controller keeps it to one interstitial.
    if (lives == -1) {
        level::GameManager::instance->Failed();
        once = true;
    }
}

Sequence TriggerDetector::VehicleRespawn() {
    livesText->set_enabled(true);
    HorizentalBarImageLives->set_active(true);
    animator_of(*HorizentalBarImageLives).set_enabled(true);
    circularBarImageLives->set_active(true);
    livesText->text = std::to_string(lives); // the respawns left after this one
    co_await wait(1.5);

    HorizentalBarImageLives->set_active(false);
    Animator& bar = animator_of(*HorizentalBarImageLives);
    bar.Rebind();
    bar.set_enabled(false);
    circularBarImageLives->set_active(false);
    livesText->set_enabled(false);
    Rb->set_kinematic(true);
    // Before the first checkpoint the car goes back to the level's spawn point.
    Vec3 position;
    Quat rotation;
    if (const std::optional<CheckpointPose> last = checkpoint()) {
        position = last->position;
        rotation = last->rotation;
    } else {
        level::GameManager::instance->return_pose(position, rotation);
    }
    Player->transform().set_pose(position, rotation);
    co_await wait(0.2);
    Rb->set_kinematic(false);
}

// ---- motion-control volumes; each entry schedules its own end ----

void TriggerDetector::Ground(Collider&) {
    not_Bounce = true;
    Rb->set_drag(1);
    invoke("EndNot_bounce", 0.3);
}

void TriggerDetector::EndNot_bounce() {
    Rb->set_drag(normal_drag);
    Player->downForce = 25;
    not_Bounce = false;
    yandxVelocityZero = false;
}

void TriggerDetector::DragTrigger(Collider&) {
    drag = true;
    invoke("EndVelocityZero", 0.5);
}

void TriggerDetector::EndVelocityZero() {
    Rb->set_drag(normal_drag);
    drag = false;
}

void TriggerDetector::SharpTurnSpeedLimiter(Collider&) {
    sharpTurn = true;
    invoke("SharpTurn", 4.5);
}

void TriggerDetector::SharpTurn() {
    Rb->set_drag(normal_drag);
    sharpTurn = false;
    brakeBtn->pressed = false;
}

} // namespace sky::track
