#pragma once
// The menu controller: the one MainMenuManager of the "MainMenu" scene. It owns every panel of
// the menu and moves the player between them, keeps the coin labels, drives the menu's
// background sound, and makes the menu's ad and analytics calls.
//
//   main_menu_manager.cpp  fields and operations as scenes and the driver see them, start-up,
//                          the frame update, the panel graph with its back routes, settings,
//                          the exit dialogue, more games, the ad cover and the level launch
//   main_menu_levels.cpp   the mode selection, the three level lists with their looks and
//                          locks, the marker, starting a level, the ad unlock of a level
//   main_menu_garage.cpp   the garage: the shown car, the arrows, the stat bars, buying and
//                          trying a car by ad
//
// Everything runs on the main thread; the ad service hands its rewarded completions over to the
// main thread before it calls UnlockCarOneTime or UnlockLevelAfterWatchingAd. Waits and delays
// are game time. The controller lives as long as the menu scene: each visit builds its lists
// and looks again from the saved progress.

#include "ads/receivers.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

#include <string>
#include <vector>

namespace sky {
class AudioSource;
class Slider;
class Text;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::frontend {

class CarStats;

class MainMenuManager : public Component, public ads::MenuRewards {
    SKY_COMPONENT(MainMenuManager)
public:
    /// The controller of the loaded menu scene: set at start-up, never cleared (it reads as
    /// empty once its scene is gone).
    static Ref<MainMenuManager> instance;

    // ---- panels ----
    Ref<GameObject> mainPanel, garagePanel, settingsPanel, modeSelection;
    Ref<GameObject> nextButton, previousButton; ///< the garage's arrows
    Ref<GameObject> classicModeLevels, challengingModeLevels, siFiModeLevels; ///< level lists
    Ref<GameObject> loadingPanel;            ///< full-screen loading cover
    Ref<GameObject> exitPanel;               ///< the exit dialogue
    Ref<GameObject> NotEnoughCoinsPanel;     ///< shown when a car costs more than the balance
    Ref<GameObject> backBtnVehicleSelection; ///< the garage's back button
    Ref<GameObject> adLoadingPanel;          ///< cover (with an Image) while the rectangle is up
    Ref<GameObject> selectedImage;           ///< the marker that frames the chosen level entry

    // ---- garage ----
    std::vector<Ref<GameObject>> vehiclesModel; ///< one car model per car index, with CarStats
    Ref<GameObject> selectedVehicle;            ///< the model shown now
    int currentVehicleIndex = 0;                ///< its index in vehiclesModel
    Ref<GameObject> vehiclePosition;            ///< where the shown car stands
    Ref<Slider> topSpeed, handling, accleration, brake; ///< the stat bars (brake shows nitro)
    int carPriceValue = 0;                              ///< price of the shown car
    Ref<Text> topSpeedText, handlingText, acclerationText, brakeText;
    Ref<Text> carPrice;

    // ---- level lists ----
    std::vector<Ref<GameObject>> levels; ///< Classic entries, gathered at start-up
    Ref<GameObject> levelsParent;
    std::vector<Ref<GameObject>> ChallengingModelevels; ///< Challenging entries
    Ref<GameObject> ChallengingModelevelslevelsParent;
    std::vector<Ref<GameObject>> sifiModeLevels; ///< Sci-Fi entries
    Ref<GameObject> sifiModeLevelsParent;
    Ref<GameObject> PlayBtn; ///< the lists' play button, hidden until a level is chosen

    // ---- garage buttons and coin labels ----
    Ref<GameObject> BuyBtn, PlayBtnVehicleSelection, tryNowBtn;
    Ref<Text> coinsCollected;
    Ref<GameObject> coinsBG; ///< background of the price label
    Ref<Text> coinsCollectedTotal, coinsCollectedModesPanel;
    Ref<GameObject> coinsCounter; ///< the coin counter over the menu screens

    // ---- stat bar easing (normalised values; S top speed, A acceleration, H handling, B nitro)
    float lerpDuration = 0.5f; ///< seconds the bars take to ease to a new car's stats
    float S_CV = 0, S_PV = 0, A_CV = 0, A_PV = 0, H_CV = 0, H_PV = 0, B_CV = 0, B_PV = 0;
    float timeElapsed = 0; ///< seconds of easing so far
    float s_Val = 0, a_Val = 0, h_Val = 0, b_Val = 0;

    // ---- sound ----
    Ref<AudioSource> mainMenuSound; ///< follows sound_slider every frame
    Ref<AudioSource> buttonClick;
    Ref<Slider> sound_slider;

    // ---- mode locks ----
    Ref<GameObject> LockedModeBtn, LockedBtnSciFi, lockedBtnKorvaMode;
    Ref<GameObject> msgBox; ///< the message _LockedMode showed last

    // ---- start-up and frame ----
    void start() override;
    void update() override;
    void callMainMenuAdsInit();
    void HideLoading();

    // ---- navigation, settings, exit (main_menu_manager.cpp) ----
    void _SettingsBtn();
    /// Leaves the current panel by route 0..8; any other route only plays the click.
    void _BackBtn(int currentScreen);
    void ExitPanel();
    void ExitYesBtn();
    void ExitNoButton();
    /// Opens an http or https link in the browser, without a shell; anything else is refused.
    void MoreGames(const std::string& link);
    /// Sets the alpha of adLoadingPanel's image (0 clear, 1 opaque).
    void AdLoadingScreen(int alpha);
    /// The ad cover: cover and rectangle banner for 3 s.
    Sequence HideLoadingAdPanel();
    /// The level launch: after 2 s the gameplay scene loads in the background.
    Sequence FillImage();

    // ---- mode and level selection (main_menu_levels.cpp) ----
    void _ModeSelectionBtn();
    void ClassicModeLevels();
    void ChallengingModeLevels();
    void SifiModeLevels();
    void KorvaMode();
    void _LockedMode(GameObject* msg);
    void DisableMessage();
    /// Gathers the three lists' entries and gives them and the mode locks their looks.
    void LevelsChecking();
    void FirstLevelsOfEveryModeOn();
    void _Mode01Levels(int level);
    void CurrentBtn(GameObject* btnTransform);
    void PlayBtnfun();
    void RewardedAdLevelUnlock(int i);
    void UnlockLevelAfterWatchingAd() override;

    // ---- garage (main_menu_garage.cpp) ----
    void _PlayBtn();
    void _NextBtnGaragePanel();
    void _PreviousBtnGaragePanel();
    void CheckVehicleStatus();
    void BuyCar();
    void _OkBtnNotEnoughCoinsPanel();
    void TryNowButton();
    void UnlockCarOneTime() override;

    /// The ad service's word that a rewarded request of the menu ended. An unpaid end changes
    /// nothing: the car keeps its offers, the level entry stays locked with "LevelToLoad" on it.
    void RewardedRequestEnded(const ads::RewardedEnd& end) override;

    static void declare(TypeBuilder<MainMenuManager>& t);

private:
    // helpers the files share
    void click() const;
    void log_event(std::string_view name) const;
    void show_balance() const;
    /// Entry `level` of the list it belongs to, or nullptr outside the three lists' ranges.
    GameObject* level_entry(int level) const;
    void gather_entries(const Ref<GameObject>& parent, std::vector<Ref<GameObject>>& into,
                        int first_level);
    CarStats& stats_of(const GameObject& car) const;
    void set_targets(const CarStats& c);
    void set_previous(const CarStats& c);
    void write_stat_labels(const CarStats& c) const;
    void price_display() const;
    void step_car(int direction);
    void drive_stat_bars();
};

/// The coin balance and other plain numbers as the menu writes them: no digit grouping, no
/// trailing zeros, no decimal point for a whole number.
std::string plain_number(float value);

} // namespace sky::frontend
