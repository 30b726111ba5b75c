#include "ads/ads_manager.h"

#include "ads/receivers.h"
#include "ads/settings.h"
#include "platform/adnet/networks.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/device/device.h"

namespace sky::ads {

Ref<AdsManager> AdsManager::Instance;

namespace {
constexpr const char* timeout_call = "CheckIfCanShowVideo";

/// A network object the service is about to use: empty is a missing reference, as for scene
/// references, and stops the handler.
template <typename T> T& checked(const std::shared_ptr<T>& p, const char* what) {
    if (!p) throw MissingReference(std::string("missing reference: ") + what + " is empty");
    return *p;
}
} // namespace

void AdsManager::declare(TypeBuilder<AdsManager>& t) {
    t.field("_loadIndexBannerAD", &AdsManager::_loadIndexBannerAD)
        .field("bannerReferences", &AdsManager::bannerReferences)
        .field("_bannerLoadedIndex", &AdsManager::_bannerLoadedIndex)
        .field("_loadIndexRectAD", &AdsManager::_loadIndexRectAD)
        .field("_isBannerShowing", &AdsManager::_isBannerShowing)
        .field("rectBannerReference", &AdsManager::rectBannerReference)
        .field("_rectBannerLoadedIndex", &AdsManager::_rectBannerLoadedIndex)
        .field("_loadIndex", &AdsManager::_loadIndex)
        .field("interstitialReferences", &AdsManager::interstitialReferences)
        .field("secondaryGameId", &AdsManager::secondaryGameId)
        .field("rewardedVideoAdID", &AdsManager::rewardedVideoAdID)
        .field("coverForInterstitial", &AdsManager::coverForInterstitial)
        .field("isShowTestAds", &AdsManager::isShowTestAds)
        .field("_primaryRewardedLoaded", &AdsManager::_primaryRewardedLoaded)
        .field("_secondaryRewardedLoaded", &AdsManager::_secondaryRewardedLoaded)
        .field("_canShowRewarded", &AdsManager::_canShowRewarded)
        .field("rewardId", &AdsManager::rewardId)
        .field("_dependencyStatus", &AdsManager::_dependencyStatus)
        .field("_memorySize", &AdsManager::_memorySize)
        .field("_primaryInitialized", &AdsManager::_primaryInitialized)
        .field("_analyticsInitialized", &AdsManager::_analyticsInitialized)
        .op("ShowInterstitialAd", &AdsManager::ShowInterstitialAd)
        .op("ShowRectBannerAd", &AdsManager::ShowRectBannerAd)
        .op("HideRectBannerAd", &AdsManager::HideRectBannerAd)
        .op("ShowRewardedVideoAd", &AdsManager::ShowRewardedVideoAd)
        .op("CheckIfCanShowVideo", &AdsManager::CheckIfCanShowVideo)
        .op("RemoveCover", &AdsManager::RemoveCover)
        .op("LogEvent", &AdsManager::LogEvent)
        .op("AnalyticsInitialization", &AdsManager::AnalyticsInitialization)
        .op("InitializeAds", &AdsManager::InitializeAds)
        .op("StartBannerLoop", &AdsManager::StartBannerLoop)
        .op("RequestBannerAd", &AdsManager::RequestBannerAd)
        .op("LoadBannerAd", &AdsManager::LoadBannerAd)
        .op("RequestRectBannerAd", &AdsManager::RequestRectBannerAd)
        .op("LoadRectAdNext", &AdsManager::LoadRectAdNext)
        .op("RequestInterstitialAd", &AdsManager::RequestInterstitialAd)
        .op("LoadNextAd", &AdsManager::LoadNextAd)
        .op("RequestRewardedVideoAd", &AdsManager::RequestRewardedVideoAd)
        .op("OnRewardedVideoComplete", &AdsManager::OnRewardedVideoComplete);
}

void register_ads_types() {
    type_of<AdsManager>();
}

// ---- creation ----

void AdsManager::awake() {
    if (Instance && Instance.get() != this) {
        // A second service (the splash scene loaded again): it goes before its start-up, so it
        // never starts a network or requests a unit.
        engine().destroy(game_object());
        return;
    }
    Instance = this;
    // The object is moved to the surviving scene in start(): moving a root while its scene is
    // being woken would leave the next root of that scene unwoken.
    apply_settings();
    apply_test_ids();
    _memorySize = static_cast<float>(device::current().system_memory_mb());
}

void AdsManager::apply_settings() {
    const Settings& s = settings();
    if (s.test_mode) isShowTestAds = *s.test_mode;
    if (s.secondary_game_id) secondaryGameId = *s.secondary_game_id;
    if (s.rewarded_unit) rewardedVideoAdID = *s.rewarded_unit;
    auto ids = [](const std::optional<std::vector<std::string>>& from, auto& units, auto id_of,
                  const char* what) {
        if (!from) return;
        if (from->size() != units.size())
            log::warn(
                "AdsManager: the settings give {} {} ids for {} units; they are used in order",
                from->size(), what, units.size());
        for (size_t i = 0; i < units.size() && i < from->size(); ++i)
            if (units[i]) id_of(*units[i]) = (*from)[i];
    };
    ids(
        s.banner_units, bannerReferences,
        [](BannerAdReference& u) -> std::string& { return u.bannerID; }, "banner");
    ids(
        s.rect_units, rectBannerReference,
        [](RectBannerAdReference& u) -> std::string& { return u.rectBannerID; }, "rectangle");
    ids(
        s.interstitial_units, interstitialReferences,
        [](InterstitialReference& u) -> std::string& { return u.interstitialId; }, "interstitial");
}

void AdsManager::apply_test_ids() {
    if (!isShowTestAds) return;
    for (auto& u : bannerReferences)
        if (u) u->bannerID = net::test_banner_id;
    for (auto& u : rectBannerReference)
        if (u) u->rectBannerID = net::test_banner_id;
    for (auto& u : interstitialReferences)
        if (u) u->interstitialId = net::test_interstitial_id;
    rewardedVideoAdID = net::test_rewarded_id;
}

void AdsManager::on_enable() {
    start_sequence("StartBannerLoop");
}

void AdsManager::on_disable() {
    stop_sequence(std::string_view("StartBannerLoop"));
}

// ---- interstitials and the rectangle banner ----

void AdsManager::ShowInterstitialAd() {
    if (_memorySize < 1024) return;
    for (auto& unit : interstitialReferences) {
        InterstitialReference& u = checked(unit, "an interstitial unit");
        if (u.isInterstitialLoaded) {
            checked(u.InterstitialAd, "the unit's interstitial").show();
            return;
        }
        if (!_primaryInitialized) {
            initialize_primary();
            return;
        }
        u.RequestInterstitialAd();
    }
}

namespace {
int wrap(int index, size_t count) {
    const int n = static_cast<int>(count);
    const int r = index % n;
    return r < 0 ? r + n : r;
}
} // namespace

void AdsManager::ShowRectBannerAd() {
    if (_isBannerShowing || _memorySize < 1000) return;
    if (rectBannerReference.empty()) return;
    _rectBannerLoadedIndex = wrap(_rectBannerLoadedIndex, rectBannerReference.size());
    RectBannerAdReference& u =
        checked(rectBannerReference[_rectBannerLoadedIndex], "a rectangle unit");
    if (!u.RectBanner) return; // never requested
    _isBannerShowing = true;
    u.RectBanner->show();
}

void AdsManager::HideRectBannerAd() {
    if (rectBannerReference.empty()) return;
    _rectBannerLoadedIndex = wrap(_rectBannerLoadedIndex, rectBannerReference.size());
    RectBannerAdReference& u =
        checked(rectBannerReference[_rectBannerLoadedIndex], "a rectangle unit");
    if (!u.RectBanner) return;
    _isBannerShowing = false;
    u.RectBanner->hide();
    _rectBannerLoadedIndex += 1;
}

void AdsManager::RemoveCover() {
    coverForInterstitial->set_active(false);
}

// ---- the rewarded flow ----

void AdsManager::ShowRewardedVideoAd() {
    coverForInterstitial->set_active(true);
    _canShowRewarded = true;
    if (_secondaryRewardedLoaded) {
        adnet::secondary_network().show(rewarded_placement, this);
        return;
    }
    adnet::secondary_network().load(rewarded_placement, this);
    invoke(timeout_call, rewarded_timeout);
}

void AdsManager::CheckIfCanShowVideo() {
    cancel_invoke(timeout_call);
    _canShowRewarded = false;
    coverForInterstitial->set_active(false);
}

void AdsManager::on_loaded(const std::string& placement) {
    _secondaryRewardedLoaded = true;
    if (_canShowRewarded) {
        cancel_invoke(timeout_call);
        adnet::secondary_network().show(placement, this);
    }
}

void AdsManager::secondary_failed() {
    _secondaryRewardedLoaded = false;
    if (_primaryRewardedLoaded)
        checked(_rewardBasedVideo, "_rewardBasedVideo").show();
    else
        RequestRewardedVideoAd();
}

void AdsManager::on_load_failed(const std::string&, adnet::secondary::LoadError,
                                const std::string&) {
    secondary_failed();
}

void AdsManager::on_show_failed(const std::string&, adnet::secondary::ShowError,
                                const std::string&) {
    secondary_failed();
}

void AdsManager::on_show_complete(const std::string&, adnet::secondary::Completion completion) {
    coverForInterstitial->set_active(false);
    if (completion == adnet::secondary::Completion::completed) OnRewardedVideoComplete();
}

void AdsManager::RequestRewardedVideoAd() {
    // The previous ad object is dropped, not destroyed: an answer still under way for it arrives
    // and is handled like one for the new object.
    _rewardBasedVideo = adnet::primary_network().create_rewarded(rewardedVideoAdID);
    subscribe(*_rewardBasedVideo);
    _rewardBasedVideo->load(net::Request{});
}

void AdsManager::subscribe(net::RewardedAd& ad) {
    // These run on the network's worker thread: each only hands its handler to the main thread.
    auto executor = adnet::primary_network().executor();
    const Ref<AdsManager> self(this);
    auto on_main = [executor, self](void (AdsManager::*handler)()) {
        executor->post([self, handler] {
            if (AdsManager* m = self.get()) (m->*handler)();
        });
    };
    ad.loaded += [on_main] { on_main(&AdsManager::HandleRewardBasedVideoLoaded); };
    ad.failed_to_load += [on_main](const net::LoadError&) {
        on_main(&AdsManager::HandleRewardBasedVideoFailedToLoad);
    };
    ad.earned_reward +=
        [on_main](const net::Reward&) { on_main(&AdsManager::HandleRewardBasedVideoRewarded); };
    ad.closed += [on_main] { on_main(&AdsManager::HandleRewardBasedVideoClosed); };
    ad.failed_to_show += [on_main](const net::LoadError&) {
        on_main(&AdsManager::RewardBasedVideoOnOnAdFailedToShow);
    };
}

void AdsManager::HandleRewardBasedVideoLoaded() {
    _primaryRewardedLoaded = true;
    if (_canShowRewarded) {
        cancel_invoke(timeout_call);
        checked(_rewardBasedVideo, "_rewardBasedVideo").show();
    }
}

void AdsManager::HandleRewardBasedVideoFailedToLoad() {
    _primaryRewardedLoaded = false;
    CheckIfCanShowVideo();
}

void AdsManager::RewardBasedVideoOnOnAdFailedToShow() {
    _primaryRewardedLoaded = false;
    CheckIfCanShowVideo();
}

void AdsManager::HandleRewardBasedVideoClosed() {
    _primaryRewardedLoaded = false;
    coverForInterstitial->set_active(false);
}

void AdsManager::HandleRewardBasedVideoRewarded() {
    OnRewardedVideoComplete();
}

void AdsManager::OnRewardedVideoComplete() {
    // rewardId is kept after the dispatch.
    switch (rewardId) {
    case 1:
    case 2: {
        MenuRewards* menu = menu_rewards().get();
        if (!menu) {
            log::warn("AdsManager: reward {} was earned but there is no menu controller", rewardId);
            return;
        }
        if (rewardId == 1)
            menu->UnlockCarOneTime();
        else
            menu->UnlockLevelAfterWatchingAd();
        return;
    }
    case 3:
    case 4: {
        LevelRewards* level = level_rewards().get();
        if (!level) {
            log::warn("AdsManager: reward {} was earned but there is no level controller",
                      rewardId);
            return;
        }
        if (rewardId == 3)
            level->LevelFailRevive();
        else
            level->EarnedReward();
        return;
    }
    default:
        return;
    }
}

// ---- analytics ----

void AdsManager::LogEvent(const std::string& message) {
    analytics::log_event(message, _memorySize, _dependencyStatus, _analyticsInitialized);
}

void AdsManager::AnalyticsInitialization() {
    analytics::initialize(_dependencyStatus, _analyticsInitialized);
}

} // namespace sky::ads
