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
#include "ads/receivers.h"
#include "analytics/analytics.h"
#include "platform/adnet/secondary.h"
#include "platform/core/component.h"
#include "platform/core/pointer.h"
#include "platform/core/sequence.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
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
    void on_destroy() override;

    // ---- what callers use ----
    void ShowInterstitialAd();
    void ShowRectBannerAd();
    void HideRectBannerAd();
    /// Set rewardId first. Asks for a rewarded ad on behalf of the controller registered for that
    /// id (the menu for 1 and 2, the level for 3 and 4; nobody for any other id).
    void ShowRewardedVideoAd();
    /// Set rewardId first. Asks for a rewarded ad on behalf of `requester`: a watched ad grants
    /// the reward to it alone, and it hears the request's end once, while it exists. Asking
    /// again for the same requester and reward while the request is on joins it; any other ask
    /// ends it as replaced first. Returns the request's id.
    template <typename C> uint64_t request_rewarded(C& requester) {
        static_assert(std::is_base_of_v<Component, C> && std::is_base_of_v<RewardedRequester, C>,
                      "a requester is a scene component that implements RewardedRequester");
        return open_request(Ref<Component>(&requester));
    }
    /// Stops waiting for a rewarded ad; also the 20-second time-out. The request ends here
    /// unless one of its ads is on screen: then that ad's end ends it.
    void CheckIfCanShowVideo();
    /// Takes the cover down, unless a rewarded request is on (it keeps the cover to its end).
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
    /// Grants the reward of rewardId to the request that is on and ends it paid. Called with no
    /// request on (from the driver or a test) it grants to the controller registered for the
    /// id, as a direct call of that controller's operation would.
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

    /// A rewarded request from its ask to its end.
    struct RewardedRequest {
        uint64_t id = 0;
        int rewardId = 0;
        Ref<Component> requester; ///< empty when nobody asked (a reward id of no controller)
    };
    /// The rewarded request that is on, if any.
    const std::optional<RewardedRequest>& rewarded_request() const { return request_; }
    /// How the last rewarded request ended (diagnostics), if one has.
    const std::optional<RewardedEnd>& last_rewarded_end() const { return last_end_; }
    /// Rewarded ads asked to show whose show has not ended yet.
    int rewarded_shows() const { return rewarded_shows_; }

    static void declare(TypeBuilder<AdsManager>& t);

private:
    void apply_settings();
    void apply_test_ids();
    void trim_interstitials();
    void count_chain_request(Chain chain, int unit);
    void secondary_failed(RewardedOutcome why);
    void subscribe(net::RewardedAd& ad);

    uint64_t open_request(Ref<Component> requester);
    Ref<Component> registered_requester() const;
    void show_secondary(const std::string& placement);
    void show_primary();
    void show_ended();
    bool ad_wanted() const;
    /// No ad is wanted any more: the request ends with `why` unless an ad of it is on screen.
    void stop_wanting(RewardedOutcome why);
    /// An ad was watched to the end: the request that is on is paid and ends.
    void pay();
    void grant(int id, const Ref<Component>& requester) const;
    void end_request(RewardedOutcome outcome);

    std::array<std::vector<int>, 3> chain_requests_;
    std::optional<RewardedRequest> request_;
    std::optional<RewardedEnd> last_end_;
    uint64_t next_request_ = 1;
    int rewarded_shows_ = 0;
    int primary_load_error_ = 0; ///< the code of the primary rewarded ad's last failed load
};

/// Registers the ad service's component types.
void register_ads_types();

} // namespace sky::ads
