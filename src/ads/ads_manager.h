#pragma once
// The ad service: the one object through which the game shows ads and logs analytics events.
// It is created in the splash scene, survives every scene load, and lives for the whole run.
//
//   ads_manager.cpp   creation, interstitials, the rectangle banner, the rewarded flow over both
//                     networks and the reward dispatch
//   ads_loading.cpp   start-up, the three loading chains and the bottom-banner loop
//                     (and LogEvent, whose rules are in analytics/analytics.h)
//
// Callers use it through AdsManager::Instance, on the main thread, and skip the call when there
// is no instance. Network events reach it only on the main thread: the primary network's through
// its main-thread executor, the secondary network's listener callbacks directly.

#include "ads/ad_references.h"
#include "analytics/analytics.h"
#include "platform/adnet/secondary.h"
#include "platform/core/component.h"
#include "platform/core/pointer.h"
#include "platform/core/sequence.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::ads {

/// The secondary network's rewarded placement.
inline constexpr const char* rewarded_placement = "Android_Rewarded";
/// How long a rewarded request waits for an ad (game time).
inline constexpr double rewarded_timeout = 20.0;

class AdsManager final : public Component,
                         public adnet::secondary::InitListener,
                         public adnet::secondary::LoadListener,
                         public adnet::secondary::ShowListener {
    SKY_COMPONENT(AdsManager)
public:
    /// The one live ad service, or empty.
    static Ref<AdsManager> Instance;

    // ---- fields, as scene data and the driver see them ----
    int _loadIndexBannerAD = 0;
    std::vector<std::shared_ptr<BannerAdReference>> bannerReferences;
    int _bannerLoadedIndex = 0;
    int _loadIndexRectAD = 0;
    bool _isBannerShowing = false;
    std::vector<std::shared_ptr<RectBannerAdReference>> rectBannerReference;
    int _rectBannerLoadedIndex = 0;
    int _loadIndex = 0;
    std::vector<std::shared_ptr<InterstitialReference>> interstitialReferences;
    std::string secondaryGameId;
    std::string rewardedVideoAdID;
    std::shared_ptr<net::RewardedAd> _rewardBasedVideo;
    Ref<GameObject> coverForInterstitial;
    bool isShowTestAds = false;
    bool _primaryRewardedLoaded = false;
    bool _secondaryRewardedLoaded = false;
    bool _canShowRewarded = false;
    int rewardId = 0;
    analytics::SharedValue<int> _dependencyStatus{7};
    float _memorySize = 0;
    bool _primaryInitialized = false;
    analytics::SharedValue<bool> _analyticsInitialized{false};

    // ---- lifecycle ----
    void awake() override;
    void start() override;
    void on_enable() override;
    void on_disable() override;

    // ---- what callers use ----
    void ShowInterstitialAd();
    void ShowRectBannerAd();
    void HideRectBannerAd();
    /// Set rewardId first; a watched ad then calls the reward's controller back.
    void ShowRewardedVideoAd();
    /// Ends a pending rewarded request; also the 20-second time-out.
    void CheckIfCanShowVideo();
    void RemoveCover();
    void LogEvent(const std::string& message);
    void AnalyticsInitialization();

    // ---- loading ----
    /// The primary network's initialisation completed (worker thread): hands the start of the
    /// loading sequence to the main thread.
    static void HandleInitCompleteAction(const std::shared_ptr<net::Executor>& executor,
                                         Ref<AdsManager> self, const net::InitStatus& status);
    /// Asks the primary network to initialise, with HandleInitCompleteAction as the completion.
    void initialize_primary();
    Sequence InitializeAds();
    Sequence StartBannerLoop();
    void RequestBannerAd();
    void LoadBannerAd();
    void RequestRectBannerAd();
    void LoadRectAdNext();
    void RequestInterstitialAd();
    void LoadNextAd();

    // ---- rewarded ----
    void RequestRewardedVideoAd();
    void OnRewardedVideoComplete();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad();
    void RewardBasedVideoOnOnAdFailedToShow();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded();

    // ---- secondary network listener ----
    void on_initialized() override {}
    void on_initialize_failed(adnet::secondary::InitError, const std::string&) override {}
    void on_loaded(const std::string& placement) override;
    void on_load_failed(const std::string& placement, adnet::secondary::LoadError error,
                        const std::string& message) override;
    void on_show_failed(const std::string& placement, adnet::secondary::ShowError error,
                        const std::string& message) override;
    void on_show_start(const std::string&) override {}
    void on_show_click(const std::string&) override {}
    void on_show_complete(const std::string& placement,
                          adnet::secondary::Completion completion) override;

    /// Which kind of unit a loading chain requests.
    enum class Chain { banner, rectangle, interstitial };
    /// How often each unit of `chain` was requested by its chain (diagnostics: each is 0 or 1).
    const std::vector<int>& chain_requests(Chain chain) const {
        return chain_requests_[static_cast<size_t>(chain)];
    }

    static void declare(TypeBuilder<AdsManager>& t);

private:
    void apply_settings();
    void apply_test_ids();
    void trim_interstitials();
    void count_chain_request(Chain chain, int unit);
    void secondary_failed();
    void subscribe(net::RewardedAd& ad);

    std::array<std::vector<int>, 3> chain_requests_;
};

/// Registers the ad service's component types.
void register_ads_types();

} // namespace sky::ads
