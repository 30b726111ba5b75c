// The intro of a level: the objective panel with game time stopped, then the level's own camera
// sweep or cut scene, at the end of which the follow camera takes over and the player gets the
// car. Every wait is game time, so an intro starts for real when the play button is pressed.

#include "audio/sound_manager.h"
#include "level/game_manager.h"
#include "level/level_manager.h"
#include "level/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/cinematic/dolly_cart.h"
#include "platform/cinematic/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/vehicle/car_controller.h"
#include "track/move_with.h"
#include "track/trigger_detector.h"

namespace sky::level {

namespace {
/// An object of the scene found by its name (active ones only); none is a missing reference.
GameObject& named(Engine& engine, const char* name) {
    GameObject* o = engine.find(name);
    if (!o)
        throw MissingReference(std::string("missing reference: no active object named '") + name +
                               "'");
    return *o;
}

/// The car's fourth child: the rig that animates it during the dolly ride.
GameObject& intro_rig(const GameObject& car) {
    // The index counts from zero, so 3 is the fourth child. The rig is found by its position
    // alone: a child inserted before it or moved in a car's hierarchy makes this return another
    // object without an error.
    GameObject* rig = car.child(3);
    if (!rig) throw MissingReference("missing reference: '" + car.name() + "' has no fourth child");
    return *rig;
}

// The flags live on the one shared detector and so outlast the sequence that raises them; each
// intro that sets one has to clear it again itself.
track::TriggerDetector& track_flags() {
    return *track::TriggerDetector::instance;
}
} // namespace

// Levels count from zero here while the member names count from one: index 25 gives
// level26Timeline. The result points at the member itself, and null means that the level has no
// cut scene.
Ref<GameObject>* GameManager::intro_timeline(int level) {
    switch (level) {
    case 0:
        return &level1Timeline;
    case 1:
        return &level2Timeline;
    case 2:
        return &level3Timeline;
    case 3:
        return &level4Timeline;
    case 25:
        return &level26Timeline;
    case 26:
        return &level27Timeline;
    default:
        return nullptr;
    }
}

// Must cover exactly the same indices as intro_timeline(): the objective panel code tests only
// this result for null and then dereferences the timeline's pointer unchecked. A new cut scene
// level needs a case in both.
Ref<GameObject>* GameManager::intro_sound(int level) {
    switch (level) {
    case 0:
        return &level1CutSceneSound;
    case 1:
        return &level2CutSceneSound;
    case 2:
        return &level3CutSceneSound;
    case 3:
        return &level4CutSceneSound;
    case 25:
        return &level26CutSceneSound;
    case 26:
        return &level27CutSceneSound;
    default:
        return nullptr;
    }
}

// Reads lvlsIdx when called, so it has to run before LevelComplete() moves that index on to the
// next level; otherwise it would address the next level's camera.
void GameManager::hand_over() {
    at(startingCamera, lvlsIdx, "startingCamera").set_active(false);
    followCamera->set_active(true);
}

// This also starts the level's clock: update() adds to the timer and shows the driving buttons
// only while canControl is set, so intro time never counts against the time bonus.
void GameManager::give_control() {
    player_controller().canControl = true;
}

void GameManager::ShowObjectivePanel() {
    engine().clock().set_time_scale(0);
    pause = true;
    objectivePanel->set_active(true);
    if (ads::AdsManager* ads = ad_service(); ads && big_device()) ads->ShowRectBannerAd();
    // A cut scene waits for the play button.
    if (Ref<GameObject>* sound = intro_sound(lvlsIdx)) {
        (*sound)->set_active(false);
        (*intro_timeline(lvlsIdx))->set_active(false);
    }
}

// Undoes ShowObjectivePanel() step by step. Sound and timeline come on in the same call that
// restarts game time, which keeps them in step with the waits in CutScenes().
void GameManager::PlayBtnObjectivePanel() {
    engine().clock().set_time_scale(1);
    pause = false;
    objectivePanel->set_active(false);
    if (ads::AdsManager* ads = ad_service()) ads->HideRectBannerAd();
    if (Ref<GameObject>* sound = intro_sound(lvlsIdx)) {
        (*sound)->set_active(true);
        (*intro_timeline(lvlsIdx))->set_active(true);
    }
}

// Each branch first stops the game behind the objective panel, so its waits add up from the press
// of the play button: 4 seconds in the default branch, 22.25 for index 0. Control and the follow
// camera are handed over with no wait between them, so the player does not drive under the intro
// camera.
Sequence GameManager::CutScenes() {
    switch (lvlsIdx) {
    case 0: { // the car rides a dolly track
        ShowObjectivePanel();
        // The path must be in place before the cart is enabled ten seconds later. It is assigned
        // here, like the camera targets below, because the car depends on the player's saved
        // choice.
        component<DollyCart>(*selectedVehicle).path = selectedVehicleDollyTrackLevel1;
        VirtualCamera& sweep = component<VirtualCamera>(*virtualCam1);
        sweep.follow = &selectedVehicle->transform();
        sweep.lookAt = &selectedVehicle->transform();
        component<VirtualCamera>(*virtualCam2).lookAt = &selectedVehicle->transform();
        co_await wait(10);
        component<DollyCart>(*selectedVehicle).set_enabled(true);
        co_await wait(0.25);
        GameObject& rig = intro_rig(*selectedVehicle);
        rig.set_active(true);
        component<Animator>(rig).set_enabled(true);
        co_await wait(12);
        hand_over();
        give_control();
        // Raised before the cart lets go of the car and lowered 0.8 seconds later, when the player
        // already has control. The rotation adjuster waits until the flag is down.
        track_flags().yandxVelocityZero = true;
        component<DollyCart>(*selectedVehicle).set_enabled(false);
        co_await wait(0.8);
        track_flags().yandxVelocityZero = false;
        set_rotation_adjuster(true);
        break;
    }
    case 1: { // the car rides with a helicopter
        ShowObjectivePanel();
        // The car is tied to its carrier two seconds before the cart below starts moving, so it is
        // carried from the first metre.
        component<track::MoveWith>(*selectedVehicle).set_enabled(true);
        co_await wait(2);
        track_flags().drag = true;
        component<DollyCart>(named(engine(), "HeliCutSceneDollyCart")).set_enabled(true);
        co_await wait(10);
        {
            // Set down heading along the track, levelled a little towards this object's own
            // pitch and roll.
            const Vec3 own = transform().euler_angles();
            // One frame's time serves as the blend fraction, and only once: with a delta of 0.02 a
            // pitch of 10 degrees becomes 9.8, while the heading is set to exactly 90.
            const float t = static_cast<float>(engine().clock().delta);
            selectedVehicle->transform().set_euler_angles(
                Vec3(math::lerp_angle(own.x, 0, t), 90, math::lerp_angle(own.z, 0, t)));
            component<track::MoveWith>(*selectedVehicle).set_enabled(false);
        }
        co_await wait(6);
        hand_over();
        give_control();
        track_flags().drag = false;
        // Found by name only now, 18 seconds in, so the helicopter must still be active at this
        // point; if not, this throws before the rotation adjuster is switched on.
        component<Animator>(named(engine(), "HeliLevel2")).set_enabled(true);
        set_rotation_adjuster(true);
        break;
    }
    case 2:
        ShowObjectivePanel();
        co_await wait(10);
        hand_over();
        give_control();
        // The two cut scene cars stay animated until the player takes over. This branch leaves the
        // rotation adjuster as it was.
        component<Animator>(*cutSceneCar1Level3).set_enabled(false);
        component<Animator>(*cutSceneCar2Level3).set_enabled(false);
        break;
    case 3: { // fire along the start
        ShowObjectivePanel();
        VirtualCamera& sweep = component<VirtualCamera>(*virtualCam1Level4);
        sweep.follow = &selectedVehicle->transform();
        sweep.lookAt = &selectedVehicle->transform();
        track_flags().drag = true;
        co_await wait(6);
        LevelManager::instance->CallLevel4StartFireParticles();
        co_await wait(4);
        // Does not wait for the lighting to finish: both run as separate sequences with the same
        // half-second step. Object 0 is lit at about 6 seconds and put out at 10, object 8 is lit
        // at 10 and put out at 14, so each burns for about 4 seconds.
        LevelManager::instance->CallLevel4StartFireParticlesEnd();
        track_flags().drag = false;
        give_control();
        hand_over();
        set_rotation_adjuster(true);
        break;
    }
    case 25: // the car comes into the picture later
        ShowObjectivePanel();
        // start() has already activated the car, so it is hidden here for the first 12 seconds and
        // comes back 8 seconds before control is given.
        selectedVehicle->set_active(false);
        co_await wait(12);
        selectedVehicle->set_active(true);
        co_await wait(8);
        give_control();
        hand_over();
        break;
    case 26: // a spaceship moves along its own dolly track
        ShowObjectivePanel();
        co_await wait(4.5);
        component<DollyCart>(*dollyTackSpaceShip2Lvl27).set_enabled(true);
        spaceShip2SmokeEffectLvl27->set_active(true);
        co_await wait(35);
        give_control();
        hand_over();
        set_rotation_adjuster(true);
        break;
    case 45: // Korva
        ShowObjectivePanel();
        co_await wait(4);
        give_control();
        hand_over();
        // The one branch that switches the adjuster off; the others switch it on or leave it
        // alone.
        set_rotation_adjuster(false);
        break;
    default:
        ShowObjectivePanel();
        co_await wait(4);
        give_control();
        hand_over();
        set_rotation_adjuster(true);
        break;
    }
}

// Moves no camera: it runs the countdown display, with 2 seconds for each number and 4 for the
// last step, then hides it after 10 seconds. The animator is looked up again after each wait, so
// no reference is held while the sequence is suspended.
Sequence GameManager::StartingCamera() {
    Animator& countdown = component<Animator>(*threeTwoOne);
    countdown.Play("3Anim");
    audio::SoundManager::instance->Play3Sound();
    co_await wait(2);
    component<Animator>(*threeTwoOne).Play("2Anim");
    audio::SoundManager::instance->Play2Sound();
    co_await wait(2);
    component<Animator>(*threeTwoOne).Play("1Anim");
    audio::SoundManager::instance->Play1Sound();
    co_await wait(2);
    component<Animator>(*threeTwoOne).Play("GOAnim");
    audio::SoundManager::instance->PlayGoSound();
    co_await wait(2);
    co_await wait(2);
    threeTwoOne->set_active(false);
}

// The same release from the dolly as at the end of the index 0 intro, as a plain method: it cannot
// wait, so the flag is lowered by a delayed call.
void GameManager::DollyTrackOff() {
    track_flags().yandxVelocityZero = true;
    component<DollyCart>(*selectedVehicle).set_enabled(false);
    invoke("AutoVelocityOff", 0.8);
}

// Reached by its name as a string from DollyTrackOff(), so a rename has to change both.
void GameManager::AutoVelocityOff() {
    track_flags().yandxVelocityZero = false;
}

} // namespace sky::level
