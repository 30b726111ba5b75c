// The two dispatch tables and the core rows: coins, the finish, the stunts, the track fire and
// the intro rig. A volume's tag picks one row, whole and case-sensitively; volumes the exit table
// disables never fire again in the scene.

#include "audio/sound_manager.h"
#include "level/game_manager.h"
#include "level/level_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"
#include "platform/sound/audio_source.h"
#include "track/trigger_detector.h"

namespace sky::track {

namespace {
// Dereferenced anew on each call instead of being kept in a static, so the rows use whichever
// instance is registered when they run.
audio::SoundManager& sounds() {
    return *audio::SoundManager::instance;
}
level::GameManager& game() {
    return *level::GameManager::instance;
}
} // namespace

// Built on the first call and then shared by all dispatchers: a row holds a pointer to a member,
// which is tied to an object only when it is called. The tags are views of string literals, so
// they stay valid for the life of the program. CheckPoint and CheckPoint1 stay apart whatever
// their order, because a prefix is no match.
const std::vector<TriggerDetector::TagRow>& TriggerDetector::entry_rows() {
    using T = TriggerDetector;
    static const std::vector<TagRow> rows = {
        {"Coins", &T::Coins},
        {"LevelComplete", &T::LevelComplete},
        {"End", &T::End},
        {"Jump", &T::Jump},
        {"FwdFlip", &T::FwdFlipEnter},
        {"SideFlipTrigger", &T::SideFlipTrigger},
        {"Fire", &T::Fire},
        {"UserControlOn", &T::UserControlOn},
        {"Effects", &T::Effects},
        {"CheckPoint", &T::CheckPointEnter},
        {"CheckPoint1", &T::CheckPoint1},
        {"LevelFailed", &T::LevelFailed},
        {"Ground", &T::Ground},
        {"DragTrigger", &T::DragTrigger},
        {"SharpTurnSpeedLimiter", &T::SharpTurnSpeedLimiter},
        {"FighterPlane", &T::FighterPlane},
        {"FighterPlaneTriggerLevel1", &T::FighterPlaneTriggerLevel1},
        {"DualFokerTrigger", &T::DualFokerTrigger},
        {"FokerPlane", &T::FokerPlane},
        {"MesPlaneTriggerLevel9", &T::MesPlaneTriggerLevel9},
        {"MesPlaneTriggerLevel11", &T::MesPlaneTriggerLevel11},
        {"StealthCamViewUp", &T::StealthCamViewUp},
        {"StealthCamViewLeft", &T::StealthCamViewLeft},
        {"StealthTriggerLevel7", &T::StealthTriggerLevel7},
        {"StealthSpawn", &T::StealthSpawn},
        {"HeliBackDoor", &T::HeliBackDoor},
        {"BallMovementTrigger", &T::BallMovementTrigger},
        {"RotateAdjustmentOn", &T::RotateAdjustmentOn},
        {"RotateAdjustmentOff", &T::RotateAdjustmentOff},
        {"PlaneComponentsOn", &T::PlaneComponentsOn},
        {"SpaceShipTrigger", &T::SpaceShipTrigger},
        {"SelectedCarHide", &T::SelectedCarHide},
    };
    return rows;
}

// Not a mirror of the entry table: FighterPlaneTriggerLevel7 acts only on the way out, Coins and
// Fire only on the way in, and two plane tags share SlowMotionEnds.
const std::vector<TriggerDetector::TagRow>& TriggerDetector::exit_rows() {
    using T = TriggerDetector;
    static const std::vector<TagRow> rows = {
        {"FwdFlip", &T::FwdFlipExit},
        {"SideFlipTrigger", &T::SideFlipExit},
        {"Jump", &T::JumpExit},
        {"End", &T::EndExit},
        {"FighterPlane", &T::FighterPlaneExit},
        {"FokerPlane", &T::FokerPlaneExit},
        {"StealthCamViewLeft", &T::StealthCamViewLeftExit},
        {"StealthCamViewUp", &T::StealthCamViewUpExit},
        {"DualFokerTrigger", &T::DualFokerExit},
        {"MesPlaneTriggerLevel9", &T::SlowMotionEnds},
        {"FighterPlaneTriggerLevel7", &T::FighterPlaneTriggerLevel7Exit},
        {"CheckPoint", &T::CheckPointExit},
        {"MesPlaneTriggerLevel11", &T::MesPlaneTriggerLevel11Exit},
        {"FighterPlaneTriggerLevel1", &T::SlowMotionEnds},
        {"RotateAdjustmentOff", &T::RotateAdjustmentOffExit},
    };
    return rows;
}

void TriggerDetector::OnTriggerEnter(Collider& volume) {
    const std::string& tag = volume.tag();
    // The scan stops at the first match and returns straight from the row. Nothing here may use
    // the volume or its tag after that call, because a row can destroy the object, as Coins does.
    for (const TagRow& r : entry_rows())
        if (r.tag == tag) return (this->*r.row)(volume);
}

void TriggerDetector::OnTriggerExit(Collider& volume) {
    const std::string& tag = volume.tag();
    for (const TagRow& r : exit_rows())
        if (r.tag == tag) return (this->*r.row)(volume);
}

// ---- entry ----

void TriggerDetector::Coins(Collider& v) {
    coinsCollected += 1;
    sounds().coinCollectionSound->Play();
    const Transform& coin = v.transform();
    coinCollection->transform().set_pose(coin.position(), coin.rotation());
    coinCollection->Play();
    // Comes last because the burst takes its pose from the coin's own transform. Coins has no exit
    // row to disable the volume, so this removal is what retires it.
    engine().destroy(v.game_object());
}

void TriggerDetector::LevelComplete(Collider&) {
    sounds().winSound->Play();
    game().LevelComplete();
}

void TriggerDetector::End(Collider&) {
    sounds().crowdApplauseSound->Play();
    // EndExit clears this when the car leaves. While it is set, the camera's field of view jumps
    // from 60 to 100; afterwards it falls by 0.125 a frame, so without boost it takes 40 / 0.125 =
    // 320 frames to return.
    game().levelCompleted = true;
    isReduceTimeScale = true;
    level::LevelManager::instance->CallEndFireWorks();
    if (level_index() == 0) {
        GameObject* heli = engine().find("heli");
        // The lookup comes after the applause, the flags and the fireworks, so those have already
        // started when a scene without the object stops the row here.
        if (!heli) throw MissingReference("missing reference: no object named 'heli'");
        animator_of(*heli).set_enabled(true);
    }
}

void TriggerDetector::Jump(Collider&) {
    sounds().wowSound->Play();
    fwdFlip = true;
    isReduceTimeScale = true;
    // The stunt turns the visible body only; the row leaves the vehicle's rigid body alone.
    Animator& a = animator_of(*carChild);
    a.set_enabled(true);
    a.Play("Rotation");
    // The level index counts from 0 and the object names from 1: index 7 switches on the lvl8
    // planes, as index 6 does the Lvl7 helicopter in FwdFlipEnter.
    if (level_index() == 7) {
        level::LevelManager& lm = level_manager();
        lm.fighterPlane1lvl8->set_active(true);
        lm.fighterPlane2lvl8->set_active(true);
    }
}

void TriggerDetector::FwdFlipEnter(Collider&) {
    sounds().wowSound->Play();
    isReduceTimeScale = true;
    fwdFlip = true;
    Animator& a = animator_of(*carChild);
    a.set_enabled(true);
    a.Play("FwdFlip");
    const int level = level_index();
    if (level == 1) {
        level_manager().stealth->set_active(true);
        sounds().stealthSound->Play();
    }
    if (level == 6) level_manager().helilLvl7->set_active(true);
}

void TriggerDetector::SideFlipTrigger(Collider&) {
    // No fwdFlip: the camera stays where it is for a side flip.
    sounds().wowSound->Play();
    isReduceTimeScale = true;
    Animator& a = animator_of(*carChild);
    a.set_enabled(true);
    a.Play("SideFlip");
}

void TriggerDetector::Fire(Collider&) {
    level::LevelManager::instance->CallFireParticles();
}

void TriggerDetector::UserControlOn(Collider&) {
    GameObject* rig = game_object().child(3);
    if (!rig) throw MissingReference("missing reference: the vehicle has no intro rig (child 3)");
    Animator& a = animator_of(*rig);
    // Rebinding comes first, while the rig is still active, so it is put back to its starting pose
    // before it is switched off and hidden.
    a.Rebind();
    a.set_enabled(false);
    rig->set_active(false);
}

void TriggerDetector::Effects(Collider&) {
}

// ---- exit ----

void TriggerDetector::FwdFlipExit(Collider& v) {
    // The flags are plain booleans shared with the other stunt rows, not counts: an exit clears
    // them whichever volume raised them.
    isReduceTimeScale = false;
    fwdFlip = false;
    reset_body_animation();
    // The volume has to stay live until the car is out, since this row is what ends the stunt.
    disable_volume(v);
}

void TriggerDetector::SideFlipExit(Collider& v) {
    isReduceTimeScale = false;
    reset_body_animation();
    disable_volume(v);
}

// Undoes the stunt only. The planes that Jump switched on at level index 7 are left active.
void TriggerDetector::JumpExit(Collider& v) {
    fwdFlip = false;
    isReduceTimeScale = false;
    reset_body_animation();
    disable_volume(v);
}

void TriggerDetector::EndExit(Collider& v) {
    game().levelCompleted = false;
    isReduceTimeScale = false;
    disable_volume(v);
}

} // namespace sky::track
