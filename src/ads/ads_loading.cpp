// The ad service's start-up, its three loading chains and the bottom-banner loop.

#include "ads/ads_manager.h"
#include "ads/receivers.h"
#include "platform/adnet/networks.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>

namespace sky::ads {

void AdsManager::start() {
    engine().dont_destroy_on_load(game_object()); // the service lives for the whole run
    log::info("AdsManager: device memory {} MB", _memorySize);
    trim_interstitials();
    if (_memorySize <= 1024) return; // small devices preload nothing and start no network
    initialize_primary();
    adnet::secondary_network().initialize(secondaryGameId, isShowTestAds, this);
    if (!_analyticsInitialized) {
        try {
            AnalyticsInitialization();
        } catch (const std::exception& e) {
            log::warn("AdsManager: analytics start-up failed: {}", e.what());
        }
    }
}

void AdsManager::trim_interstitials() {
    // The interstitial pool shrinks with memory: none at 1024 MB or less, the first unit up to
    // 2048, the first two up to 3072, all of them above.
    size_t keep = interstitialReferences.size();
    if (_memorySize <= 1024)
        keep = 0;
    else if (_memorySize <= 2048)
        keep = 1;
    else if (_memorySize <= 3072)
        keep = 2;
    if (interstitialReferences.size() > keep) interstitialReferences.resize(keep);
}

void AdsManager::initialize_primary() {
    net::Network& network = adnet::primary_network();
    network.initialize(
        [executor = network.executor(), self = Ref<AdsManager>(this)](const net::InitStatus& s) {
            HandleInitCompleteAction(executor, self, s);
        });
}

void AdsManager::HandleInitCompleteAction(const std::shared_ptr<net::Executor>& executor,
                                          Ref<AdsManager> self, const net::InitStatus&) {
    // Worker thread: only the handle is passed on.
    executor->post([self] {
        if (AdsManager* m = self.get()) m->start_sequence("InitializeAds");
    });
}

Sequence AdsManager::InitializeAds() {
    // Real time: a pause does not hold back the loading.
    _primaryInitialized = true;
    RequestBannerAd();
    co_await wait_realtime(0.05);
    RequestRectBannerAd();
    co_await wait_realtime(0.1);
    RequestInterstitialAd();
}

void AdsManager::count_chain_request(Chain chain, int unit) {
    auto& counts = chain_requests_[static_cast<size_t>(chain)];
    if (counts.size() <= static_cast<size_t>(unit)) counts.resize(static_cast<size_t>(unit) + 1, 0);
    ++counts[static_cast<size_t>(unit)];
}

namespace {
bool in_range(int cursor, size_t count) {
    return cursor >= 0 && static_cast<size_t>(cursor) < count;
}
} // namespace

// Each chain requests its units one at a time, in list order: a unit's first answer calls the
// chain again. The cursors only grow, so a second run of InitializeAds requests no unit twice.

void AdsManager::RequestBannerAd() {
    LoadBannerAd();
}

void AdsManager::LoadBannerAd() {
    if (_memorySize <= 1024) return;
    if (!in_range(_loadIndexBannerAD, bannerReferences.size())) return;
    const int unit = _loadIndexBannerAD++;
    count_chain_request(Chain::banner, unit);
    if (auto& u = bannerReferences[static_cast<size_t>(unit)]) u->RequestBanner();
}

void AdsManager::RequestRectBannerAd() {
    if (_memorySize <= 1000) return;
    LoadRectAdNext();
}

void AdsManager::LoadRectAdNext() {
    if (!in_range(_loadIndexRectAD, rectBannerReference.size())) return;
    const int unit = _loadIndexRectAD++;
    count_chain_request(Chain::rectangle, unit);
    if (auto& u = rectBannerReference[static_cast<size_t>(unit)]) u->RequestRectBanner();
}

void AdsManager::RequestInterstitialAd() {
    LoadNextAd();
}

void AdsManager::LoadNextAd() {
    if (in_range(_loadIndex, interstitialReferences.size())) {
        const int unit = _loadIndex++;
        count_chain_request(Chain::interstitial, unit);
        if (auto& u = interstitialReferences[static_cast<size_t>(unit)]) u->RequestInterstitialAd();
        return;
    }
    // Every interstitial unit has answered once: the splash need not wait for its own time-out.
    SplashHandOff* s = splash().get();
    if (!s) {
        log::debug("AdsManager: the interstitial chain is through, and there is no splash to hand "
                   "over to");
        return;
    }
    if (!s->LoadCalled()) s->LoadScene();
}

Sequence AdsManager::StartBannerLoop() {
    // Game time: a pause freezes the rotation, and a banner that is up stays up until time runs.
    for (;;) {
        if (!bannerReferences.empty()) {
            const int n = static_cast<int>(bannerReferences.size());
            _bannerLoadedIndex = ((_bannerLoadedIndex % n) + n) % n;
            const auto& unit = bannerReferences[static_cast<size_t>(_bannerLoadedIndex)];
            if (unit && unit->Banner && unit->isBannerLoaded) {
                std::shared_ptr<net::BannerView> view = unit->Banner;
                view->show();
                co_await wait(30.0);
                view->hide();
            }
        }
        _bannerLoadedIndex += 1;
        co_await wait(0.3);
    }
}

} // namespace sky::ads
