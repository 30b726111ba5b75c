// The running level: the HUD's timer and speed every frame, the driving buttons while the timer
// runs, the hard braking right after the finish, and the pause panel.

#include "level/game_manager.h"
#include "level/scene_refs.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_registry.h"

#include <cmath>
#include <fmt/format.h>

namespace sky::level {

namespace {
void load(Engine& engine, std::string_view scene) {
    if (Status s = engine.load_scene(scene); !s.ok())
        log::error("GameManager: cannot load {}: {}", scene, s.error().message);
}
} // namespace

void GameManager::update() {
    // The timer runs while the player can drive and the level is not completed.
    const bool timing = !levelComplete && player_controller().canControl;
    if (timing) {
        timer += static_cast<float>(engine().clock().delta);
        const int minutes = static_cast<int>(std::floor(timer / 60));
        const int seconds = static_cast<int>(std::floor(std::fmod(timer, 60.0f)));
        timerText->text = strings::format("game.timer", minutes, seconds);
    }
    controlsButtons->set_active(timing);

    if (CarController* driven = VehicleRegistry::player()) {
        speed = static_cast<int>(driven->speed); // toward zero
        speedText->text = std::to_string(speed);
    }

    // Once, on the first frame after the finish: the car brakes hard for a moment.
    if (levelComplete && atOnce) {
        controlsButtons->set_active(false);
        CarController& car = player_controller();
        car.engineRunning = false;
        component<Rigidbody>(*selectedVehicle).set_drag(10);
        car.downForce = 50;
        invoke("DragEnd", 0.3);
        atOnce = false;
    }
}

void GameManager::DragEnd() {
    component<Rigidbody>(*selectedVehicle).set_drag(2);
}

void GameManager::_PauseGameBtn() {
    // This interstitial is not counted against the level's one.
    if (ads::AdsManager* ads = ad_service(); ads && big_device()) ads->ShowInterstitialAd();
    invoke("ShowPausePanel", 0.15);
}

void GameManager::ShowPausePanel() {
    pausePanel->set_active(true);
    pause = true;
    engine().clock().set_time_scale(0);
    if (ads::AdsManager* ads = ad_service(); ads && big_device()) ads->ShowRectBannerAd();
}

void GameManager::_ResumeGameBtn() {
    pause = false;
    pausePanel->set_active(false);
    engine().clock().set_time_scale(1);
    if (ads::AdsManager* ads = ad_service()) ads->HideRectBannerAd();
}

void GameManager::_HomeGameBtn() {
    // The time scale outlives the scene.
    pause = false;
    engine().clock().set_time_scale(1);
    load(engine(), "MainMenu");
    if (ads::AdsManager* ads = ad_service()) ads->HideRectBannerAd();
}

void GameManager::_RestartGameBtn() {
    pause = false;
    engine().clock().set_time_scale(1);
    if (ads::AdsManager* ads = ad_service()) ads->HideRectBannerAd();
    load(engine(), "Mode1"); // the same saved level starts again
}

void GameManager::AdLoadingScreen(int alpha) {
    component<ui::Image>(*adLoadingPanel).set_alpha(static_cast<float>(alpha));
}

} // namespace sky::level
