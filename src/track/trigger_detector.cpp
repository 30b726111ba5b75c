/*
 * Sets up the player vehicle's trigger dispatcher and holds the helpers its reactions share.
 * awake() publishes the object as `instance` and hooks it to the camera, then start() finds the
 * car's parts, which helpers such as reset_body_animation() depend on. Level lookups go through
 * GameManager::instance, so that has to be set before they are called. The checkpoint is kept as
 * two optional halves that are written together and read as one pose.
 */
#include "track/trigger_detector.h"

#include "level/game_manager.h"
#include "level/level_manager.h"
#include "level/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_button.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/follow_camera.h"
#include "track/boost_controller.h"

namespace sky::track {

Ref<TriggerDetector> TriggerDetector::instance;

void TriggerDetector::declare(TypeBuilder<TriggerDetector>& t) {
    using T = TriggerDetector;
    // The quoted names are separate from the C++ ones: after renaming a member, keep its string so
    // that existing data still matches.
    t.field("Player", &T::Player)
        .field("Rb", &T::Rb)
        .field("carChild", &T::carChild)
        .field("carChildSpaceShipPickPointLvl25", &T::carChildSpaceShipPickPointLvl25)
        .field("coinsCollected", &T::coinsCollected)
        .field("lives", &T::lives)
        .field("once", &T::once)
        .field("checkPoint", &T::checkPoint)
        .field("vehicleRotation", &T::vehicleRotation)
        .field("not_Bounce", &T::not_Bounce)
        .field("yandxVelocityZero", &T::yandxVelocityZero)
        .field("drag", &T::drag)
        .field("sharpTurn", &T::sharpTurn)
        .field("turnAround", &T::turnAround)
        .field("isReduceTimeScale", &T::isReduceTimeScale)
        .field("fwdFlip", &T::fwdFlip)
        .field("fokerPlaneCamView", &T::fokerPlaneCamView)
        .field("stealthCamViewLeft", &T::stealthCamViewLeft)
        .field("stealthCamViewUp", &T::stealthCamViewUp)
        .field("fighterPlaneCamView", &T::fighterPlaneCamView)
        .field("dualFokerTrigger", &T::dualFokerTrigger)
        .field("CarRotation", &T::CarRotation)
        .field("coinCollection", &T::coinCollection)
        .field("brakeBtn", &T::brakeBtn)
        .field("pauseBtn", &T::pauseBtn)
        .field("checkPointImage", &T::checkPointImage)
        .field("livesText", &T::livesText)
        .field("circularBarImageLives", &T::circularBarImageLives)
        .field("HorizentalBarImageLives", &T::HorizentalBarImageLives)
        .field("trailRenderer", &T::trailRenderer)
        .field("spaceShipCylinderLevel25", &T::spaceShipCylinderLevel25)
        .field("spaceShipLevel25", &T::spaceShipLevel25)
        .field("planeComponents", &T::planeComponents)
        .field("AIplane1", &T::AIplane1)
        .field("AIplane2", &T::AIplane2)
        .field("victoryTrigger", &T::victoryTrigger)
        .op("CheckPoint", &T::CheckPoint)
        .op("PauseBtnTrue", &T::PauseBtnTrue)
        .op("VehicleRespawn", &T::VehicleRespawn)
        .op("SpaceShipSpawning", &T::SpaceShipSpawning)
        .op("SpaceShipRotating", &T::SpaceShipRotating)
        .op("EndNot_bounce", &T::EndNot_bounce)
        .op("EndVelocityZero", &T::EndVelocityZero)
        .op("SharpTurn", &T::SharpTurn);
}

// Stores the pose of the volume, not of the car, so the angle at which the car came through has no
// influence on it.
void TriggerDetector::record_checkpoint(const Transform& volume) {
    checkPoint = volume.position();
    vehicleRotation = volume.rotation();
}

std::optional<CheckpointPose> TriggerDetector::checkpoint() const {
    // declare() exposes the two halves as separate fields, so one may be set without the other; a
    // half-set pair counts as no checkpoint.
    if (!checkPoint || !vehicleRotation) return std::nullopt;
    return CheckpointPose{*checkPoint, *vehicleRotation};
}

// The camera callbacks hold a bare `this`, so the registration kept in camera_hook_ must not
// outlast the component.
void TriggerDetector::awake() {
    // The dispatcher that wakes last becomes the current one, replacing any earlier one.
    instance = this;
    // Set here as well as in start(), so code that reads it between the two sees 3 and not a value
    // from the scene.
    lives = 3;
    // The camera's reactions live as long as this component: a new scene's car brings its own.
    camera_hook_ = FollowCamera::hooks().add({
        .before_place = [this](FollowCamera& cam) { camera_before_place(cam); },
        .after_place = [this](FollowCamera& cam) { camera_after_place(cam); },
    });
}

void TriggerDetector::start() {
    not_Bounce = false;
    GameObject& car = game_object();
    Player = car.get_component<CarController>();
    Rb = car.get_component<Rigidbody>();
    // The order of the vehicle's children matters: child 0 has to carry the Animator that
    // reset_body_animation() uses, and child 4 is the pick-up point, which MoveTowards reads by
    // the same index. Moving children around in the scene breaks both.
    carChild = car.child(0);
    carChildSpaceShipPickPointLvl25 = car.child(4);
    lives = 3;
    // A button bound by the scene is kept; the search runs only when there is none.
    if (!brakeBtn) {
        // The scene's driving controls hold the brake button the limiter presses.
        for (Component* c : engine().find_components(type_of<DrivingControls>()))
            if (DrivingButton* b = static_cast<DrivingControls*>(c)->button("Brake")) {
                // The first controls with a "Brake" button win, and those without one are passed
                // over. If none has it, brakeBtn stays empty.
                brakeBtn = b;
                break;
            }
    }
}

// ---- helpers the rows share ----

Animator& animator_of(const GameObject& obj) {
    return level::component<Animator>(obj);
}

int TriggerDetector::level_index() const {
    return level::GameManager::instance->lvlsIdx;
}

level::LevelManager& TriggerDetector::level_manager() const {
    const level::GameManager& gm = *level::GameManager::instance;
    // The lookup is repeated on each call, so the result follows lvlsIdx when the level changes.
    return level::component<level::LevelManager>(level::at(gm.levels, gm.lvlsIdx, "levels"));
}

// Can be const because the flag belongs to the shared BoostController, not to this object; `bc`
// has to be set by then.
void TriggerDetector::set_boost(bool on) const {
    BoostController::bc->boostEffectOnOff = on;
}

void TriggerDetector::reset_body_animation() const {
    Animator& a = animator_of(*carChild);
    // The animator is reset first and switched off second, so it stops driving the body from a
    // fresh state and not from the middle of a clip.
    a.Rebind();
    a.set_enabled(false);
}

void TriggerDetector::disable_volume(Collider& v) {
    // Switches off this collider alone; the object it sits on stays active.
    v.set_enabled(false);
}

// Treats two kinds of absence differently: a type name the registry does not know is logged and
// skipped, while a known type that `obj` lacks is a broken scene reference and throws.
void TriggerDetector::set_component_enabled(GameObject& obj, std::string_view type, bool on) const {
    const TypeInfo* t = TypeRegistry::global().find(type);
    if (!t) {
        log::warn("{}: no component type {} in this game yet; '{}' left as it is", describe(), type,
                  obj.name());
        return;
    }
    Component* c = obj.get_component(*t);
    if (!c)
        throw MissingReference("missing reference: '" + obj.name() + "' has no " +
                               std::string(type) + " component");
    c->set_enabled(on);
}

} // namespace sky::track
