/*
 * Simulates a second ad network in which placements are loaded, become ready and are then shown to
 * a listener. Each call to initialize, load or show decides an answer at once, or leaves it open,
 * and puts it in queue_ with a callback; advance() moves the queue's clock, and the callbacks
 * update the state and tell the listener. A load is accepted only after initialisation has been
 * answered, and a show only for a placement in ready_ while no other show is up. showing_
 * describes the show in progress and is shared by show, settle_show, close_fullscreen and
 * on_screen.
 */
#include "platform/adnet/secondary.h"

#include "platform/adnet/codes.h"
#include "platform/core/guard.h"
#include "platform/core/log.h"

#include <algorithm>

namespace sky::adnet::secondary {

std::string_view load_error_name(LoadError e) {
    switch (e) {
    case LoadError::initialize_failed:
        return "initialize_failed";
    case LoadError::internal:
        return "internal";
    case LoadError::invalid_argument:
        return "invalid_argument";
    case LoadError::no_fill:
        return "no_fill";
    case LoadError::timeout:
        return "timeout";
    }
    return "?";
}

std::string_view show_error_name(ShowError e) {
    switch (e) {
    case ShowError::not_initialized:
        return "not_initialized";
    case ShowError::not_ready:
        return "not_ready";
    case ShowError::video_player:
        return "video_player";
    case ShowError::invalid_argument:
        return "invalid_argument";
    case ShowError::no_connection:
        return "no_connection";
    case ShowError::already_showing:
        return "already_showing";
    case ShowError::internal:
        return "internal";
    }
    return "?";
}

std::string_view completion_name(Completion c) {
    switch (c) {
    case Completion::completed:
        return "completed";
    case Completion::skipped:
        return "skipped";
    case Completion::closed_early:
        return "closed_early";
    }
    return "?";
}

namespace {
// LoadError has no value for a lost connection, so a network error is reported as a timeout.
// Unlisted codes become internal.
LoadError load_error_of(int code) {
    switch (code) {
    case codes::no_fill:
        return LoadError::no_fill;
    case codes::network_error:
        return LoadError::timeout;
    case codes::invalid_request:
        return LoadError::invalid_argument;
    default:
        return LoadError::internal;
    }
}
// A reused ad counts as not ready, since the placement has to be loaded again. Unlisted codes
// become video_player, which is also what the flaky profile's internal_error turns into.
ShowError show_error_of(int code) {
    switch (code) {
    case codes::not_ready:
        return ShowError::not_ready;
    case codes::already_showing:
        return ShowError::already_showing;
    case codes::network_error:
        return ShowError::no_connection;
    case codes::invalid_request:
        return ShowError::invalid_argument;
    case codes::ad_reused:
        return ShowError::not_ready;
    default:
        return ShowError::video_player;
    }
}
// Codes of the network's own refusals, which no profile decides.
constexpr int not_initialized = 100;
} // namespace

// A listener that is also an Object is kept by handle and looked up again when the answer arrives,
// because it may be gone by then. Any other listener is kept as a plain pointer and must outlive
// its pending requests. A null listener ends up as a null raw pointer.
template <typename L> Network::Held<L>::Held(L* l) {
    if (auto* o = dynamic_cast<Object*>(l))
        handle = o->handle();
    else
        raw = l;
}

// May return null, so callers test the result before they call the listener, but still update the
// network's own state.
template <typename L> L* Network::Held<L>::get() const {
    if (handle) return dynamic_cast<L*>(Object::resolve(handle));
    return raw;
}

// The seed is read from config_, so config_ must be declared before rng_ in the class.
Network::Network(Config config) : config_(std::move(config)), rng_(config_.seed) {
}

Network::~Network() = default;

void Network::initialize(const std::string& game_id, bool test_mode, InitListener* listener) {
    ++stats_.inits;
    test_mode_ = test_mode;
    // Left empty under a manual profile, so the request waits for an answer from outside. An empty
    // game id is refused under any profile.
    std::optional<Decision> d;
    if (game_id.empty())
        d = Decision{Answer::failed(codes::invalid_request), 0};
    else if (!config_.profile.manual)
        d = decide_init(config_.profile, rng_);
    queue_.add(Op::initialize, game_id, d,
               [this, held = Held<InitListener>(listener)](uint64_t, const Answer& a) {
                   InitListener* l = held.get();
                   if (a.kind == Answer::Kind::fill) {
                       // Set even when the listener is gone, and before it is called, so
                       // on_initialized can already start a load.
                       initialized_ = true;
                       if (l)
                           guarded(nullptr, "secondary ad network: initialised",
                                   [&] { l->on_initialized(); });
                   } else {
                       const InitError e = a.code == codes::invalid_request
                                               ? InitError::invalid_argument
                                               : InitError::internal;
                       if (l)
                           guarded(nullptr, "secondary ad network: initialisation failed",
                                   [&] { l->on_initialize_failed(e, codes::describe(a.code)); });
                   }
               });
}

void Network::load(const std::string& placement, LoadListener* listener) {
    ++stats_.loads;
    std::optional<Decision> d;
    // The order of the checks decides which error is reported: an empty placement before
    // initialisation fails as not initialised. These refusals come before the manual test, so they
    // are answered under a manual profile too.
    if (!initialized_)
        d = Decision{Answer::failed(not_initialized), 0};
    else if (placement.empty())
        d = Decision{Answer::failed(codes::invalid_request), 0};
    else if (online_ && !online_())
        d = Decision{Answer::failed(codes::network_error), rng_.between(0.05, 0.2)};
    else if (!config_.profile.manual)
        d = decide_load(config_.profile, rng_);
    queue_.add(Op::load_placement, placement, d,
               [this, placement, held = Held<LoadListener>(listener)](uint64_t, const Answer& a) {
                   LoadListener* l = held.get();
                   if (a.kind == Answer::Kind::fill) {
                       ++stats_.fills;
                       // The placement becomes ready before the listener hears of it, so on_loaded
                       // can call show directly.
                       ready_.insert(placement);
                       if (l)
                           guarded(nullptr, "secondary ad network: loaded",
                                   [&] { l->on_loaded(placement); });
                       return;
                   }
                   ++stats_.load_failures;
                   // not_initialized is this file's own code, so it is handled before
                   // load_error_of, which knows only the shared ones.
                   const LoadError e = a.code == not_initialized ? LoadError::initialize_failed
                                                                 : load_error_of(a.code);
                   const std::string message = a.code == not_initialized
                                                   ? "the network is not initialised"
                                                   : codes::describe(a.code);
                   if (l)
                       guarded(nullptr, "secondary ad network: load failed",
                               [&] { l->on_load_failed(placement, e, message); });
               });
}

void Network::show(const std::string& placement, ShowListener* listener) {
    ++stats_.shows;
    Held<ShowListener> held(listener);
    auto settle = [this, placement, held](uint64_t id, const Answer& a) {
        settle_show(held, placement, id, a);
    };
    // -1 means no refusal; 0 cannot be used for that, because it serves as a failure code in the
    // default profile.
    int refusal = -1;
    if (!initialized_)
        refusal = not_initialized;
    else if (!is_ready(placement))
        refusal = codes::not_ready;
    else if (showing_)
        refusal = codes::already_showing;
    if (refusal >= 0) {
        queue_.add(Op::show_placement, placement, Decision{Answer::show_failed(refusal), 0},
                   settle);
        return;
    }
    std::optional<Decision> d;
    // When the player closes ads, no decision is made: the show cannot fail by chance and stays up
    // until close_fullscreen answers it.
    if (!config_.profile.manual && !player_closes_) d = decide_show(config_.profile, rng_, true);
    // A failure drawn from the profile leaves the placement in ready_ and showing_ unset, so the
    // same ad can be shown again without a new load.
    if (d && d->answer.kind == Answer::Kind::show_error) {
        queue_.add(Op::show_placement, placement, d, settle);
        return;
    }
    // One load pays for one show. It is used up here and not at the end, so a second show of the
    // placement needs another load.
    ready_.erase(placement);
    // The start is the network's own news, not an answer: it comes at the next advance.
    queue_.add(Op::show_placement, placement, Decision{Answer::filled(), 0},
               [placement, held](uint64_t, const Answer&) {
                   if (ShowListener* l = held.get())
                       guarded(nullptr, "secondary ad network: show start",
                               [&] { l->on_show_start(placement); });
               });
    // With no decision the countdown still needs a length, so the full rewarded time is used.
    const double duration = d ? d->delay : config_.profile.rewarded_seconds;
    const uint64_t id = queue_.add(Op::show_placement, placement, d, settle);
    // The request id ties this record to its answer in settle_show.
    showing_ = Showing{id, placement, queue_.now(), duration};
}

void Network::settle_show(const Held<ShowListener>& held, const std::string& placement, uint64_t id,
                          const Answer& a) {
    // A refused show also settles here while another ad is up; comparing ids keeps it from
    // clearing that ad. The reset comes before the listener is called, so the listener can start
    // the next show.
    if (showing_ && showing_->request == id) showing_.reset();
    ShowListener* l = held.get();
    // A plain fail is accepted as well as show_error, so either kind of answer ends the show as a
    // failure.
    if (a.kind == Answer::Kind::show_error || a.kind == Answer::Kind::fail) {
        ++stats_.show_failures;
        const ShowError e =
            a.code == not_initialized ? ShowError::not_initialized : show_error_of(a.code);
        const std::string message =
            a.code == not_initialized ? "the network is not initialised" : codes::describe(a.code);
        if (l)
            guarded(nullptr, "secondary ad network: show failed",
                    [&] { l->on_show_failed(placement, e, message); });
        return;
    }
    Completion c = Completion::completed;
    switch (a.choice) {
    case Choice::watch:
        c = Completion::completed;
        ++stats_.completed;
        break;
    case Choice::skip:
        c = Completion::skipped;
        ++stats_.skipped;
        break;
    case Choice::close_early:
        c = Completion::closed_early;
        ++stats_.closed_early;
        break;
    }
    if (l)
        guarded(nullptr, "secondary ad network: show complete",
                [&] { l->on_show_complete(placement, c); });
}

void Network::advance(double now) {
    queue_.advance(now);
}

// The close button appears after skip_seconds, or at the end of a shorter ad: with 5 and 10
// seconds it comes at 5, with 5 and 2 at 2.
double Network::close_after(const Showing& s) const {
    return std::min(config_.profile.skip_seconds, s.duration);
}

bool Network::close_fullscreen() {
    if (!showing_) return false;
    const double elapsed = queue_.now() - showing_->started;
    // The small tolerance keeps a click on the exact frame from being lost to rounding in the
    // clock. For a 10-second ad that can be skipped after 5, a click at 4 is ignored, one at 7 is
    // a skip and one at 10 counts as watched.
    if (elapsed + 1e-9 < close_after(*showing_)) return false;
    const Choice choice = elapsed + 1e-9 >= showing_->duration ? Choice::watch : Choice::skip;
    // Only the answer is replaced here; showing_ is cleared and the listener told when settle_show
    // receives it.
    return queue_.override_answer(showing_->request, Answer::finished(choice));
}

std::vector<Creative> Network::on_screen() const {
    std::vector<Creative> out;
    if (!showing_) return out;
    const double elapsed = queue_.now() - showing_->started;
    Creative cr;
    cr.network = "secondary";
    cr.kind = "rewarded";
    cr.unit = showing_->placement;
    cr.rect = {0, 0, static_cast<float>(config_.screen.width),
               static_cast<float>(config_.screen.height)};
    cr.label = test_mode_ ? "Test ad: rewarded placement" : "Rewarded placement";
    // Clamped at 0 because an ad the player must close can stay up past its countdown.
    cr.seconds_left = std::max(0.0, showing_->duration - elapsed);
    // The same test as in close_fullscreen, so the button is drawn exactly when a click would be
    // accepted. On a screen 1920 wide it starts at 1856 and ends at 1904, 16 from the right edge
    // as from the top.
    if (elapsed + 1e-9 >= close_after(*showing_)) cr.close = Rect{cr.rect.w - 64, 16, 48, 48};
    out.push_back(std::move(cr));
    return out;
}

} // namespace sky::adnet::secondary
