/*
 * Reacts to the tagged volumes a Korva car enters: a landing has its rise cancelled for a short
 * while, and a launch volume swaps the car for the plane set piece. Each entry acts at once and
 * schedules its delayed end by method name through invoke. not_Bounce links the halves of a
 * landing: Ground sets it, late_update acts on it and EndNot_bounce clears it. Rb and Player are
 * filled in start, which has to run before the first landing is handled.
 */
#include "track/trigger_detector_korva_cars.h"

#include "level/game_manager.h"
#include "level/scene_refs.h"
#include "platform/cinematic/dolly_cart.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"
#include "track/boost_controller.h"

namespace sky::track {

Ref<TriggerDetectorKorvaCars> TriggerDetectorKorvaCars::instance;

namespace {
constexpr float landing_drag = 1;
constexpr float korva_normal_drag = 0.01f;
constexpr double bounce_damping = 0.3; ///< s the landing's rise is cancelled
constexpr double hide_delay = 5;       ///< s from the plane's launch to the car's hiding

// Throws an error naming the parent and the index when the child is absent, so callers can use the
// returned reference without a check.
GameObject& child_of(GameObject& obj, int index) {
    GameObject* c = obj.child(index);
    if (!c)
        throw MissingReference("missing reference: '" + obj.name() + "' has no child " +
                               std::to_string(index));
    return *c;
}
} // namespace

void TriggerDetectorKorvaCars::declare(TypeBuilder<TriggerDetectorKorvaCars>& t) {
    using T = TriggerDetectorKorvaCars;
    // invoke refers to EndNot_bounce and HideKorvaCar by these strings, so renaming one means
    // changing both places.
    t.field("not_Bounce", &T::not_Bounce)
        .field("Rb", &T::Rb)
        .field("Player", &T::Player)
        .field("planeComponents", &T::planeComponents)
        .field("planeComponentsSpawnPoint", &T::planeComponentsSpawnPoint)
        .field("AIPlane1", &T::AIPlane1)
        .field("AIPlane2", &T::AIPlane2)
        .op("EndNot_bounce", &T::EndNot_bounce)
        .op("HideKorvaCar", &T::HideKorvaCar)
        .op("PlaneComponentsSpawning", &T::PlaneComponentsSpawning);
}

void TriggerDetectorKorvaCars::awake() {
    instance = this;
}

void TriggerDetectorKorvaCars::start() {
    Player = &level::component<CarController>(game_object());
    Rb = &level::component<Rigidbody>(game_object());
    // Korva cars wake after the boost controller has registered itself.
    BoostController::bc->currentCar = Player;
}

void TriggerDetectorKorvaCars::OnTriggerEnter(Collider& volume) {
    const std::string& tag = volume.tag();
    if (tag == "Ground")
        Ground();
    else if (tag == "PlaneComponentsOn")
        PlaneComponentsOn();
}

void TriggerDetectorKorvaCars::Ground() {
    not_Bounce = true;
    Rb->set_drag(landing_drag);
    invoke("EndNot_bounce", bounce_damping);
}

void TriggerDetectorKorvaCars::EndNot_bounce() {
    Rb->set_drag(korva_normal_drag);
    // A fixed value, not one saved at the landing: whatever downforce the car had before is
    // replaced.
    Player->downForce = 25;
    not_Bounce = false;
}

void TriggerDetectorKorvaCars::PlaneComponentsOn() {
    // The plane is posed while its set piece is still to be activated, so it first shows at the
    // launch point.
    Transform& plane = child_of(*planeComponents, 0).transform();
    const Transform& from = planeComponentsSpawnPoint->transform();
    plane.set_position(from.position());
    plane.set_rotation(from.rotation());
    planeComponents->set_active(true);
    // Both carts go back to position 0 before their escorts are activated, so an earlier launch
    // leaves no offset.
    level::component<DollyCart>(child_of(*AIPlane1, 1)).SetPosition(0);
    level::component<DollyCart>(child_of(*AIPlane2, 1)).SetPosition(0);
    AIPlane1->set_active(true);
    AIPlane2->set_active(true);
    level::GameManager& gm = *level::GameManager::instance;
    gm.drivingCanvas->set_active(false);
    gm.followCamera->set_active(false);
    invoke("HideKorvaCar", hide_delay);
}

void TriggerDetectorKorvaCars::HideKorvaCar() {
    game_object().set_active(false);
}

void TriggerDetectorKorvaCars::PlaneComponentsSpawning() {
    planeComponents->set_active(true);
}

void TriggerDetectorKorvaCars::late_update() {
    if (!not_Bounce) return;
    const Vec3 v = Rb->velocity();
    // Only upward speed is removed: (3, 2, 40) becomes (3, 0, 40), while (3, -2, 40) is left alone
    // and the car can still fall.
    if (v.y > 0) Rb->set_velocity(Vec3(v.x, 0, v.z));
}

} // namespace sky::track
