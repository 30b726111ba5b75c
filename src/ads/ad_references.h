#pragma once
// The ad unit wrappers: one per preloaded unit in the ad service's lists. Each owns its unit's
// network object (recreated on every request), remembers whether the unit is loaded, and the
// first time the unit answers a load it asks the ad service for the next unit of its kind.
//
// The network raises the unit's events on its worker thread; the handlers there only hand an
// action to the network's main-thread executor, and every flag and chain call happens in that
// action on the main thread. A wrapper is held by shared_ptr; an action for a wrapper that is
// gone by then lapses.

#include "platform/adnet/primary.h"
#include "platform/core/reflect.h"

#include <memory>
#include <string>

namespace sky::ads {

namespace net = adnet::primary;

class BannerAdReference : public std::enable_shared_from_this<BannerAdReference> {
public:
    std::shared_ptr<net::BannerView> Banner; ///< the unit's current view, or none
    std::string bannerID;
    bool isBannerLoaded = false;
    bool loadToNextRect = false; ///< this unit has continued the banner chain; never reset

    ~BannerAdReference();
    /// A new bottom-banner view, loaded and hidden (the banner loop shows it).
    void RequestBanner();

    // Worker thread: hand the answer to the main thread.
    static void HandleOnBannerAdLoaded(const std::shared_ptr<net::Executor>& executor,
                                       std::weak_ptr<BannerAdReference> self);
    static void HandleOnBannerAdFailedToLoad(const std::shared_ptr<net::Executor>& executor,
                                             std::weak_ptr<BannerAdReference> self);

private:
    void answered(bool loaded);
};

class RectBannerAdReference : public std::enable_shared_from_this<RectBannerAdReference> {
public:
    std::shared_ptr<net::BannerView> RectBanner;
    std::string rectBannerID;
    bool isBannerLoaded = false;
    bool loadToNextRect = false;

    ~RectBannerAdReference();
    /// A new medium-rectangle view at the top right, loaded and hidden. Nothing on a device with
    /// 1024 MB or less.
    void RequestRectBanner();

    static void HandleOnRectBannerAdLoaded(const std::shared_ptr<net::Executor>& executor,
                                           std::weak_ptr<RectBannerAdReference> self);
    static void HandleOnRectBannerAdFailedToLoad(const std::shared_ptr<net::Executor>& executor,
                                                 std::weak_ptr<RectBannerAdReference> self);

private:
    void answered(bool loaded);
};

class InterstitialReference : public std::enable_shared_from_this<InterstitialReference> {
public:
    std::shared_ptr<net::Interstitial> InterstitialAd;
    std::string interstitialId;
    bool isInterstitialLoaded = false;

    ~InterstitialReference();
    /// A new interstitial, loaded. The loaded flag is left as it is.
    void RequestInterstitialAd();
    bool load_next_once() const { return _loadNextOnce; }

    static void HandleOnInterstitialAdLoaded(const std::shared_ptr<net::Executor>& executor,
                                             std::weak_ptr<InterstitialReference> self);
    static void HandleOnInterstitialAdFailedToLoad(const std::shared_ptr<net::Executor>& executor,
                                                   std::weak_ptr<InterstitialReference> self);
    static void HandleOnInterstitialAdClosed(const std::shared_ptr<net::Executor>& executor,
                                             std::weak_ptr<InterstitialReference> self);
    static void HandleOnInterstitialAdShowFailed(const std::shared_ptr<net::Executor>& executor);

private:
    void loaded();
    void failed_to_load();
    void closed();
    bool _loadNextOnce = false; ///< this unit has continued the interstitial chain; never reset
};

/// Reads a unit from scene data: {"bannerID": "..."} (the flags may be given, as false).
template <typename W> struct UnitCodec {
    static constexpr const char* kind = "a unit {\"<id field>\": \"...\"}";
    static Status check(const Json& v, const CheckContext&);
    static void assign(std::shared_ptr<W>& f, const Json& v, const BindContext&);
    static Json dump(const std::shared_ptr<W>& f);
};

} // namespace sky::ads

namespace sky {
template <>
struct FieldCodec<std::shared_ptr<ads::BannerAdReference>>
    : ads::UnitCodec<ads::BannerAdReference> {};
template <>
struct FieldCodec<std::shared_ptr<ads::RectBannerAdReference>>
    : ads::UnitCodec<ads::RectBannerAdReference> {};
template <>
struct FieldCodec<std::shared_ptr<ads::InterstitialReference>>
    : ads::UnitCodec<ads::InterstitialReference> {};
} // namespace sky
