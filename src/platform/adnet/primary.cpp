/*
 * Simulates an ad network whose ad objects and Network front all work on one shared Core. A load
 * or show becomes a queued request with a callback that keeps the ad alive; advance() settles due
 * requests on the main thread, which updates flags and counters and collects events in a batch.
 * The batch is then raised on a short-lived worker thread that the main thread waits for. At most
 * one full-screen ad is recorded at a time, and it leaves the screen when its request settles or
 * its object is destroyed.
 */
#include "platform/adnet/primary.h"

#include "platform/adnet/codes.h"
#include "platform/core/guard.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <thread>
#include <type_traits>

namespace sky::adnet::primary {

// ---- Executor ----

void Executor::post(Action action) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
}

size_t Executor::run_pending() {
    std::vector<Action> now;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue under the lock and running it afterwards lets an action call
        // post() without deadlocking on the mutex.
        now.swap(queue_);
    }
    for (Action& a : now)
        guarded(nullptr, "main-thread action of the ad network", [&] { a(); });
    return now.size();
}

size_t Executor::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// ---- the network's state ----

struct Core {
    // The seed is read from the member config, since c has been moved from by then; this relies on
    // config being declared before rng. The thread that constructs the network counts as the main
    // thread from here on.
    explicit Core(Network::Config c)
        : config(std::move(c)), rng(config.seed), main_thread(std::this_thread::get_id()) {}

    struct Fullscreen {
        uint64_t request;
        uint64_t object;
        bool rewarded;
        std::string unit;
        double started;
        double duration;
    };

    Network::Config config;
    Rng rng;
    detail::AnswerQueue queue;
    std::function<bool()> online;
    bool player_closes = false;
    bool initialized = false;
    uint64_t next_object = 1;
    std::thread::id main_thread;
    Stats stats;
    std::vector<std::weak_ptr<BannerView>> banners;
    std::optional<Fullscreen> fullscreen;
    std::vector<std::function<void()>> batch; // events to raise on the worker thread

    void check_thread() const {
        assert(std::this_thread::get_id() == main_thread &&
               "call the ad network on the main thread; hand work over with executor()->post");
    }

    // Queues one call that owns copies of the handlers and the arguments, so it stays valid after
    // the temporary LoadError or Reward passed in is gone. Handlers subscribed after this point
    // miss this event.
    template <typename... Args> void raise(const Event<Args...>& event, Args... args) {
        batch.push_back([handlers = event.snapshot(), args...] {
            for (auto& h : handlers)
                h(args...);
        });
    }

    std::optional<Decision> load_decision(const std::string& unit) {
        // The order of the checks matters: an empty unit or an offline device fails by itself even
        // under a manual profile, and only a request that passes both can be left waiting for a
        // test.
        if (unit.empty()) return Decision{Answer::failed(codes::invalid_request), 0};
        if (online && !online())
            return Decision{Answer::failed(codes::network_error), rng.between(0.05, 0.2)};
        if (config.profile.manual) return std::nullopt;
        return decide_load(config.profile, rng);
    }

    template <typename T> void load(const std::shared_ptr<T>& self, Op op) {
        check_thread();
        if (self->destroyed_) return;
        ++stats.loads;
        // The callback holds the ad by shared_ptr, and the ad holds this Core, so the raw this
        // stays valid. The object's id goes in as owner so that destroy() can cancel the request.
        queue.add(
            op, self->unit_, load_decision(self->unit_),
            [this, self](uint64_t, const Answer& a) { settle_load(*self, a); }, self->id_);
    }

    template <typename T> void settle_load(T& ad, const Answer& a) {
        if (a.kind == Answer::Kind::fill) {
            ad.loaded_ = true;
            ad.used_ = false;
            ++stats.fills;
            raise(ad.loaded);
        } else {
            // A failed reload also clears the flag left by an earlier fill, so the ad cannot be
            // shown until another load fills.
            ad.loaded_ = false;
            ++stats.load_failures;
            raise<const LoadError&>(ad.failed_to_load, LoadError{a.code, codes::describe(a.code)});
        }
    }

    template <typename T> void show(const std::shared_ptr<T>& self, bool rewarded) {
        check_thread();
        if (self->destroyed_) return;
        ++stats.shows;
        const Op op = rewarded ? Op::show_rewarded : Op::show_interstitial;
        auto settle = [this, self](uint64_t id, const Answer& a) { settle_show(*self, id, a); };
        // Error codes start at 0, so -1 stands for no refusal. A refusal is queued with no delay
        // and reaches failed_to_show at the next advance, not inside this call.
        int refusal = -1;
        if (!self->loaded_)
            refusal = self->used_ ? codes::ad_reused : codes::not_ready;
        else if (fullscreen)
            refusal = codes::already_showing;
        if (refusal >= 0) {
            queue.add(op, self->unit_, Decision{Answer::show_failed(refusal), 0}, settle,
                      self->id_);
            return;
        }
        std::optional<Decision> d;
        // Under a manual profile, or when the player closes ads, no decision is made: the request
        // stays open until answer() or close_fullscreen() gives it a result.
        if (!config.profile.manual && !player_closes)
            d = decide_show(config.profile, rng, rewarded);
        // A show that is going to fail never takes the screen, so it does not block other
        // full-screen ads while its error is pending.
        if (d && d->answer.kind == Answer::Kind::show_error) {
            queue.add(op, self->unit_, d, settle, self->id_);
            return;
        }
        const double duration =
            d ? d->delay
              : (rewarded ? config.profile.rewarded_seconds : config.profile.interstitial_seconds);
        const uint64_t id = queue.add(op, self->unit_, d, settle, self->id_);
        // The ad stays marked as loaded until the show settles, so a second show() of it meanwhile
        // is refused as already showing rather than as reused.
        fullscreen = Fullscreen{id, self->id_, rewarded, self->unit_, queue.now(), duration};
    }

    template <typename T> void settle_show(T& ad, uint64_t id, const Answer& a) {
        // Only the request that took the screen may free it. If request 7 is showing and request 8
        // was refused, settling 8 must leave the record of 7 in place.
        if (fullscreen && fullscreen->request == id) fullscreen.reset();
        if (a.kind == Answer::Kind::show_error || a.kind == Answer::Kind::fail) {
            ++stats.show_failures;
            raise<const LoadError&>(ad.failed_to_show, LoadError{a.code, codes::describe(a.code)});
            return;
        }
        ad.loaded_ = false;
        ad.used_ = true;
        ++stats.closes;
        // Only RewardedAd has earned_reward, so the branch must be dropped at compile time for
        // interstitials. The reward is batched before closed, and handlers see them in that order.
        if constexpr (std::is_same_v<T, RewardedAd>) {
            if (a.choice == Choice::watch) {
                ++stats.rewards;
                raise<const Reward&>(ad.earned_reward, Reward{});
            }
        }
        raise(ad.closed);
    }

    void destroy(AdObject& ad) {
        check_thread();
        if (ad.destroyed_) return;
        ad.destroyed_ = true;
        ad.loaded_ = false;
        queue.cancel_owner(ad.id_);
        // The cancelled request will never reach settle_show(), so the screen has to be freed
        // here; otherwise every later show would be refused as already showing.
        if (fullscreen && fullscreen->object == ad.id_) fullscreen.reset();
    }

    // Gives the top-left corner in pixels. On a 1280 x 720 screen a 300 x 250 ad lands at (490,
    // 470) for bottom and at (490, 235) for center.
    Rect place(AdSize size, Position p) const {
        const float W = static_cast<float>(config.screen.width),
                    H = static_cast<float>(config.screen.height);
        const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
        switch (p) {
        case Position::top:
            return {(W - w) / 2, 0, w, h};
        case Position::bottom:
            return {(W - w) / 2, H - h, w, h};
        case Position::top_left:
            return {0, 0, w, h};
        case Position::top_right:
            return {W - w, 0, w, h};
        case Position::bottom_left:
            return {0, H - h, w, h};
        case Position::bottom_right:
            return {W - w, H - h, w, h};
        case Position::center:
            return {(W - w) / 2, (H - h) / 2, w, h};
        }
        return {0, 0, w, h};
    }

    // Seconds until the close button appears, never more than the ad's own length: a 5-second
    // interstitial can be closed after 1 second, a 0.4-second one after 0.4.
    double close_after(const Fullscreen& f) const {
        return f.rewarded ? std::min(config.profile.skip_seconds, f.duration)
                          : std::min(1.0, f.duration);
    }
};

// ---- ad objects ----

AdObject::AdObject(std::shared_ptr<Core> core, std::string unit)
    : core_(std::move(core)), unit_(std::move(unit)), id_(core_->next_object++) {
}

AdObject::~AdObject() = default;

BannerView::BannerView(std::shared_ptr<Core> core, std::string unit, AdSize size, Position position)
    : AdObject(std::move(core), std::move(unit)), size_(size), position_(position) {
}

// shared_from_this() needs the banner to be owned by a shared_ptr already, as create_banner()
// arranges; the same holds for loading and showing the other ad types.
void BannerView::load(const Request&) {
    core_->load(shared_from_this(), Op::load_banner);
}
// Sets only the flag, which starts out true; on_screen() lists the banner once a load has filled
// as well.
void BannerView::show() {
    core_->check_thread();
    if (!destroyed_) visible_ = true;
}
void BannerView::hide() {
    core_->check_thread();
    visible_ = false;
}
void BannerView::destroy() {
    core_->destroy(*this);
    visible_ = false;
}

Interstitial::Interstitial(std::shared_ptr<Core> core, std::string unit)
    : AdObject(std::move(core), std::move(unit)) {
}
void Interstitial::load(const Request&) {
    core_->load(shared_from_this(), Op::load_interstitial);
}
void Interstitial::show() {
    core_->show(shared_from_this(), false);
}
void Interstitial::destroy() {
    core_->destroy(*this);
}

RewardedAd::RewardedAd(std::shared_ptr<Core> core, std::string unit)
    : AdObject(std::move(core), std::move(unit)) {
}
void RewardedAd::load(const Request&) {
    core_->load(shared_from_this(), Op::load_rewarded);
}
void RewardedAd::show() {
    core_->show(shared_from_this(), true);
}
void RewardedAd::destroy() {
    core_->destroy(*this);
}

// ---- Network ----

Network::Network(Config config)
    : core_(std::make_shared<Core>(std::move(config))), executor_(std::make_shared<Executor>()) {
    if (core_->config.app_id.empty())
        log::warn(
            "primary ad network: no application id is set; the network runs, a real one would not");
}

Network::~Network() {
    // Pending answers hold their ad objects, which hold the core: drop them to free both.
    core_->queue.clear();
    core_->batch.clear();
    core_->fullscreen.reset();
}

void Network::initialize(std::function<void(const InitStatus&)> on_complete) {
    Core& c = *core_;
    c.check_thread();
    ++c.stats.inits;
    std::optional<Decision> d;
    if (!c.config.profile.manual) d = decide_init(c.config.profile, c.rng);
    // The reference to the core is sound because the queue holding this callback is part of that
    // core. The initialized flag is set on the main thread before the completion runs on the
    // worker.
    c.queue.add(Op::initialize, c.config.app_id, d,
                [&c, cb = std::move(on_complete)](uint64_t, const Answer&) {
                    c.initialized = true;
                    c.batch.push_back([cb] {
                        if (cb) cb(InitStatus{true});
                    });
                });
}

bool Network::initialized() const {
    return core_->initialized;
}

std::shared_ptr<BannerView> Network::create_banner(std::string unit, AdSize size,
                                                   Position position) {
    core_->check_thread();
    // Counted before unit is moved into the banner, because the name is empty or unspecified
    // afterwards.
    ++core_->stats.banners_created[unit];
    auto b = std::make_shared<BannerView>(core_, std::move(unit), size, position);
    // Banners are held weakly, so one the game drops can go away; its expired entry is swept out
    // at the next creation.
    std::erase_if(core_->banners, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
    core_->banners.push_back(b);
    return b;
}

std::shared_ptr<Interstitial> Network::create_interstitial(std::string unit) {
    core_->check_thread();
    ++core_->stats.interstitials_created[unit];
    return std::make_shared<Interstitial>(core_, std::move(unit));
}

std::shared_ptr<RewardedAd> Network::create_rewarded(std::string unit) {
    core_->check_thread();
    ++core_->stats.rewarded_created[unit];
    return std::make_shared<RewardedAd>(core_, std::move(unit));
}

AdSize Network::adaptive_full_width() const {
    const Screen& s = core_->config.screen;
    // An eighth of the screen height, kept within 50 to 90 pixels: 720 gives 90, 1080 would give
    // 135 and is cut to 90, and 320 would give 40 and is raised to 50.
    const int h = std::clamp(s.height / 8, 50, 90);
    return {s.width, h, true};
}

void Network::advance(double now) {
    Core& c = *core_;
    c.check_thread();
    c.queue.advance(now);
    if (c.batch.empty()) return;
    std::vector<std::function<void()>> calls;
    calls.swap(c.batch);
    // The events are raised on a worker thread, as a real network raises them; the frame waits
    // for them, so every answer lands in a known frame.
    std::thread worker([&calls] {
        // An exception leaving a thread function would end the process, so each call is caught by
        // itself. A throwing handler skips the remaining handlers of its own event, but later
        // events are still raised.
        for (auto& call : calls) {
            try {
                call();
            } catch (const std::exception& e) {
                log::error("primary ad network: an event handler threw: {}", e.what());
            } catch (...) {
                log::error("primary ad network: an event handler threw");
            }
        }
    });
    // The worker reads the local calls by reference, so it must finish before this function
    // returns. A handler that waits for the main thread would therefore block forever.
    worker.join();
}

// Affects later requests; those already queued with a decision keep their answer and due time.
void Network::set_profile(Profile profile) {
    core_->check_thread();
    core_->config.profile = std::move(profile);
}
const Profile& Network::profile() const {
    return core_->config.profile;
}
void Network::set_online(std::function<bool()> online) {
    // Asked once per load; with no function set, the device counts as online.
    core_->online = std::move(online);
}
void Network::set_player_closes(bool on) {
    core_->player_closes = on;
}
bool Network::player_closes() const {
    return core_->player_closes;
}
void Network::set_screen(Screen s) {
    core_->config.screen = s;
}
Screen Network::screen() const {
    return core_->config.screen;
}

// Elapsed time moves only with advance(). For a rewarded ad of 30 seconds that can be skipped
// after 5, a click at 4 returns false, one at 12 counts as close_early and one at 30 as watch.
bool Network::close_fullscreen() {
    Core& c = *core_;
    c.check_thread();
    if (!c.fullscreen) return false;
    const double elapsed = c.queue.now() - c.fullscreen->started;
    if (elapsed + 1e-9 < c.close_after(*c.fullscreen)) return false;
    const Choice choice =
        elapsed + 1e-9 >= c.fullscreen->duration ? Choice::watch : Choice::close_early;
    // A timed ad already has its answer, which answer() would refuse to change, so it is
    // overridden. The ad stays on screen until the next advance settles it.
    return c.queue.override_answer(c.fullscreen->request, Answer::finished(choice));
}

std::vector<PendingRequest> Network::pending() const {
    return core_->queue.pending();
}
bool Network::answer(uint64_t request, const Answer& a, double delay) {
    return core_->queue.answer(request, a, delay);
}
bool Network::idle() const {
    return core_->queue.idle() && executor_->pending() == 0;
}

std::vector<Creative> Network::on_screen() const {
    const Core& c = *core_;
    std::vector<Creative> out;
    for (auto& w : c.banners) {
        auto b = w.lock();
        if (!b || b->destroyed() || !b->visible() || !b->is_loaded()) continue;
        // The adaptive flag is checked too, so an adaptive banner that happens to measure 300 x
        // 250 is still reported as a banner.
        const bool rect = !b->size().adaptive && b->size().width == 300 && b->size().height == 250;
        Creative cr;
        cr.network = "primary";
        cr.kind = rect ? "rectangle" : "banner";
        cr.unit = b->unit_id();
        cr.rect = c.place(b->size(), b->position());
        cr.label = rect ? "Test ad: medium rectangle" : "Test ad: banner";
        out.push_back(std::move(cr));
    }
    if (c.fullscreen) {
        const auto& f = *c.fullscreen;
        const double elapsed = c.queue.now() - f.started;
        Creative cr;
        cr.network = "primary";
        cr.kind = f.rewarded ? "rewarded" : "interstitial";
        cr.unit = f.unit;
        cr.rect = {0, 0, static_cast<float>(c.config.screen.width),
                   static_cast<float>(c.config.screen.height)};
        cr.label = f.rewarded ? "Test ad: rewarded video" : "Test ad: interstitial";
        // An ad that waits for the player can outlast its duration, so the countdown is held at 0.
        cr.seconds_left = std::max(0.0, f.duration - elapsed);
        if (elapsed + 1e-9 >= c.close_after(f)) {
            // A 48-pixel square set 16 pixels in from the top right corner; on a 1280-pixel-wide
            // screen its left edge is at 1216.
            const float s = 48;
            cr.close = Rect{cr.rect.w - s - 16, 16, s, s};
        }
        out.push_back(std::move(cr));
    }
    return out;
}

Stats Network::stats() const {
    return core_->stats;
}

} // namespace sky::adnet::primary
