/*
 * Turns the volumes the player plane enters into crashes or landings. OnTriggerEnter sorts them by
 * tag: hurdles and ground go through crash() and then to a delayed PlaneSpawning or to fail(),
 * while a landing goes to CarModeOn. The lives and the car count `i` carry over from one respawn
 * to the next, because the same object is hidden and shown again rather than made anew.
 */
#include "track/trigger_detector_plane.h"

#include "level/game_manager.h"
#include "level/scene_refs.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"
#include "platform/vehicle/car_controller.h"
#include "track/trigger_detector.h"

namespace sky::track {

Ref<TriggerDetectorPlane> TriggerDetectorPlane::instance;

namespace {
constexpr double respawn_delay = 0.5;  ///< s from a crash to the plane's return
constexpr float burst_spacing = 0.25f; ///< s between the car-spawn bursts
constexpr int buttons_hidden = 9;      ///< driving buttons put away when the level ends
} // namespace

// PlaneSpawning and DelayRespwn are registered because invoke() and start_sequence() ask for them
// by these strings; a rename has to change both places.
void TriggerDetectorPlane::declare(TypeBuilder<TriggerDetectorPlane>& t) {
    using T = TriggerDetectorPlane;
    t.field("carSpawnPositon", &T::carSpawnPositon)
        .field("carSpawnParticleSystem", &T::carSpawnParticleSystem)
        .field("korvaModeCars", &T::korvaModeCars)
        .field("selectedVehicle", &T::selectedVehicle)
        .field("i", &T::i)
        .field("planeExplosionEffect", &T::planeExplosionEffect)
        .field("planeSpawnPositon", &T::planeSpawnPositon)
        .field("lives", &T::lives)
        .field("planeControlCanvas", &T::planeControlCanvas)
        .field("once", &T::once)
        .field("planeCanvas", &T::planeCanvas)
        .field("drivingButtons", &T::drivingButtons)
        .op("PlaneSpawning", &T::PlaneSpawning)
        .op("DelayRespwn", &T::DelayRespwn);
}

void TriggerDetectorPlane::awake() {
    instance = this;
}

void TriggerDetectorPlane::OnTriggerEnter(Collider& volume) {
    const std::string& tag = volume.tag();
    if (tag == "CarModeOn") {
        CarModeOn();
    } else if (tag == "PlaneHurdles") {
        // crash() does its work while the condition is tested: the life is spent and the plane
        // hidden before either branch runs.
        if (!crash()) {
            invoke("PlaneSpawning", respawn_delay);
        } else if (!once) {
            fail();
            once = true;
        }
    } else if (tag == "Ground") {
        // The ground's failure is not guarded by `once`: a plane already down enters no volume.
        if (!crash())
            invoke("PlaneSpawning", respawn_delay);
        else
            fail();
    }
}

void TriggerDetectorPlane::CarModeOn() {
    level::GameManager& gm = *level::GameManager::instance;
    // `i` is both the next car's index and the number already spawned: the first landing takes car
    // 0 and leaves 1, the second takes car 1 and leaves 2, and the third finds 2 and completes the
    // level.
    if (i == 2) {
        gm.LevelComplete();
        gm.drivingCanvas->set_active(true);
        planeCanvas->set_active(false);
        for (int b = 0; b < buttons_hidden; ++b)
            level::at(drivingButtons, b, "drivingButtons").set_active(false);
        return;
    }
    GameObject& car = level::at(korvaModeCars, i, "korvaModeCars");
    selectedVehicle = &car;
    car.set_active(true);
    ++i;
    car.transform().set_position(carSpawnPositon->position());
    car.transform().set_rotation(carSpawnPositon->rotation());
    gm.followCamera->set_active(true);
    gm.drivingCanvas->set_active(true);
    // The player's own car stays hidden; its controls come back on for the driving buttons.
    level::component<CarController>(*gm.selectedVehicle).canControl = true;
    start_sequence(std::string_view("DelayRespwn"));
}

bool TriggerDetectorPlane::crash() {
    // Lives go 3, 2, 1, 0, so the third crash returns true. The life is taken before the effect is
    // checked: a missing effect throws with the life spent and the plane still active.
    --lives;
    Transform& plane = transform();
    if (!planeExplosionEffect)
        throw MissingReference("missing reference: " + describe() + " has no planeExplosionEffect");
    engine().instantiate(*planeExplosionEffect.t, plane.position(), Quat(1, 0, 0, 0));
    game_object().set_active(false);
    return lives == 0;
}

void TriggerDetectorPlane::fail() {
    level::GameManager& gm = *level::GameManager::instance;
    planeControlCanvas->set_active(false);
    gm.drivingCanvas->set_active(true);
    gm.Failed();
}

void TriggerDetectorPlane::PlaneSpawning() {
    // Moved before it is activated, so the plane does not become active again at the crash site.
    transform().set_position(planeSpawnPositon->transform().position());
    game_object().set_active(true);
}

Sequence TriggerDetectorPlane::DelayRespwn() {
    // Bursts play at 0, 0.25 and 0.5 s; the wait after the last one means the set piece is put
    // away at 0.75 s.
    for (int k = 0; k < 3; ++k) {
        level::at(carSpawnParticleSystem, k, "carSpawnParticleSystem").Play();
        co_await wait(burst_spacing);
    }
    TriggerDetector& td = *TriggerDetector::instance;
    td.planeComponents->set_active(false);
    td.AIplane1->set_active(false);
    td.AIplane2->set_active(false);
}

} // namespace sky::track
