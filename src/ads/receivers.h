#pragma once
// The controllers the ad service calls back: the menu and the level controller when a rewarded
// ad they asked for was watched, and the splash when the interstitial chain has run through.
// Each registers itself here when it is created (next to its own static `instance`); the ad
// service finds it by checked handle, so a controller destroyed with its scene reads as absent.

#include "platform/core/object.h"

#include <type_traits>

namespace sky::ads {

/// Rewards that the menu controller grants (reward ids 1 and 2).
class MenuRewards {
public:
    virtual ~MenuRewards() = default;
    virtual void UnlockCarOneTime() = 0;
    virtual void UnlockLevelAfterWatchingAd() = 0;
};

/// Rewards that the level controller grants (reward ids 3 and 4).
class LevelRewards {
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
