// Completing a level: the time bonus and the coins make the level's points, which go onto the
// coin balance; the next level is unlocked; the victory display, an interstitial and the
// completion panel follow, and from the panel the next level or a reward of 300 coins.

#include "analytics/events.h"
#include "audio/sound_manager.h"
#include "level/game_manager.h"
#include "level/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "progress/progress.h"
#include "track/trigger_detector.h"

#include <fmt/format.h>

namespace sky::level {

namespace {
constexpr int challenging_finale = 24; ///< its completion plays the ending cut scene
constexpr int korva_level = 45;
constexpr float reward_coins = 300;

/// Points as the panel shows them: whole numbers without a decimal point.
std::string points_text(float points) {
    return strings::format("game.points", points);
}

float time_bonus(float seconds, float kept) {
    if (seconds >= 60) return 100;
    if (seconds >= 40) return 300;
    if (seconds >= 20) return 500;
    return kept; // a fast run earns no bonus
}
} // namespace

void GameManager::LevelComplete() {
    if (levelComplete) {
        // Both finish paths may report the same run: it is scored once.
        log::info("GameManager: level {} is already completed", lvlsIdx - 1);
        return;
    }
    if (lvlsIdx == challenging_finale) {
        audio::SoundManager& sounds = *audio::SoundManager::instance;
        // The music ducks for the ending; the sound slider takes it back from the next frame.
        at(sounds.gamePlaySounds, progress::game_play_sound(), "gamePlaySounds").volume = 0.5f;
        sounds.PlayLevel25EndingCutSceneSound();
        start_sequence(std::string_view("LevelEndingCutScene"));
    }
    levelComplete = true;

    if (auto name = analytics::events::level_completed(lvlsIdx, progress::level_to_load()))
        log_event(*name);

    timeBonusPoints = time_bonus(timer, timeBonusPoints);
    const int coins = track::TriggerDetector::instance->coinsCollected;
    levelCompletionPoints = timeBonusPoints + static_cast<float>(coins);
    timeBonus->text = points_text(timeBonusPoints);
    coinsCollected->text = std::to_string(coins);
    levelCompletion->text = points_text(levelCompletionPoints);

    {
        prefs::Store::Batch saved(prefs::current()); // both keys in one transaction
        progress::change_coin_balance(levelCompletionPoints);
        lvlsIdx += 1; // from here on the next level's index
        progress::unlock_level(lvlsIdx);
    }

    const LevelCompletion run{lvlsIdx - 1, timer, coins, levelCompletionPoints};
    completed.each([&](const auto& hook) {
        // What hangs on the completion never keeps the panels from coming.
        try {
            if (hook) hook(run);
        } catch (const std::exception& e) {
            log::error("GameManager: a completion hook failed: {}", e.what());
        }
    });

    start_sequence(std::string_view("LevelCompletePanelShow"));
}

Sequence GameManager::LevelEndingCutScene() {
    virtualCamsLevel25->set_active(true);
    followCamera->set_active(false);
    at(startingCamera, challenging_finale, "startingCamera").set_active(true);
    player_controller().canControl = false;
    set_rotation_adjuster(false);
    co_await wait(5);
}

Sequence GameManager::LevelCompletePanelShow() {
    if (lvlsIdx == challenging_finale + 1) {
        co_await wait(32); // the ending cut scene
        followCamera->set_active(true);
    }
    victoryPanel->set_active(true);
    component<Animator>(*victoryPanel).set_enabled(true);
    co_await wait(4);
    Animator& victory = component<Animator>(*victoryPanel);
    victory.Rebind();
    victory.set_enabled(false);
    invoke("ShowInterstitial", 1);
    invoke("showbannersAdsLevelCompletion", 2);
    victoryPanel->set_active(false);
    if (lvlsIdx == korva_level + 1)
        nextBtnLevelCompletionPanel->set_active(false); // no level after
}

void GameManager::ShowInterstitial() {
    ads::AdsManager* ads = ad_service();
    if (big_device() && !once && ads) {
        ads->ShowInterstitialAd();
        once = true;
    }
}

void GameManager::showbannersAdsLevelCompletion() {
    spawnIndx = lvlsIdx;
    at(spawnPos, lvlsIdx - 1, "spawnPos").game_object().set_active(false);
    selectedVehicle->set_active(false);
    levelCompletePanel->set_active(true);
    if (ads::AdsManager* ads = ad_service(); ads && big_device()) ads->ShowRectBannerAd();
}

void GameManager::NextLevel() {
    progress::set_level_to_load(lvlsIdx);
    if (ads::AdsManager* ads = ad_service()) ads->HideRectBannerAd();
    levelCompletePanel->set_active(false);
    if (Status s = engine().load_scene_async(2); !s.ok())
        log::error("GameManager: cannot load the next level: {}", s.error().message);
    loadingPanel->set_active(true);
}

void GameManager::RewardedAdLevelComplete() {
    ads::AdsManager* ads = ad_service();
    if (!ads) return;
    ads->rewardId = 4;
    // The reward comes to this level alone: one that pays out after the level is gone is lost.
    ads->request_rewarded(*this);
}

void GameManager::EarnedReward() {
    if (ads::AdsManager* ads = ad_service()) ads->HideRectBannerAd();
    levelCompletePanel->set_active(false);
    followCamera->set_active(false);
    cameraLevelCompleteReward->set_active(true);
    particleSystemLevelCompleteReward->set_active(true);
    invoke("UnhideLevelCompletePanel", 2.5);
}

void GameManager::UnhideLevelCompletePanel() {
    levelCompletePanel->set_active(true);
    if (ads::AdsManager* ads = ad_service()) ads->ShowRectBannerAd();
    const float balance = progress::change_coin_balance(reward_coins);
    // After a reward the panel's figure is the whole balance.
    levelCompletion->text = points_text(balance);
}

Sequence GameManager::MainMenuJump() {
    co_await wait(3);
    if (Status s = engine().load_scene(1); !s.ok())
        log::error("GameManager: cannot load the main menu: {}", s.error().message);
}

} // namespace sky::level
