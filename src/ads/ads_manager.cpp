#include "ads/ads_manager.h"

#include "ads/receivers.h"
#include "ads/settings.h"
#include "platform/adnet/codes.h"
#include "platform/adnet/networks.h"
#include "platform/core/engine.h"
#include "platform/core/guard.h"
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

void AdsManager::on_destroy() {
    // Whoever waits for a rewarded ad hears that none will come.
    end_request(RewardedOutcome::cancelled);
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
    // The interstitial units call this whenever one of theirs ends or fails; a rewarded request
    // that is on keeps the cover to its end.
    if (request_) return;
    coverForInterstitial->set_active(false);
}

// ---- the rewarded flow ----
//
// Each ask opens a request (or joins the one that is on, for the same requester and reward). A
// request ends exactly once: paid when an ad of it is watched to the end, unpaid when no ad is
// wanted any more and none of its ads is on screen, or when another ask replaces it. Its
// requester hears the end, and only its requester gets the reward.

std::string_view outcome_name(RewardedOutcome o) {
    switch (o) {
    case RewardedOutcome::paid:
        return "paid";
    case RewardedOutcome::timed_out:
        return "timed out";
    case RewardedOutcome::load_failed:
        return "no ad to load";
    case RewardedOutcome::no_network:
        return "no network";
    case RewardedOutcome::show_failed:
        return "the ad failed to show";
    case RewardedOutcome::not_watched:
        return "not watched to the end";
    case RewardedOutcome::replaced:
        return "replaced by another request";
    case RewardedOutcome::cancelled:
        return "the ad service went away";
    }
    return "?";
}

void AdsManager::ShowRewardedVideoAd() {
    open_request(registered_requester());
}

uint64_t AdsManager::open_request(Ref<Component> requester) {
    if (request_ &&
        (request_->requester.handle() != requester.handle() || request_->rewardId != rewardId))
        end_request(RewardedOutcome::replaced);
    if (!request_) request_ = RewardedRequest{next_request_++, rewardId, requester};
    const uint64_t id = request_->id;
    coverForInterstitial->set_active(true);
    _canShowRewarded = true;
    if (_secondaryRewardedLoaded) {
        // An ad already on screen (a second ask while it plays) serves the request as it is.
        if (rewarded_shows_ == 0) show_secondary(rewarded_placement);
        return id;
    }
    adnet::secondary_network().load(rewarded_placement, this);
    invoke(timeout_call, rewarded_timeout);
    return id;
}

Ref<Component> AdsManager::registered_requester() const {
    Handle h;
    if (rewardId == 1 || rewardId == 2)
        h = menu_rewards().handle();
    else if (rewardId == 3 || rewardId == 4)
        h = level_rewards().handle();
    return Ref<Component>(dynamic_cast<Component*>(Object::resolve(h)));
}

void AdsManager::show_secondary(const std::string& placement) {
    ++rewarded_shows_;
    adnet::secondary_network().show(placement, this);
}

void AdsManager::show_primary() {
    net::RewardedAd& ad = checked(_rewardBasedVideo, "_rewardBasedVideo");
    ++rewarded_shows_;
    ad.show();
}

void AdsManager::show_ended() {
    if (rewarded_shows_ > 0) --rewarded_shows_;
}

void AdsManager::CheckIfCanShowVideo() {
    stop_wanting(RewardedOutcome::timed_out);
}

void AdsManager::stop_wanting(RewardedOutcome why) {
    cancel_invoke(timeout_call);
    _canShowRewarded = false;
    // An ad of the request still on screen (a time-out that fires during a show) ends it itself,
    // paid or not.
    if (rewarded_shows_ == 0) end_request(why);
    coverForInterstitial->set_active(false);
}

bool AdsManager::ad_wanted() const {
    // After a request's end _canShowRewarded stays set, but an ad now would pay nobody: a late
    // ad stays loaded for the next request. One rewarded ad plays at a time.
    return _canShowRewarded && request_ && rewarded_shows_ == 0;
}

void AdsManager::on_loaded(const std::string& placement) {
    _secondaryRewardedLoaded = true;
    if (ad_wanted()) {
        cancel_invoke(timeout_call);
        show_secondary(placement);
    }
}

void AdsManager::secondary_failed(RewardedOutcome why) {
    _secondaryRewardedLoaded = false;
    // A request that is no longer wanted, with none of its ads on screen, gets no ad from the
    // primary network: it ends here.
    if (request_ && !_canShowRewarded && rewarded_shows_ == 0) {
        end_request(why);
        return;
    }
    if (!_primaryRewardedLoaded)
        RequestRewardedVideoAd();
    else if (ad_wanted())
        show_primary();
}

void AdsManager::on_load_failed(const std::string&, adnet::secondary::LoadError,
                                const std::string&) {
    secondary_failed(RewardedOutcome::load_failed);
}

void AdsManager::on_show_failed(const std::string&, adnet::secondary::ShowError,
                                const std::string&) {
    show_ended();
    secondary_failed(RewardedOutcome::show_failed);
}

void AdsManager::on_show_complete(const std::string&, adnet::secondary::Completion completion) {
    show_ended();
    coverForInterstitial->set_active(false);
    if (completion == adnet::secondary::Completion::completed)
        pay();
    else if (rewarded_shows_ == 0)
        end_request(RewardedOutcome::not_watched);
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
    auto on_main = [executor, self](void (AdsManager::*handler)(), int code = 0) {
        executor->post([self, handler, code] {
            if (AdsManager* m = self.get()) {
                m->primary_load_error_ = code;
                (m->*handler)();
            }
        });
    };
    ad.loaded += [on_main] { on_main(&AdsManager::HandleRewardBasedVideoLoaded); };
    ad.failed_to_load += [on_main](const net::LoadError& e) {
        on_main(&AdsManager::HandleRewardBasedVideoFailedToLoad, e.code);
    };
    ad.earned_reward +=
        [on_main](const net::Reward&) { on_main(&AdsManager::HandleRewardBasedVideoRewarded); };
    ad.closed += [on_main] { on_main(&AdsManager::HandleRewardBasedVideoClosed); };
    ad.failed_to_show += [on_main](const net::LoadError& e) {
        on_main(&AdsManager::RewardBasedVideoOnOnAdFailedToShow, e.code);
    };
}

void AdsManager::HandleRewardBasedVideoLoaded() {
    _primaryRewardedLoaded = true;
    if (ad_wanted()) {
        cancel_invoke(timeout_call);
        show_primary();
    }
}

void AdsManager::HandleRewardBasedVideoFailedToLoad() {
    _primaryRewardedLoaded = false;
    stop_wanting(primary_load_error_ == adnet::codes::network_error ? RewardedOutcome::no_network
                                                                    : RewardedOutcome::load_failed);
}

void AdsManager::RewardBasedVideoOnOnAdFailedToShow() {
    show_ended();
    _primaryRewardedLoaded = false;
    stop_wanting(RewardedOutcome::show_failed);
}

void AdsManager::HandleRewardBasedVideoClosed() {
    show_ended();
    _primaryRewardedLoaded = false;
    // Closed after the reward, the request has already ended paid.
    if (rewarded_shows_ == 0) end_request(RewardedOutcome::not_watched);
    coverForInterstitial->set_active(false);
}

void AdsManager::HandleRewardBasedVideoRewarded() {
    pay();
}

void AdsManager::OnRewardedVideoComplete() {
    if (request_)
        pay();
    else
        grant(rewardId, registered_requester());
}

void AdsManager::pay() {
    if (!request_) {
        log::warn("AdsManager: a rewarded ad paid out after its request had ended; nothing is "
                  "granted");
        return;
    }
    grant(request_->rewardId, request_->requester);
    end_request(RewardedOutcome::paid);
}

void AdsManager::grant(int id, const Ref<Component>& requester) const {
    // rewardId is kept after the dispatch.
    Component* asker = requester.get();
    switch (id) {
    case 1:
    case 2: {
        auto* menu = dynamic_cast<MenuRewards*>(asker);
        if (!menu) {
            log::warn("AdsManager: reward {} was earned but there is no menu controller that "
                      "asked for it (gone with its scene, or none); nothing is granted",
                      id);
            return;
        }
        guarded(asker, "a rewarded ad's reward", [&] {
            if (id == 1)
                menu->UnlockCarOneTime();
            else
                menu->UnlockLevelAfterWatchingAd();
        });
        return;
    }
    case 3:
    case 4: {
        auto* level = dynamic_cast<LevelRewards*>(asker);
        if (!level) {
            log::warn("AdsManager: reward {} was earned but there is no level controller that "
                      "asked for it (gone with its scene, or none); nothing is granted",
                      id);
            return;
        }
        guarded(asker, "a rewarded ad's reward", [&] {
            if (id == 3)
                level->LevelFailRevive();
            else
                level->EarnedReward();
        });
        return;
    }
    default:
        return;
    }
}

void AdsManager::end_request(RewardedOutcome outcome) {
    if (!request_) return;
    const RewardedRequest r = *request_;
    request_.reset(); // first: the requester may ask again from its handler
    last_end_ = RewardedEnd{r.id, r.rewardId, outcome};
    log::info("AdsManager: rewarded request {} (reward {}) ended: {}", r.id, r.rewardId,
              outcome_name(outcome));
    Component* asker = r.requester.get();
    if (auto* requester = dynamic_cast<RewardedRequester*>(asker))
        guarded(asker, "the end of a rewarded request",
                [&] { requester->RewardedRequestEnded(*last_end_); });
}

// ---- analytics ----

void AdsManager::LogEvent(const std::string& message) {
    analytics::log_event(message, _memorySize, _dependencyStatus, _analyticsInitialized);
}

void AdsManager::AnalyticsInitialization() {
    analytics::initialize(_dependencyStatus, _analyticsInitialized);
}

} // namespace sky::ads
