// The set pieces the track starts: planes and helicopters flying past in slow motion with the
// camera pulled out, the balls let loose, the stretches without the rotation adjuster, the swap
// of the car for a plane, and the spaceship that lifts the car away on level 25. The set-piece
// objects stay active for the rest of the scene once a row has shown them.

#include "audio/sound_manager.h"
#include "level/game_manager.h"
#include "level/level_manager.h"
#include "level/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "track/rotation_adjuster.h"
#include "track/trigger_detector.h"

namespace sky::track {

namespace {
// Needs a level controller in the scene, unlike late_update, which also runs without one.
level::GameManager& current_game() {
    return *level::GameManager::instance;
}
// Finds a scene object by its exact name and throws with that name when there is none, so renaming
// the object in the scene breaks the row that uses it.
GameObject& named(Engine& engine, const char* name) {
    GameObject* o = engine.find(name);
    if (!o)
        throw MissingReference(std::string("missing reference: no object named '") + name + "'");
    return *o;
}
} // namespace

// ---- plane and helicopter fly-bys ----

void TriggerDetector::FighterPlane(Collider&) {
    set_boost(true);
    // late_update turns this flag into the slow motion. With a time scale of 1 and a delta of
    // 0.02, the first frame sets the scale to 0.01999 and the next one to 0.5, where it stays
    // until an exit row clears the flag.
    isReduceTimeScale = true;
    level::LevelManager& lm = level_manager();
    lm.fighterPlane1->set_active(true);
    lm.fighterPlane2->set_active(true);
}

void TriggerDetector::FighterPlaneTriggerLevel1(Collider&) {
    // Slow motion only: this row leaves the boost as it was, so its end need not touch the boost
    // either.
    isReduceTimeScale = true;
    level::LevelManager& lm = level_manager();
    lm.fighterPlane1Lvl1->set_active(true);
    lm.fighterPlane2Lvl1->set_active(true);
}

void TriggerDetector::DualFokerTrigger(Collider&) {
    isReduceTimeScale = true;
    level::LevelManager& lm = level_manager();
    lm.dualFoker1->set_active(true);
    lm.dualFoker2->set_active(true);
}

void TriggerDetector::FokerPlane(Collider&) {
    set_boost(true);
    level_manager().fokerPlane->set_active(true);
    isReduceTimeScale = true;
    fokerPlaneCamView = true;
}

void TriggerDetector::MesPlaneTriggerLevel9(Collider&) {
    isReduceTimeScale = true;
    level_manager().mesPlane1Lvl9->set_active(true);
}

void TriggerDetector::MesPlaneTriggerLevel11(Collider&) {
    // Shares fokerPlaneCamView with FokerPlane, so the exit row of either one ends the camera view
    // for both.
    isReduceTimeScale = true;
    fokerPlaneCamView = true;
    level::LevelManager& lm = level_manager();
    lm.mesPlane1Lvl11->set_active(true);
    lm.mesPlane2Lvl11->set_active(true);
}

void TriggerDetector::StealthCamViewUp(Collider&) {
    set_boost(true);
    isReduceTimeScale = true;
    stealthCamViewUp = true;
    // The index counts from 0: 4 is level 5 and 8 is level 9. On other levels the row still gives
    // the boost, slow motion and camera view, but shows no aircraft.
    if (level_index() == 4) level_manager().stealthlvl5->set_active(true);
    if (level_index() == 8) level_manager().heliLvl9->set_active(true);
}

void TriggerDetector::StealthCamViewLeft(Collider&) {
    isReduceTimeScale = true;
    stealthCamViewLeft = true;
    // The same helicopter as in StealthCamViewUp, so on level 9 whichever of the two volumes is
    // entered first brings it in.
    if (level_index() == 8) level_manager().heliLvl9->set_active(true);
}

void TriggerDetector::StealthTriggerLevel7(Collider&) {
    level_manager().StealthLvl7->set_active(true);
}

void TriggerDetector::StealthSpawn(Collider&) {
    level_manager().stealthsecondlvl5->set_active(true);
}

void TriggerDetector::HeliBackDoor(Collider&) {
    animator_of(named(engine(), "HeliCutScene")).set_enabled(true);
}

void TriggerDetector::FighterPlaneExit(Collider& v) {
    // The volume is switched off so that this exit runs once.
    disable_volume(v);
    set_boost(false);
    // Clearing the flag does not restore full speed at once: late_update adds the scaled delta
    // each frame. At scale 0.5 a real frame of 0.02 s adds 0.01, giving 0.51, and the steps grow
    // as time speeds up.
    isReduceTimeScale = false;
    fighterPlaneCamView = false;
}

void TriggerDetector::FokerPlaneExit(Collider& v) {
    disable_volume(v);
    set_boost(false);
    isReduceTimeScale = false;
    fokerPlaneCamView = false;
}

void TriggerDetector::StealthCamViewLeftExit(Collider& v) {
    disable_volume(v);
    isReduceTimeScale = false;
    stealthCamViewLeft = false;
}

void TriggerDetector::StealthCamViewUpExit(Collider& v) {
    disable_volume(v);
    set_boost(false);
    isReduceTimeScale = false;
    stealthCamViewUp = false;
}

void TriggerDetector::DualFokerExit(Collider& v) {
    disable_volume(v);
    isReduceTimeScale = false;
    dualFokerTrigger = false;
}

void TriggerDetector::SlowMotionEnds(Collider&) {
    // Ends the slow motion alone; the boost and the camera flags keep their state, and the volume
    // can fire again.
    isReduceTimeScale = false;
}

void TriggerDetector::FighterPlaneTriggerLevel7Exit(Collider&) {
    // The counterpart for the boost alone: any slow motion still running goes on.
    set_boost(false);
}

void TriggerDetector::MesPlaneTriggerLevel11Exit(Collider&) {
    isReduceTimeScale = false;
    fokerPlaneCamView = false;
}

// ---- balls ----

void TriggerDetector::BallMovementTrigger(Collider&) {
    // The balls are held kinematic until now; clearing that hands them to gravity and collisions.
    // Entering again changes nothing for balls already loose.
    for (const Ref<GameObject>& ball : level_manager().balls)
        level::component<Rigidbody>(*ball).set_kinematic(false);
}

// ---- the rotation adjuster stretches ----

void TriggerDetector::RotateAdjustmentOn(Collider&) {
    // turnAround and the adjuster are switched in opposite directions by all three rows here.
    // While turnAround is set, late_update pushes the body every frame, so leaving both on would
    // have the push and the adjuster act on the car together.
    turnAround = false;
    level::component<RotationAdjuster>(game_object()).set_enabled(true);
}

void TriggerDetector::RotateAdjustmentOff(Collider&) {
    turnAround = true;
    level::component<RotationAdjuster>(game_object()).set_enabled(false);
}

// Leaving the stretch has the same effect as RotateAdjustmentOn, so the adjuster returns without a
// separate volume.
void TriggerDetector::RotateAdjustmentOffExit(Collider&) {
    turnAround = false;
    level::component<RotationAdjuster>(game_object()).set_enabled(true);
}

// ---- the plane swap ----

void TriggerDetector::PlaneComponentsOn(Collider&) {
    // The car's own dispatcher hears no more volumes once its vehicle is inactive.
    planeComponents->set_active(true);
    level::GameManager& gm = current_game();
    gm.drivingCanvas->set_active(false);
    gm.followCamera->set_active(false);
    // The car goes inactive at once here, whereas a Korva car stays active for 5 s after its
    // launch.
    gm.selectedVehicle->set_active(false);
    AIplane1->set_active(true);
    AIplane2->set_active(true);
}

// ---- the spaceship pick-up on level 25 ----

void TriggerDetector::SpaceShipTrigger(Collider&) {
    // The fighter stops where it is, short of the car's pick-up point.
    set_component_enabled(named(engine(), "Fighter"), "MoveTowards", false);
    // Started by name, so the string has to match the sequence's registered name.
    start_sequence(std::string_view("SpaceShipSpawning"));
}

// The waits add up: the cylinder appears 1 s after the trigger and the car starts to rise 4 s
// later, at 5 s.
Sequence TriggerDetector::SpaceShipSpawning() {
    co_await wait(1);
    spaceShipCylinderLevel25->set_active(true);
    co_await wait(4);
    set_component_enabled(*current_game().selectedVehicle, "MoveUpwards", true);
}

// Stops the lift and removes the cylinder, but the car itself stays visible until
// SpaceShipRotating deactivates it 0.5 s later.
void TriggerDetector::SelectedCarHide(Collider&) {
    set_component_enabled(*current_game().selectedVehicle, "MoveUpwards", false);
    spaceShipCylinderLevel25->set_active(false);
    start_sequence(std::string_view("SpaceShipRotating"));
}

Sequence TriggerDetector::SpaceShipRotating() {
    co_await wait(0.5);
    // The ship is set moving before the car is deactivated, and the deactivation is the last step,
    // so nothing in this sequence depends on the car afterwards.
    set_component_enabled(*spaceShipLevel25, "SpaceShipMoveToSpace", true);
    current_game().selectedVehicle->set_active(false);
}

} // namespace sky::track
