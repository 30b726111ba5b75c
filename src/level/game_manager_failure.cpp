// Failing a level, and its revival: once all lives are lost the failure is logged, an
// interstitial is asked for and the failure panel comes up; a watched rewarded ad puts the car
// back at its last checkpoint with fresh lives, and a request that ends unpaid brings the
// failure panel back.

#include "analytics/events.h"
#include "level/game_manager.h"
#include "level/scene_refs.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/progress.h"
#include "track/trigger_detector.h"

namespace sky::level {

namespace {
CarController& registered_player() {
    CarController* car = VehicleRegistry::player();
    if (!car) throw MissingReference("missing reference: no player vehicle is registered");
    return *car;
}

Rigidbody& body_of(CarController& car) {
    Rigidbody* body = car.body();
    if (!body)
        throw MissingReference("missing reference: '" + car.game_object().name() +
                               "' has no physics body");
    return *body;
}
} // namespace

void GameManager::Failed() {
    invoke("ShowInterstitial", 0);
    invoke("showbannersAdsLevelFailed", 1);
    if (auto name = analytics::events::level_failed(lvlsIdx, progress::level_to_load()))
        log_event(*name);
}

void GameManager::showbannersAdsLevelFailed() {
    levelFailedPanel->set_active(true);
    if (ads::AdsManager* ads = ad_service(); ads && big_device()) ads->ShowRectBannerAd();
}

void GameManager::RewardedAdLevelFailRevive() {
    levelFailedPanel->set_active(false);
    registered_player().game_object().set_active(false);
    track::TriggerDetector::instance->lives = 3;
    revival_pending_ = true;
    ads::AdsManager* ads = ad_service();
    if (!ads) {
        // No ad can come: the player is not left with a hidden car and nothing to press.
        revival_pending_ = false;
        showbannersAdsLevelFailed();
        return;
    }
    ads->HideRectBannerAd();
    ads->rewardId = 3;
    ads->request_rewarded(*this);
}

void GameManager::RewardedRequestEnded(const ads::RewardedEnd& end) {
    // The completion reward needs nothing here: unpaid, its panel simply stays as it is.
    if (end.rewardId != 3 || !revival_pending_) return;
    revival_pending_ = false;
    if (!end.paid()) showbannersAdsLevelFailed();
}

void GameManager::LevelFailRevive() {
    revival_pending_ = false;
    CarController& car = registered_player();
    car.game_object().set_active(true);
    body_of(car).set_kinematic(true);
    Vec3 position;
    Quat rotation;
    return_pose(position, rotation);
    car.transform().set_pose(position, rotation);
    invoke("DelayRespwn", 0.3);
}

void GameManager::DelayRespwn() {
    body_of(registered_player()).set_kinematic(false);
}

} // namespace sky::level
