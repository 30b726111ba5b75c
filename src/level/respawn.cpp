/*
 * Counts down the button's uses and sets the car to the pose that GameManager's return_pose
 * supplies. A press with uses left freezes the body, places it and leaves the release to a delayed
 * DelayRespwn, while a press at zero moves nothing and refills the count.
 */
#include "level/respawn.h"

#include "level/game_manager.h"
#include "level/scene_refs.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_registry.h"

#include <string>

namespace sky::level {

Ref<Respawn> Respawn::instance;

namespace {
constexpr int uses = 3;

Rigidbody& player_body() {
    CarController* car = VehicleRegistry::player();
    if (!car) throw MissingReference("missing reference: no player vehicle is registered");
    Rigidbody* body = car->body();
    if (!body)
        throw MissingReference("missing reference: '" + car->game_object().name() +
                               "' has no physics body");
    return *body;
}
} // namespace

void Respawn::declare(TypeBuilder<Respawn>& t) {
    t.field("spawnLives", &Respawn::spawnLives)
        .field("spawnButtonText", &Respawn::spawnButtonText)
        .op("RespawnBtn", &Respawn::RespawnBtn)
        .op("DelayRespwn", &Respawn::DelayRespwn);
}

void Respawn::awake() {
    instance = this;
    spawnButtonText->text = std::to_string(spawnLives);
    spawnLives = uses;
}

void Respawn::RespawnBtn() {
    if (spawnLives >= 1) {
        spawnLives -= 1;
        // From 3, the presses show 2, 1 and then the ad label; the fourth shows 3 again, so the
        // fifth is the next to move the car.
        spawnButtonText->text =
            spawnLives == 0 ? strings::tr("game.respawn_ad") : std::to_string(spawnLives);
        Rigidbody& body = player_body();
        body.set_kinematic(true);
        Vec3 position;
        Quat rotation;
        GameManager::instance->return_pose(position, rotation);
        body.transform().set_pose(position, rotation);
        invoke("DelayRespwn", 0.3);
    } else if (spawnLives == 0) {
        // The refill does not hang on the ad: without an ad service the uses come back all the
        // same.
        if (ads::AdsManager* ads = ad_service()) ads->ShowInterstitialAd();
        spawnLives = uses;
        spawnButtonText->text = "3";
    }
}

void Respawn::DelayRespwn() {
    player_body().set_kinematic(false);
}

} // namespace sky::level
