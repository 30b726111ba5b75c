#pragma once
// The secondary ad network (simulated): rewarded placements loaded and shown with listeners.
// Every call and every listener callback is on the main thread: answers fall due at advance()
// (once a frame, before the updates) and the listeners are called from there, each guarded so
// that one that throws is logged and the frame goes on.
//
// A listener that is a scene object's component is held by its checked handle: one destroyed
// before its answer arrives simply gets none. Any other listener must outlive its answers.

#include "platform/adnet/answers.h"
#include "platform/adnet/creative.h"
#include "platform/adnet/profile.h"
#include "platform/core/object.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sky::adnet::secondary {

/// The network's published test game id.
inline constexpr const char* test_game_id = "skyway-simnet-test-game";

enum class InitError { internal, invalid_argument };
enum class LoadError { initialize_failed, internal, invalid_argument, no_fill, timeout };
enum class ShowError {
    not_initialized,
    not_ready,
    video_player,
    invalid_argument,
    no_connection,
    already_showing,
    internal
};
/// How a show ended. Only `completed` means the player watched it to the end.
enum class Completion { completed, skipped, closed_early };

std::string_view load_error_name(LoadError e);
std::string_view show_error_name(ShowError e);
std::string_view completion_name(Completion c);

class InitListener {
public:
    virtual ~InitListener() = default;
    virtual void on_initialized() = 0;
    virtual void on_initialize_failed(InitError error, const std::string& message) = 0;
};

class LoadListener {
public:
    virtual ~LoadListener() = default;
    virtual void on_loaded(const std::string& placement) = 0;
    virtual void on_load_failed(const std::string& placement, LoadError error,
                                const std::string& message) = 0;
};

class ShowListener {
public:
    virtual ~ShowListener() = default;
    virtual void on_show_failed(const std::string& placement, ShowError error,
                                const std::string& message) = 0;
    virtual void on_show_start(const std::string& placement) = 0;
    virtual void on_show_click(const std::string& placement) = 0;
    virtual void on_show_complete(const std::string& placement, Completion completion) = 0;
};

struct Stats {
    int inits = 0;
    int loads = 0, fills = 0, load_failures = 0;
    int shows = 0, show_failures = 0;
    int completed = 0, skipped = 0, closed_early = 0;
};

class Network {
public:
    struct Config {
        Profile profile = *profile_named("always");
        uint64_t seed = 2;
        Screen screen;
    };
    explicit Network(Config config);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    /// Starts the network for `game_id`; `listener` (may be null) hears how it went. Loads made
    /// before it is ready fail.
    void initialize(const std::string& game_id, bool test_mode, InitListener* listener);
    bool initialized() const { return initialized_; }
    bool test_mode() const { return test_mode_; }
    /// Loads an ad into `placement`.
    void load(const std::string& placement, LoadListener* listener);
    /// Shows the ad loaded into `placement`; a show uses it up.
    void show(const std::string& placement, ShowListener* listener);
    bool is_ready(const std::string& placement) const { return ready_.count(placement) != 0; }

    /// Settles what is due by `now` (real seconds) and calls the listeners.
    void advance(double now);

    void set_profile(Profile profile) { config_.profile = std::move(profile); }
    const Profile& profile() const { return config_.profile; }
    void set_online(std::function<bool()> online) { online_ = std::move(online); }
    /// As for the primary network: full-screen ads wait for close_fullscreen().
    void set_player_closes(bool on) { player_closes_ = on; }
    bool player_closes() const { return player_closes_; }
    bool close_fullscreen();
    void set_screen(Screen s) { config_.screen = s; }
    Screen screen() const { return config_.screen; }

    // Test control.
    std::vector<PendingRequest> pending() const { return queue_.pending(); }
    bool answer(uint64_t request, const Answer& a, double delay = 0) {
        return queue_.answer(request, a, delay);
    }
    bool idle() const { return queue_.idle(); }

    std::vector<Creative> on_screen() const;
    Stats stats() const { return stats_; }

private:
    /// A listener held by handle when it is an Object, else by pointer.
    template <typename L> struct Held {
        Handle handle;
        L* raw = nullptr;
        explicit Held(L* l);
        L* get() const;
    };
    struct Showing {
        uint64_t request;
        std::string placement;
        double started;
        double duration;
    };
    void settle_show(const Held<ShowListener>& l, const std::string& placement, uint64_t id,
                     const Answer& a);
    double close_after(const Showing& s) const;

    Config config_;
    Rng rng_;
    detail::AnswerQueue queue_;
    std::function<bool()> online_;
    bool player_closes_ = false;
    bool initialized_ = false;
    bool test_mode_ = false;
    std::set<std::string> ready_;
    std::optional<Showing> showing_;
    Stats stats_;
};

} // namespace sky::adnet::secondary
