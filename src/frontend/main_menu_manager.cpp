// The menu controller's start-up, its frame, and the panel graph: settings, the back routes, the
// exit dialogue, more games, and the two covers of screen changes (the ad cover and the level
// launch).

#include "frontend/main_menu_manager.h"

#include "ads/ads_manager.h"
#include "analytics/events.h"
#include "frontend/car_stats.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/device/device.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progress/progress.h"

#include <fmt/format.h>

namespace sky::frontend {

// Runs the menu scene's start-up, its per-frame work and the moves between its panels. At start it
// registers itself, restores the saved car and prepares the level lists, then lifts the loading
// cover a moment later by two chained delays. After that, buttons drive it: handlers typically
// click, switch panels with set_active and make their ad calls. The panels' active states are the
// only record of where the player is, so whoever calls must pass the route that fits the screen.
// Menu navigation goes on without an ad service.
Ref<MainMenuManager> MainMenuManager::instance;

namespace {
// Looks the ad service up afresh on each call and may give nullptr, which is why callers test the
// result before using it.
ads::AdsManager* menu_ads() {
    return ads::AdsManager::Instance.get();
}
} // namespace

// For example 0.1f gives "0.1", not the longer digits of its double value. Very large values
// switch to exponent form, such as "1e+20".
std::string plain_number(float value) {
    // The shortest text that reads back as the same float: 1000 stays "1000", 12.5 "12.5".
    return fmt::format("{}", value);
}

// The strings are the names by which scenes and the driver reach these members, so renaming a C++
// member must leave its string alone unless the scenes change with it.
void MainMenuManager::declare(TypeBuilder<MainMenuManager>& t) {
    using M = MainMenuManager;
    // Names are case-sensitive and some differ by little else: siFiModeLevels is the Sci-Fi list's
    // panel, sifiModeLevels the vector of its entries, and SifiModeLevels an operation.
    t.field("mainPanel", &M::mainPanel)
        .field("garagePanel", &M::garagePanel)
        .field("settingsPanel", &M::settingsPanel)
        .field("modeSelection", &M::modeSelection)
        .field("nextButton", &M::nextButton)
        .field("previousButton", &M::previousButton)
        .field("classicModeLevels", &M::classicModeLevels)
        .field("challengingModeLevels", &M::challengingModeLevels)
        .field("siFiModeLevels", &M::siFiModeLevels)
        .field("loadingPanel", &M::loadingPanel)
        .field("exitPanel", &M::exitPanel)
        .field("NotEnoughCoinsPanel", &M::NotEnoughCoinsPanel)
        .field("backBtnVehicleSelection", &M::backBtnVehicleSelection)
        .field("adLoadingPanel", &M::adLoadingPanel)
        .field("selectedImage", &M::selectedImage)
        .field("vehiclesModel", &M::vehiclesModel)
        .field("selectedVehicle", &M::selectedVehicle)
        .field("currentVehicleIndex", &M::currentVehicleIndex)
        .field("vehiclePosition", &M::vehiclePosition)
        .field("topSpeed", &M::topSpeed)
        .field("handling", &M::handling)
        .field("accleration", &M::accleration)
        .field("brake", &M::brake)
        .field("carPriceValue", &M::carPriceValue)
        .field("topSpeedText", &M::topSpeedText)
        .field("handlingText", &M::handlingText)
        .field("acclerationText", &M::acclerationText)
        .field("brakeText", &M::brakeText)
        .field("carPrice", &M::carPrice)
        .field("levels", &M::levels)
        .field("levelsParent", &M::levelsParent)
        .field("ChallengingModelevels", &M::ChallengingModelevels)
        .field("ChallengingModelevelslevelsParent", &M::ChallengingModelevelslevelsParent)
        .field("sifiModeLevels", &M::sifiModeLevels)
        .field("sifiModeLevelsParent", &M::sifiModeLevelsParent)
        .field("PlayBtn", &M::PlayBtn)
        .field("BuyBtn", &M::BuyBtn)
        .field("PlayBtnVehicleSelection", &M::PlayBtnVehicleSelection)
        .field("tryNowBtn", &M::tryNowBtn)
        .field("coinsCollected", &M::coinsCollected)
        .field("coinsBG", &M::coinsBG)
        .field("coinsCollectedTotal", &M::coinsCollectedTotal)
        .field("coinsCollectedModesPanel", &M::coinsCollectedModesPanel)
        .field("coinsCounter", &M::coinsCounter)
        .field("lerpDuration", &M::lerpDuration)
        .field("S_CV", &M::S_CV)
        .field("S_PV", &M::S_PV)
        .field("A_CV", &M::A_CV)
        .field("A_PV", &M::A_PV)
        .field("H_CV", &M::H_CV)
        .field("H_PV", &M::H_PV)
        .field("B_CV", &M::B_CV)
        .field("B_PV", &M::B_PV)
        .field("timeElapsed", &M::timeElapsed)
        .field("s_Val", &M::s_Val)
        .field("a_Val", &M::a_Val)
        .field("h_Val", &M::h_Val)
        .field("b_Val", &M::b_Val)
        .field("mainMenuSound", &M::mainMenuSound)
        .field("buttonClick", &M::buttonClick)
        .field("sound_slider", &M::sound_slider)
        .field("LockedModeBtn", &M::LockedModeBtn)
        .field("LockedBtnSciFi", &M::LockedBtnSciFi)
        .field("lockedBtnKorvaMode", &M::lockedBtnKorvaMode)
        .field("msgBox", &M::msgBox)
        // start-up
        .op("callMainMenuAdsInit", &M::callMainMenuAdsInit)
        .op("HideLoading", &M::HideLoading)
        // navigation
        .op("_SettingsBtn", &M::_SettingsBtn)
        .op("_BackBtn", &M::_BackBtn)
        .op("ExitPanel", &M::ExitPanel)
        .op("ExitYesBtn", &M::ExitYesBtn)
        .op("ExitNoButton", &M::ExitNoButton)
        .op("MoreGames", &M::MoreGames)
        .op("AdLoadingScreen", &M::AdLoadingScreen)
        .op("HideLoadingAdPanel", &M::HideLoadingAdPanel)
        .op("FillImage", &M::FillImage)
        // mode and level selection
        .op("_ModeSelectionBtn", &M::_ModeSelectionBtn)
        .op("ClassicModeLevels", &M::ClassicModeLevels)
        .op("ChallengingModeLevels", &M::ChallengingModeLevels)
        .op("SifiModeLevels", &M::SifiModeLevels)
        .op("KorvaMode", &M::KorvaMode)
        .op("_LockedMode", &M::_LockedMode)
        .op("DisableMessage", &M::DisableMessage)
        .op("LevelsChecking", &M::LevelsChecking)
        .op("FirstLevelsOfEveryModeOn", &M::FirstLevelsOfEveryModeOn)
        .op("_Mode01Levels", &M::_Mode01Levels)
        .op("CurrentBtn", &M::CurrentBtn)
        .op("PlayBtnfun", &M::PlayBtnfun)
        .op("RewardedAdLevelUnlock", &M::RewardedAdLevelUnlock)
        .op("UnlockLevelAfterWatchingAd", &M::UnlockLevelAfterWatchingAd)
        // garage
        .op("_PlayBtn", &M::_PlayBtn)
        .op("_NextBtnGaragePanel", &M::_NextBtnGaragePanel)
        .op("_PreviousBtnGaragePanel", &M::_PreviousBtnGaragePanel)
        .op("CheckVehicleStatus", &M::CheckVehicleStatus)
        .op("BuyCar", &M::BuyCar)
        .op("_OkBtnNotEnoughCoinsPanel", &M::_OkBtnNotEnoughCoinsPanel)
        .op("TryNowButton", &M::TryNowButton)
        .op("UnlockCarOneTime", &M::UnlockCarOneTime);
}

// ---- helpers ----

void MainMenuManager::click() const {
    buttonClick->Play();
}

// Without an ad service the event is dropped silently, so callers need no test of their own.
void MainMenuManager::log_event(std::string_view name) const {
    if (ads::AdsManager* ads = menu_ads()) ads->LogEvent(std::string(name));
}

// Formats the balance once, so the three labels agree. The labels do not follow the balance by
// themselves; call this again after it changes.
void MainMenuManager::show_balance() const {
    const std::string balance = plain_number(progress::coin_balance());
    coinsCollectedTotal->text = balance;
    coinsCollected->text = balance;
    coinsCollectedModesPanel->text = balance;
}

// ---- start-up and frame ----

void MainMenuManager::start() {
    // Set before anything else, because HideLoadingAdPanel reaches its panel through instance
    // rather than through this.
    instance = this;
    // From here on the ad service can deliver the menu's rewards and the end of each rewarded
    // request to this controller.
    ads::menu_rewards().set(this);
    log_event(analytics::events::main_menu);
    show_balance();

    // The saved car.
    currentVehicleIndex = progress::selected_vehicle(static_cast<int>(vehiclesModel.size()));
    // With an empty list last is -1, so no index passes the test below and selectedVehicle keeps
    // the value it had.
    const int last = static_cast<int>(vehiclesModel.size()) - 1;
    if (currentVehicleIndex >= 0 && currentVehicleIndex <= last) {
        selectedVehicle = vehiclesModel[currentVehicleIndex];
        selectedVehicle->set_active(true);
    }
    // Each arrow is hidden at its end of the list. With five cars last is 4: index 4 hides next,
    // index 0 hides previous, and index 2 shows both. A single car hides both.
    nextButton->set_active(currentVehicleIndex != last);
    previousButton->set_active(currentVehicleIndex != 0);

    // Runs ahead of LevelsChecking, so that the first levels are dealt with before the entries and
    // mode locks get their looks.
    FirstLevelsOfEveryModeOn();
    LevelsChecking();
    // Recorded before CheckVehicleStatus, so the check runs with car 0 already owned.
    progress::own_car(0);
    CheckVehicleStatus();
    // Gives the stat bars the shown car's values to ease to; update moves them there frame by
    // frame.
    set_targets(stats_of(*selectedVehicle));
    buttonClick->Stop();
    // First of two chained delays: 0.1 s here and 1.5 s in callMainMenuAdsInit, so the loading
    // cover goes about 1.6 s of game time after start. Both delays name their method by string, so
    // a rename must change the string too.
    invoke("callMainMenuAdsInit", 0.1);
}

void MainMenuManager::callMainMenuAdsInit() {
    // The splash sets this flag to 0 when it starts; the menu turns it to 1 on every visit.
    progress::set_showopenads_once(1);
    invoke("HideLoading", 1.5);
}

void MainMenuManager::HideLoading() {
    loadingPanel->set_active(false);
}

void MainMenuManager::update() {
    drive_stat_bars();
    // The slider is copied to the volume every frame, so a volume set elsewhere lasts only until
    // the next update. A menu without background sound skips this.
    if (AudioSource* sound = mainMenuSound.get()) sound->volume = sound_slider->value();
}

// ---- navigation ----

void MainMenuManager::_SettingsBtn() {
    click();
    mainPanel->set_active(false);
    settingsPanel->set_active(true);
    // The rectangle banner stays up while the settings are open; back route 1 takes it down.
    if (ads::AdsManager* ads = menu_ads()) {
        ads->ShowRectBannerAd();
        ads->ShowInterstitialAd();
    }
}

void MainMenuManager::_BackBtn(int currentScreen) {
    click();
    // Checked after the click, so an unknown route still sounds but neither requests an
    // interstitial nor changes a panel.
    if (currentScreen < 0 || currentScreen > 8) return;
    ads::AdsManager* ads = menu_ads();
    // Every route but 1 asks for the interstitial before the panels change.
    if (ads && currentScreen != 1) ads->ShowInterstitialAd();
    switch (currentScreen) {
    case 0:
        garagePanel->set_active(false);
        mainPanel->set_active(true);
        break;
    case 1:
        settingsPanel->set_active(false);
        mainPanel->set_active(true);
        // Here the banner raised by _SettingsBtn comes down first, and the interstitial is
        // requested only after the panels have changed. That is why the request above leaves route
        // 1 out; otherwise it would ask twice.
        if (ads) {
            ads->HideRectBannerAd();
            ads->ShowInterstitialAd();
        }
        break;
    // Routes 2 and 4 both end in the garage; only 4 also closes the mode selection.
    case 2:
        mainPanel->set_active(false);
        settingsPanel->set_active(false);
        garagePanel->set_active(true);
        break;
    case 3:
        mainPanel->set_active(false);
        settingsPanel->set_active(false);
        garagePanel->set_active(false);
        modeSelection->set_active(true);
        break;
    case 4:
        mainPanel->set_active(false);
        settingsPanel->set_active(false);
        modeSelection->set_active(false);
        garagePanel->set_active(true);
        break;
    case 5:
        modeSelection->set_active(false);
        // Hands over to the garage's own entry method instead of activating garagePanel directly,
        // as routes 2 and 4 do.
        _PlayBtn();
        break;
    case 6:
        classicModeLevels->set_active(false);
        modeSelection->set_active(true);
        break;
    case 7:
        challengingModeLevels->set_active(false);
        modeSelection->set_active(true);
        break;
    case 8:
        siFiModeLevels->set_active(false);
        modeSelection->set_active(true);
        break;
    }
}

void MainMenuManager::ExitPanel() {
    // ExitNoButton undoes this method's changes: it closes the dialogue, hides the banner and
    // brings the counter back. Anything added here needs its counterpart there.
    coinsCounter->set_active(false);
    click();
    exitPanel->set_active(true);
    if (ads::AdsManager* ads = menu_ads()) {
        ads->ShowRectBannerAd();
        ads->ShowInterstitialAd();
    }
}

void MainMenuManager::ExitYesBtn() {
    click();
    device::current().quit();
}

void MainMenuManager::ExitNoButton() {
    click();
    exitPanel->set_active(false);
    if (ads::AdsManager* ads = menu_ads()) ads->HideRectBannerAd();
    coinsCounter->set_active(true);
}

// A refused link leaves only a warning in the log; the menu itself does not change.
void MainMenuManager::MoreGames(const std::string& link) {
    // The device opens only well-formed http and https links, and never through a shell.
    if (!device::current().open_url(link))
        log::warn("MainMenuManager: the more-games link '{}' was not opened", link);
}

void MainMenuManager::AdLoadingScreen(int alpha) {
    // The int parameter allows only whole steps, in practice 0 or 1. This changes the image's
    // alpha but does not activate the panel; HideLoadingAdPanel does that.
    ui::Image* image = adLoadingPanel->get_component<ui::Image>();
    if (!image)
        throw MissingReference("missing reference: '" + adLoadingPanel->name() +
                               "' has no Image component");
    image->set_alpha(static_cast<float>(alpha));
}

Sequence MainMenuManager::HideLoadingAdPanel() {
    instance->adLoadingPanel->set_active(true);
    if (ads::AdsManager* ads = menu_ads()) ads->ShowRectBannerAd();
    // Game time, so the cover and banner stay longer if the game is paused. The ad service is
    // looked up again afterwards instead of keeping a pointer across the wait.
    co_await wait(3);
    instance->adLoadingPanel->set_active(false);
    if (ads::AdsManager* ads = menu_ads()) ads->HideRectBannerAd();
}

Sequence MainMenuManager::FillImage() {
    // Hides the counter and the mode selection but does not raise loadingPanel, so the caller has
    // to show the cover.
    coinsCounter->set_active(false);
    modeSelection->set_active(false);
    co_await wait(2);
    // The loading cover stays up until the gameplay scene replaces the menu.
    if (Status s = engine().load_scene_async(2); !s.ok())
        log::error("MainMenuManager: cannot load the gameplay scene: {}", s.error().message);
}

// ---- rewarded ads ----

void MainMenuManager::RewardedRequestEnded(const ads::RewardedEnd& end) {
    // By now UnlockCarOneTime or UnlockLevelAfterWatchingAd has already run, so granting anything
    // here would pay twice.
    if (end.paid()) return; // the reward itself came just before
    // Unpaid: the car keeps its buy and try offers; the level entry stays locked, and
    // "LevelToLoad" keeps the offered level for a play button already shown.
    log::info("MainMenuManager: the rewarded ad for reward {} ended unpaid ({})", end.rewardId,
              ads::outcome_name(end.outcome));
}

} // namespace sky::frontend
