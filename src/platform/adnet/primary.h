#pragma once
// The primary ad network (simulated): banner views, interstitials and rewarded ads, an
// initialisation with a completion, and a main-thread executor.
//
// Threads. Everything here is called on the main thread, except Executor::post. Answers fall due
// at advance() (once a frame, before the updates); their events are then raised on the network's
// worker thread, as a real network does. Handlers must not touch game state there: they hand an
// action to executor(), which runs it on the main thread during the next frame update.
//
// Lifetimes. The game holds its ad objects by shared_ptr. An object dropped while a load or show
// of it is under way stays alive until that answer has been raised; destroy() cancels its pending
// answers and takes it off the screen at once.

#include "platform/adnet/answers.h"
#include "platform/adnet/creative.h"
#include "platform/adnet/profile.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sky::adnet::primary {

/// The network's published test units: they may go into any build.
inline constexpr const char* test_app_id = "skyway-simnet-test-app";
inline constexpr const char* test_banner_id = "skyway-simnet-test/banner";
inline constexpr const char* test_interstitial_id = "skyway-simnet-test/interstitial";
inline constexpr const char* test_rewarded_id = "skyway-simnet-test/rewarded";

struct LoadError {
    int code = 0;
    std::string message;
};
struct Reward {
    std::string type = "coins";
    double amount = 1;
};
struct InitStatus {
    bool ready = true;
};
/// A load request: the network needs nothing in it.
struct Request {};

enum class Position { top, bottom, top_left, top_right, bottom_left, bottom_right, center };

struct AdSize {
    int width = 0;
    int height = 0;
    bool adaptive = false;
    /// The standard 300 x 250 medium rectangle.
    static AdSize medium_rectangle() { return {300, 250, false}; }
};

/// The handlers of one event of an ad object. Subscribe on the main thread; they are called on
/// the network's worker thread.
template <typename... Args> class Event {
public:
    void operator+=(std::function<void(Args...)> handler) {
        handlers_.push_back(std::move(handler));
    }
    size_t size() const { return handlers_.size(); }
    /// Copies of the handlers, taken on the main thread to be called on the worker.
    std::vector<std::function<void(Args...)>> snapshot() const { return handlers_; }

private:
    std::vector<std::function<void(Args...)>> handlers_;
};

/// Runs actions handed over from any thread on the main thread, during the next frame update.
class Executor {
public:
    using Action = std::function<void()>;
    /// Any thread.
    void post(Action action);
    /// Main thread: runs the actions posted before this call, in order; what they post waits for
    /// the next call. An action that throws is logged and the rest still run.
    size_t run_pending();
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<Action> queue_;
};

class Network;
struct Core;

/// State every ad object shares.
class AdObject {
public:
    virtual ~AdObject();
    const std::string& unit_id() const { return unit_; }
    uint64_t id() const { return id_; }
    bool destroyed() const { return destroyed_; }
    /// Whether a load filled and the ad was not used up by a show since.
    bool is_loaded() const { return loaded_; }

protected:
    AdObject(std::shared_ptr<Core> core, std::string unit);
    std::shared_ptr<Core> core_;
    std::string unit_;
    uint64_t id_;
    bool destroyed_ = false;
    bool loaded_ = false;
    bool used_ = false; ///< shown to its end: a full-screen ad is shown once
    friend struct Core;
};

class BannerView : public AdObject, public std::enable_shared_from_this<BannerView> {
public:
    Event<> loaded;
    Event<const LoadError&> failed_to_load;

    void load(const Request& request = {});
    void show();
    void hide();
    void destroy();
    bool visible() const { return visible_; }
    AdSize size() const { return size_; }
    Position position() const { return position_; }

    BannerView(std::shared_ptr<Core> core, std::string unit, AdSize size, Position position);

private:
    friend struct Core;
    AdSize size_;
    Position position_;
    bool visible_ = true;
};

class Interstitial : public AdObject, public std::enable_shared_from_this<Interstitial> {
public:
    Event<> loaded;
    Event<const LoadError&> failed_to_load;
    Event<> closed;
    Event<const LoadError&> failed_to_show;

    void load(const Request& request = {});
    void show();
    void destroy();

    Interstitial(std::shared_ptr<Core> core, std::string unit);

private:
    friend struct Core;
};

class RewardedAd : public AdObject, public std::enable_shared_from_this<RewardedAd> {
public:
    Event<> loaded;
    Event<const LoadError&> failed_to_load;
    Event<const Reward&> earned_reward;
    Event<> closed;
    Event<const LoadError&> failed_to_show;

    void load(const Request& request = {});
    void show();
    void destroy();

    RewardedAd(std::shared_ptr<Core> core, std::string unit);

private:
    friend struct Core;
};

/// What the network has done so far (for tests, the driver and the soak run).
struct Stats {
    int inits = 0;
    int loads = 0, fills = 0, load_failures = 0;
    int shows = 0, show_failures = 0, closes = 0;
    int rewards = 0; ///< earned-reward events raised: rewarded ads watched to the end
    std::map<std::string, int> banners_created, interstitials_created, rewarded_created;
};

class Network {
public:
    struct Config {
        std::string app_id = test_app_id;
        Profile profile = *profile_named("always");
        uint64_t seed = 1;
        Screen screen;
    };
    explicit Network(Config config);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    /// Starts the network; `on_complete` is called on the worker thread when it is ready. Each
    /// call gets its own completion, also after the network is ready.
    void initialize(std::function<void(const InitStatus&)> on_complete);
    bool initialized() const;
    const std::shared_ptr<Executor>& executor() const { return executor_; }

    std::shared_ptr<BannerView> create_banner(std::string unit, AdSize size, Position position);
    std::shared_ptr<Interstitial> create_interstitial(std::string unit);
    std::shared_ptr<RewardedAd> create_rewarded(std::string unit);
    /// The anchored adaptive banner size for the screen's orientation at its full width.
    AdSize adaptive_full_width() const;

    /// Settles what is due by `now` (real seconds) and raises its events on the worker thread;
    /// returns when they have all been raised.
    void advance(double now);

    void set_profile(Profile profile);
    const Profile& profile() const;
    /// Whether loads reach the network; offline they fail with a network error.
    void set_online(std::function<bool()> online);
    /// When set, full-screen ads stay up until close_fullscreen() (the player's click) instead of
    /// closing when the profile says.
    void set_player_closes(bool on);
    bool player_closes() const;
    /// The player clicks the close button of the full-screen ad: watched to the end if its
    /// countdown has run out, else closed early. False when nothing can be closed now.
    bool close_fullscreen();
    void set_screen(Screen s);
    /// The screen the network places its creatives on.
    Screen screen() const;

    // Test control.
    std::vector<PendingRequest> pending() const;
    /// Answers a waiting request; it arrives at the next advance (or `delay` seconds later).
    bool answer(uint64_t request, const Answer& a, double delay = 0);
    bool idle() const;

    std::vector<Creative> on_screen() const;
    Stats stats() const;

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<Executor> executor_;
};

} // namespace sky::adnet::primary
