/*
 * Reads timed actions from scene data and runs them as the clock passes their times. The
 * FieldCodec checks the JSON, fills a TimelineAction from it and can write one back. Timeline
 * plays the list through order_, the indices sorted by time in restart(), with next_ marking the
 * first action still to run. update() takes the elapsed time from started_at_, runs what is due,
 * then loops or finishes. An action can act on its own timeline, so runs_ counts the restarts and
 * lets update() notice that its run was replaced.
 */
#include "platform/cinematic/timeline.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/reflect.h"

#include <algorithm>
#include <numeric>

namespace sky {

namespace {
constexpr const char* action_keys[] = {"activate", "deactivate", "enable",
                                       "disable",  "play",       "call"};

// Requiring exactly two keys makes a misspelt or additional key an error. The component type is
// resolved before the path, because the path check takes it as an argument.
Status check_component_target(const Json& v, const CheckContext& ctx) {
    if (!v.is_object() || !v.contains("target") || !v.contains("component") || v.size() != 2 ||
        !v["component"].is_string())
        return Error{"expected {\"target\": object path, \"component\": type}"};
    const TypeInfo* type = TypeRegistry::global().find(v["component"].get<std::string>());
    if (!type) return Error{"unknown component type '" + v["component"].get<std::string>() + "'"};
    // assign reads the target as a string, so null is refused here.
    if (v["target"].is_null()) return Error{"a target object path is needed"};
    return detail::check_object_path(v["target"], ctx, type);
}

Status check_play(const Json& v, const CheckContext& ctx) {
    if (!v.is_object() || !v.contains("target") || !v.contains("state") || v.size() != 2 ||
        !v["state"].is_string())
        return Error{"expected {\"target\": object path, \"state\": name}"};
    if (v["target"].is_null()) return Error{"a target object path is needed"};
    // The path is checked against Animator because run() needs one on the target.
    return detail::check_object_path(v["target"], ctx, &type_of<Animator>());
}
} // namespace

template <> struct FieldCodec<TimelineAction> {
    static constexpr const char* kind =
        "an action {\"time\", and one of \"activate\", \"deactivate\", "
        "\"enable\", \"disable\", \"play\", \"call\"}";
    // Goes through the keys once. "time" is checked by itself; another key must be a known action,
    // and the first one found is kept in what, so a second one is refused.
    static Status check(const Json& v, const CheckContext& ctx) {
        if (!v.is_object())
            return Error{std::string("expected ") + kind + ", got " + detail::json_kind(v)};
        std::string what;
        for (auto& [k, e] : v.items()) {
            if (k == "time") {
                if (Status s = detail::check_number(e); !s)
                    return detail::prefixed("\"time\": ", std::move(s));
                if (e.get<double>() < 0) return Error{"\"time\": cannot be negative"};
                continue;
            }
            if (std::find(std::begin(action_keys), std::end(action_keys), k) ==
                std::end(action_keys))
                return Error{"unknown key \"" + k + "\""};
            if (!what.empty())
                return Error{"one action at a time: both \"" + what + "\" and \"" + k + "\""};
            what = k;
            Status checked;
            if (k == "activate" || k == "deactivate") {
                checked = e.is_null() ? Status(Error{"a target object path is needed"})
                                      : detail::check_object_path(e, ctx, nullptr);
            } else if (k == "enable" || k == "disable") {
                checked = check_component_target(e, ctx);
            } else if (k == "play") {
                checked = check_play(e, ctx);
            } else {
                // Just "call" is left here, since the key was found in action_keys.
                checked = detail::check_binding(e, ctx);
            }
            if (!checked) return detail::prefixed("\"" + k + "\": ", std::move(checked));
        }
        if (!v.contains("time")) return Error{"an action needs a \"time\""};
        if (what.empty())
            return Error{"an action needs one of \"activate\", \"deactivate\", \"enable\", "
                         "\"disable\", \"play\", \"call\""};
        return {};
    }
    // Relies on check having passed: it reads "time" without a test and takes an action with none
    // of the other keys for a call.
    static void assign(TimelineAction& a, const Json& v, const BindContext& ctx) {
        // Cleared first, so a reused action keeps no state, component or binding of its former
        // kind.
        a = {};
        a.time = v["time"].get<float>();
        using K = TimelineAction::Kind;
        if (v.contains("activate")) {
            a.kind = K::activate;
            a.target = ctx.find_object(v["activate"].get<std::string>());
        } else if (v.contains("deactivate")) {
            a.kind = K::deactivate;
            a.target = ctx.find_object(v["deactivate"].get<std::string>());
        } else if (v.contains("enable") || v.contains("disable")) {
            const Json& e = v.contains("enable") ? v["enable"] : v["disable"];
            a.kind = v.contains("enable") ? K::enable : K::disable;
            a.target = ctx.find_object(e["target"].get<std::string>());
            a.component = TypeRegistry::global().find(e["component"].get<std::string>());
        } else if (v.contains("play")) {
            a.kind = K::play;
            a.target = ctx.find_object(v["play"]["target"].get<std::string>());
            a.state = v["play"]["state"].get<std::string>();
        } else {
            a.kind = K::call;
            a.call = detail::read_binding(v["call"], ctx);
        }
    }
    static Json dump(const TimelineAction& a) {
        using K = TimelineAction::Kind;
        // An empty target is written as null, which check refuses when the data is read again.
        Json target = a.target.get() ? Json(object_path(*a.target.get())) : Json(nullptr);
        Json j = {{"time", a.time}};
        switch (a.kind) {
        case K::activate:
            j["activate"] = target;
            break;
        case K::deactivate:
            j["deactivate"] = target;
            break;
        case K::enable:
        case K::disable:
            j[a.kind == K::enable ? "enable" : "disable"] = {
                {"target", target},
                {"component", a.component ? Json(a.component->name) : Json(nullptr)}};
            break;
        case K::play:
            j["play"] = {{"target", target}, {"state", a.state}};
            break;
        case K::call:
            j["call"] = detail::dump_binding(a.call);
            break;
        }
        return j;
    }
};

// restart() and update() both read this clock, so started_at_ and the elapsed time stay
// comparable. Changing unscaledTime during a run would mix the two clocks.
double Timeline::now() const {
    const Clock& c = engine().clock();
    return unscaledTime ? c.real_time : c.game_time;
}

float Timeline::end_time() const {
    // A duration of 0 counts as given; only a negative one falls back to the latest action.
    if (duration >= 0) return duration;
    float end = 0;
    for (const TimelineAction& a : actions)
        end = std::max(end, a.time);
    return end;
}

void Timeline::restart() {
    // Tells an update() that is in the middle of its actions that the run it began with is over.
    ++runs_;
    started_at_ = now();
    time = 0;
    actionsRun = 0;
    next_ = 0;
    order_.resize(actions.size());
    std::iota(order_.begin(), order_.end(), size_t{0});
    // Sorting indices leaves the actions in their scene order. The stable sort keeps equal times
    // in list order: times 4, 0, 4 give the order 1, 0, 2.
    std::stable_sort(order_.begin(), order_.end(),
                     [this](size_t a, size_t b) { return actions[a].time < actions[b].time; });
    playing = true;
    finished = false;
}

void Timeline::Play() {
    if (!active_and_enabled()) {
        pending_ = true; // on_enable starts it
        return;
    }
    restart();
}

void Timeline::Stop() {
    // finished is left as it is, so a run stopped early does not count as finished.
    playing = false;
    // Withdraws a Play asked for while inactive. With playOnEnable set, the timeline still starts
    // when it is enabled.
    pending_ = false;
}

void Timeline::on_enable() {
    if (playOnEnable || pending_) restart();
    // Cleared whichever condition started the run, so one Play causes no second start at a later
    // enable.
    pending_ = false;
}

void Timeline::on_disable() {
    // A disabled run is not resumed: on_enable either restarts from 0 or leaves the timeline
    // stopped.
    playing = false;
}

// Carries out one action. A component the target lacks is reported by throwing MissingReference,
// inside the guarded call that update() makes.
void Timeline::run(const TimelineAction& a) {
    using K = TimelineAction::Kind;
    switch (a.kind) {
    case K::activate:
        a.target->set_active(true);
        break;
    case K::deactivate:
        a.target->set_active(false);
        break;
    case K::enable:
    case K::disable: {
        Component* c = a.component ? a.target->get_component(*a.component) : nullptr;
        if (!c)
            throw MissingReference("'" + a.target->name() + "' has no " +
                                   (a.component ? a.component->name : "?") + " component");
        c->set_enabled(a.kind == K::enable);
        break;
    }
    case K::play: {
        Animator* anim = a.target->get_component<Animator>();
        if (!anim) throw MissingReference("'" + a.target->name() + "' has no Animator");
        // Enabled before Play, so the state is started on an animator that is already on.
        anim->set_enabled(true);
        anim->Play(a.state);
        break;
    }
    case K::call:
        a.call.invoke();
        break;
    }
}

void Timeline::update() {
    if (!playing) return;
    const double elapsed = now() - started_at_;
    time = static_cast<float>(elapsed);
    const uint64_t run_now = runs_;
    // order_ holds indices into the list as it was at restart(). If the list has changed size
    // since, they no longer match it and no further action is run.
    while (next_ < order_.size() && order_.size() == actions.size()) {
        const TimelineAction& a = actions[order_[next_]];
        // The order is by time, so the first action not yet due ends the loop. The epsilon accepts
        // one that rounding leaves just short of its time.
        if (a.time > elapsed + clock_epsilon) break;
        // Advanced before the action runs: a restart inside the action sets next_ to 0, and
        // advancing afterwards would skip the first action of the new run.
        ++next_;
        ++actionsRun;
        guarded(this, "timeline action", [&] { run(a); });
        // An action may have stopped, restarted or deactivated this timeline.
        if (runs_ != run_now || !playing) return;
    }
    const float end = end_time();
    // With a duration beyond the last action, the run stays playing until that time is reached.
    if (elapsed + clock_epsilon < end) return;
    // A looped timeline with an end of 0 finishes, as it would otherwise restart in each update.
    if (loop && end > 0) {
        // The overshoot is carried over so that loops do not drift: with an end of 5 reached at
        // 5.02, the new run counts as started 0.02 seconds ago. Its first actions run in the next
        // update.
        const double carry = elapsed - end;
        restart();
        started_at_ -= carry;
        return;
    }
    playing = false;
    finished = true;
}

void Timeline::declare(TypeBuilder<Timeline>& t) {
    t.field("playOnEnable", &Timeline::playOnEnable)
        .field("unscaledTime", &Timeline::unscaledTime)
        .field("loop", &Timeline::loop)
        .field("duration", &Timeline::duration)
        .field("actions", &Timeline::actions)
        .field("playing", &Timeline::playing)
        .field("finished", &Timeline::finished)
        .field("time", &Timeline::time)
        .field("actionsRun", &Timeline::actionsRun)
        .op("Play", &Timeline::Play)
        .op("Stop", &Timeline::Stop);
}

} // namespace sky
