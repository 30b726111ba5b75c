#pragma once
// The controllers the ad service calls back: whoever asked for a rewarded ad, when the ad paid
// out and when the request ended, and the splash when the interstitial chain has run through.
// Each registers itself here when it is created (next to its own static `instance`); the ad
// service finds it by checked handle, so a controller destroyed with its scene reads as absent.

#include "platform/core/object.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace sky::ads {

/// How a rewarded request ended: paid out, or one of the ways it ends unpaid.
enum class RewardedOutcome {
    paid,        ///< watched to the end; the reward was dispatched just before this
    timed_out,   ///< no ad came within the time-out (or the request was called off)
    load_failed, ///< the last network to try had no ad
    no_network,  ///< the last network to try could not be reached
    show_failed, ///< the ad could not be shown
    not_watched, ///< skipped or closed before the end
    replaced,    ///< another request (another requester or reward) took its place
    cancelled,   ///< the ad service went away
};

std::string_view outcome_name(RewardedOutcome o);

/// The end of one rewarded request, as its requester hears it.
struct RewardedEnd {
    uint64_t request = 0; ///< the id the ad service gave the request
    int rewardId = 0;     ///< the reward id the requester set
    RewardedOutcome outcome = RewardedOutcome::timed_out;
    bool paid() const { return outcome == RewardedOutcome::paid; }
};

/// Whoever asks for a rewarded ad: a scene component, held by the ad service by checked handle.
/// It hears the end of each of its requests exactly once, on the main thread, while it exists.
class RewardedRequester {
public:
    virtual ~RewardedRequester() = default;
    virtual void RewardedRequestEnded(const RewardedEnd& end) = 0;
};

/// Rewards that the menu controller grants (reward ids 1 and 2).
class MenuRewards : public RewardedRequester {
public:
    virtual ~MenuRewards() = default;
    virtual void UnlockCarOneTime() = 0;
    virtual void UnlockLevelAfterWatchingAd() = 0;
};

/// Rewards that the level controller grants (reward ids 3 and 4).
class LevelRewards : public RewardedRequester {
public:
    virtual ~LevelRewards() = default;
    virtual void LevelFailRevive() = 0;
    virtual void EarnedReward() = 0;
};

/// What the ad service needs of the splash: its once-only flag and its menu load.
class SplashHandOff {
public:
    virtual ~SplashHandOff() = default;
    /// Whether the menu load has been started (it is started once per run).
    virtual bool LoadCalled() const = 0;
    /// Starts the menu load now.
    virtual void LoadScene() = 0;
};

/// The live receiver of one kind, held by handle. Main thread only.
template <typename I> class Receiver {
public:
    /// Registers `c` (a component implementing I), or clears the slot with nullptr.
    template <typename C> void set(C* c) {
        static_assert(std::is_base_of_v<Object, C> && std::is_base_of_v<I, C>,
                      "a receiver is a scene component that implements the interface");
        handle_ = c ? static_cast<Object*>(c)->handle() : Handle{};
    }
    void clear() { handle_ = {}; }
    Handle handle() const { return handle_; }
    /// The receiver, or nullptr when none is registered or it was destroyed.
    I* get() const { return dynamic_cast<I*>(Object::resolve(handle_)); }

private:
    Handle handle_;
};

inline Receiver<MenuRewards>& menu_rewards() {
    static Receiver<MenuRewards> r;
    return r;
}
inline Receiver<LevelRewards>& level_rewards() {
    static Receiver<LevelRewards> r;
    return r;
}
inline Receiver<SplashHandOff>& splash() {
    static Receiver<SplashHandOff> r;
    return r;
}

} // namespace sky::ads
