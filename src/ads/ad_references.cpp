/*
 * Requests banner, rectangle and interstitial ads from the primary network and passes their
 * results on to AdsManager. A request replaces the unit's old ad, subscribes handlers and starts
 * the load; the handlers only post an action to the network's executor, and that action updates
 * the unit's flags and calls AdsManager::Instance, which must be set by then. The first answer,
 * good or bad, makes a unit ask the manager for the next load, so one failure does not stop the
 * chain. The codec at the end builds the units from scene JSON and writes their state back out.
 */
#include "ads/ad_references.h"

#include "ads/ads_manager.h"
#include "platform/adnet/networks.h"
#include "platform/device/device.h"

namespace sky::ads {

namespace {
// A unit list comes from scene data only once, but keep an answer for a wrapper that is gone
// from touching anything: every action checks its wrapper first.
template <typename W, typename Fn> net::Executor::Action for_unit(std::weak_ptr<W> self, Fn fn) {
    // The lock holds the unit alive while fn runs. If the unit is already gone, the action does
    // nothing.
    return [self = std::move(self), fn] {
        if (auto s = self.lock()) fn(*s);
    };
}
} // namespace

// ---- bottom banner ----

BannerAdReference::~BannerAdReference() {
    if (Banner) Banner->destroy();
}

// The unit must be owned by a shared_ptr: otherwise weak_from_this() yields an empty pointer and
// every answer is silently dropped.
void BannerAdReference::RequestBanner() {
    net::Network& network = adnet::primary_network();
    if (Banner) Banner->destroy();
    Banner = network.create_banner(bannerID, network.adaptive_full_width(), net::Position::bottom);
    auto executor = network.executor();
    std::weak_ptr<BannerAdReference> self = weak_from_this();
    // Handlers are attached before load(), so even an immediate answer is caught. They hold the
    // unit weakly, because the unit owns the banner and a strong pointer back would keep both
    // alive.
    Banner->loaded += [executor, self] { HandleOnBannerAdLoaded(executor, self); };
    Banner->failed_to_load +=
        [executor, self](const net::LoadError&) { HandleOnBannerAdFailedToLoad(executor, self); };
    Banner->load(net::Request{});
    // Loading and showing are separate steps: the banner is told to stay hidden, and nothing here
    // shows it.
    Banner->hide();
}

void BannerAdReference::HandleOnBannerAdLoaded(const std::shared_ptr<net::Executor>& executor,
                                               std::weak_ptr<BannerAdReference> self) {
    executor->post(for_unit(std::move(self), [](BannerAdReference& u) { u.answered(true); }));
}

void BannerAdReference::HandleOnBannerAdFailedToLoad(const std::shared_ptr<net::Executor>& executor,
                                                     std::weak_ptr<BannerAdReference> self) {
    executor->post(for_unit(std::move(self), [](BannerAdReference& u) { u.answered(false); }));
}

// Takes both outcomes. If the first answer is a failure, isBannerLoaded is false and
// LoadBannerAd() runs; a later success only sets isBannerLoaded to true. Scene data can start
// loadToNextRect as true, and then no answer makes the call.
void BannerAdReference::answered(bool loaded) {
    isBannerLoaded = loaded;
    if (!loadToNextRect) {
        // Set before the call, so an answer arriving during LoadBannerAd() cannot start it a
        // second time.
        loadToNextRect = true;
        AdsManager::Instance->LoadBannerAd();
    }
}

// ---- rectangle banner ----

RectBannerAdReference::~RectBannerAdReference() {
    if (RectBanner) RectBanner->destroy();
}

void RectBannerAdReference::RequestRectBanner() {
    // A device reporting exactly 1024 MB gets no rectangle, one with 1025 does. Returning here
    // raises no event, so this call leads to no answered(), and an existing RectBanner is left as
    // it was.
    if (device::current().system_memory_mb() <= 1024) return;
    net::Network& network = adnet::primary_network();
    if (RectBanner) RectBanner->destroy();
    RectBanner = network.create_banner(rectBannerID, net::AdSize::medium_rectangle(),
                                       net::Position::top_right);
    auto executor = network.executor();
    std::weak_ptr<RectBannerAdReference> self = weak_from_this();
    RectBanner->loaded += [executor, self] { HandleOnRectBannerAdLoaded(executor, self); };
    RectBanner->failed_to_load += [executor, self](const net::LoadError&) {
        HandleOnRectBannerAdFailedToLoad(executor, self);
    };
    RectBanner->load(net::Request{});
    RectBanner->hide();
}

void RectBannerAdReference::HandleOnRectBannerAdLoaded(
    const std::shared_ptr<net::Executor>& executor, std::weak_ptr<RectBannerAdReference> self) {
    executor->post(for_unit(std::move(self), [](RectBannerAdReference& u) { u.answered(true); }));
}

void RectBannerAdReference::HandleOnRectBannerAdFailedToLoad(
    const std::shared_ptr<net::Executor>& executor, std::weak_ptr<RectBannerAdReference> self) {
    executor->post(for_unit(std::move(self), [](RectBannerAdReference& u) { u.answered(false); }));
}

// Works as the bottom banner's answered() does, but continues the chain with LoadRectAdNext().
void RectBannerAdReference::answered(bool loaded) {
    isBannerLoaded = loaded;
    if (!loadToNextRect) {
        loadToNextRect = true;
        AdsManager::Instance->LoadRectAdNext();
    }
}

// ---- interstitial ----

InterstitialReference::~InterstitialReference() {
    if (InterstitialAd) InterstitialAd->destroy();
}

void InterstitialReference::RequestInterstitialAd() {
    net::Network& network = adnet::primary_network();
    if (InterstitialAd) InterstitialAd->destroy();
    InterstitialAd = network.create_interstitial(interstitialId);
    auto executor = network.executor();
    std::weak_ptr<InterstitialReference> self = weak_from_this();
    InterstitialAd->loaded += [executor, self] { HandleOnInterstitialAdLoaded(executor, self); };
    InterstitialAd->failed_to_load += [executor, self](const net::LoadError&) {
        HandleOnInterstitialAdFailedToLoad(executor, self);
    };
    InterstitialAd->closed += [executor, self] { HandleOnInterstitialAdClosed(executor, self); };
    InterstitialAd->failed_to_show +=
        [executor](const net::LoadError&) { HandleOnInterstitialAdShowFailed(executor); };
    InterstitialAd->load(net::Request{});
}

void InterstitialReference::HandleOnInterstitialAdLoaded(
    const std::shared_ptr<net::Executor>& executor, std::weak_ptr<InterstitialReference> self) {
    executor->post(for_unit(std::move(self), [](InterstitialReference& u) { u.loaded(); }));
}

void InterstitialReference::HandleOnInterstitialAdFailedToLoad(
    const std::shared_ptr<net::Executor>& executor, std::weak_ptr<InterstitialReference> self) {
    executor->post(for_unit(std::move(self), [](InterstitialReference& u) { u.failed_to_load(); }));
}

void InterstitialReference::HandleOnInterstitialAdClosed(
    const std::shared_ptr<net::Executor>& executor, std::weak_ptr<InterstitialReference> self) {
    executor->post(for_unit(std::move(self), [](InterstitialReference& u) { u.closed(); }));
}

// Takes no unit, so the cover comes off even when the unit that asked for the ad has gone.
void InterstitialReference::HandleOnInterstitialAdShowFailed(
    const std::shared_ptr<net::Executor>& executor) {
    // One action serves every unit: it touches no unit, only the cover.
    static const net::Executor::Action remove_cover = [] { AdsManager::Instance->RemoveCover(); };
    executor->post(remove_cover);
}

// Shares _loadNextOnce with failed_to_load(): after a failure and then a success, LoadNextAd() has
// run once, not twice.
void InterstitialReference::loaded() {
    isInterstitialLoaded = true;
    if (!_loadNextOnce) {
        AdsManager::Instance->LoadNextAd();
        _loadNextOnce = true;
    }
}

void InterstitialReference::failed_to_load() {
    AdsManager::Instance->RemoveCover();
    isInterstitialLoaded = false;
    if (!_loadNextOnce) {
        AdsManager::Instance->LoadNextAd();
        _loadNextOnce = true;
    }
}

// Requests a replacement straight away, which also destroys the ad just closed. Once _loadNextOnce
// is set, the replacement's answer updates isInterstitialLoaded without advancing the chain.
void InterstitialReference::closed() {
    AdsManager::Instance->RemoveCover();
    isInterstitialLoaded = false;
    RequestInterstitialAd();
}

// ---- scene data ----

namespace {
// Left undefined on purpose: using the codec with a unit type that has no specialization fails to
// compile.
template <typename W> struct UnitFields;
template <> struct UnitFields<BannerAdReference> {
    static constexpr const char* id = "bannerID";
    static std::string& id_of(BannerAdReference& u) { return u.bannerID; }
    // Maps a JSON key to the unit's own bool. A null result also serves check() as the sign of an
    // unknown key.
    static bool* flag(BannerAdReference& u, std::string_view k) {
        if (k == "isBannerLoaded") return &u.isBannerLoaded;
        if (k == "loadToNextRect") return &u.loadToNextRect;
        return nullptr;
    }
    // The "Banner" entry reports only whether an ad object exists. It is output only: check()
    // refuses it as an input key.
    static Json dump(const BannerAdReference& u) {
        return {{"bannerID", u.bannerID},
                {"isBannerLoaded", u.isBannerLoaded},
                {"loadToNextRect", u.loadToNextRect},
                {"Banner", u.Banner != nullptr}};
    }
};
template <> struct UnitFields<RectBannerAdReference> {
    static constexpr const char* id = "rectBannerID";
    static std::string& id_of(RectBannerAdReference& u) { return u.rectBannerID; }
    static bool* flag(RectBannerAdReference& u, std::string_view k) {
        if (k == "isBannerLoaded") return &u.isBannerLoaded;
        if (k == "loadToNextRect") return &u.loadToNextRect;
        return nullptr;
    }
    static Json dump(const RectBannerAdReference& u) {
        return {{"rectBannerID", u.rectBannerID},
                {"isBannerLoaded", u.isBannerLoaded},
                {"loadToNextRect", u.loadToNextRect},
                {"RectBanner", u.RectBanner != nullptr}};
    }
};
template <> struct UnitFields<InterstitialReference> {
    static constexpr const char* id = "interstitialId";
    static std::string& id_of(InterstitialReference& u) { return u.interstitialId; }
    // _loadNextOnce is not listed, so scene data cannot set it.
    static bool* flag(InterstitialReference& u, std::string_view k) {
        if (k == "isInterstitialLoaded") return &u.isInterstitialLoaded;
        return nullptr;
    }
    static Json dump(const InterstitialReference& u) {
        return {{"interstitialId", u.interstitialId},
                {"isInterstitialLoaded", u.isInterstitialLoaded},
                {"InterstitialAd", u.InterstitialAd != nullptr}};
    }
};
} // namespace

// Accepts an object with any subset of the known keys, even {}. For a banner, {"bannerID": 5} is
// refused because the id must be a text, and null is refused because it is not an object.
template <typename W> Status UnitCodec<W>::check(const Json& v, const CheckContext&) {
    using F = UnitFields<W>;
    if (!v.is_object())
        return Error{std::string("expected a unit {\"") + F::id + "\": \"...\"}, got " +
                     detail::json_kind(v)};
    // Exists only so that flag() has an object to point into; its values are never read.
    W probe;
    for (auto& [key, value] : v.items()) {
        if (key == F::id) {
            if (!value.is_string()) return Error{std::string("\"") + F::id + "\": expected a text"};
        } else if (F::flag(probe, key)) {
            if (!value.is_boolean()) return Error{"\"" + key + "\": expected true or false"};
        } else {
            return Error{"unknown field \"" + key + "\" of a unit"};
        }
    }
    return {};
}

// Expects JSON that check() has accepted, since value types are not tested again and unknown keys
// are skipped. Keys that are absent keep the unit's defaults.
template <typename W>
void UnitCodec<W>::assign(std::shared_ptr<W>& f, const Json& v, const BindContext&) {
    using F = UnitFields<W>;
    // Always a fresh unit, never an update of the old one. make_shared also provides the ownership
    // that weak_from_this() needs in the request methods.
    f = std::make_shared<W>();
    for (auto& [key, value] : v.items()) {
        if (key == F::id)
            F::id_of(*f) = value.template get<std::string>();
        else if (bool* b = F::flag(*f, key))
            *b = value.template get<bool>();
    }
}

// An empty pointer is written as JSON null.
template <typename W> Json UnitCodec<W>::dump(const std::shared_ptr<W>& f) {
    return f ? UnitFields<W>::dump(*f) : Json(nullptr);
}

// The codec's bodies are in this source file, so other files can link only to the types
// instantiated here. A new unit type needs a UnitFields specialization and a line here.
template struct UnitCodec<BannerAdReference>;
template struct UnitCodec<RectBannerAdReference>;
template struct UnitCodec<InterstitialReference>;

} // namespace sky::ads
