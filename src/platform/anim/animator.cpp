/*
 * Reads, checks and writes the states of an animator as JSON, and plays them on scene objects. The
 * codecs refuse bad data before it is assigned, because assigning reads its required keys without
 * testing them. At run time binding turns each curve's path into a handle and notes rest values;
 * an advance then moves the time, writes the pose and calls the events that fell due, in that
 * order. The bound handles run parallel to the states and their curves, so every use of them
 * depends on binding having been done for the current list. A counter of state starts lets an
 * advance notice that one of its events changed the state.
 */
#include "platform/anim/animator.h"

#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/ui/enum_field.h"
#include "platform/ui/graphic.h"
#include "platform/ui/group.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sky {

// These texts are what scene files hold for a curve's property, so renaming one makes existing
// files fail their check.
template <> struct EnumNames<AnimProperty> {
    static constexpr std::pair<AnimProperty, const char*> table[] = {
        {AnimProperty::localPosition, "localPosition"},
        {AnimProperty::localRotation, "localRotation"},
        {AnimProperty::localScale, "localScale"},
        {AnimProperty::alpha, "alpha"}};
};
template <> struct EnumNames<AnimInterpolation> {
    static constexpr std::pair<AnimInterpolation, const char*> table[] = {
        {AnimInterpolation::linear, "linear"},
        {AnimInterpolation::smooth, "smooth"},
        {AnimInterpolation::step, "step"}};
};

namespace {

// Checks a curve's keys against the shape its property needs. Times must not be negative or go
// backwards, since sample() searches them by halves and duration() takes the last key as the
// latest. Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2, sampling at 1 gives
// the second of the pair.
Status check_keys(const Json& keys, AnimProperty property) {
    if (!keys.is_array() || keys.empty())
        return Error{"expected a list of keys [time, value...], at least one"};
    const bool one = property == AnimProperty::alpha;
    const bool either = property == AnimProperty::localScale;
    double last = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Json& k = keys[i];
        const std::string at = "[" + std::to_string(i) + "]: ";
        const size_t n = k.is_array() ? k.size() : 0;
        // The count includes the time: alpha takes 2 entries, position and rotation 4, and scale
        // either, so [0.3, 1.2] is a uniform scale but not a position.
        const bool fits = one ? n == 2 : either ? (n == 2 || n == 4) : n == 4;
        if (!fits) {
            const char* want = one      ? "[time, value]"
                               : either ? "[time, x, y, z] or [time, uniform]"
                                        : "[time, x, y, z]";
            return Error{at + "expected a key " + std::string(want) + ", got " +
                         (k.is_array() ? "a list of " + std::to_string(n) : detail::json_kind(k))};
        }
        for (const Json& x : k)
            if (Status s = detail::check_number(x); !s) return detail::prefixed(at, std::move(s));
        const double t = k[0].get<double>();
        if (t < 0) return Error{at + "a key's time cannot be negative"};
        if (i > 0 && t < last) return Error{at + "keys must be in time order"};
        last = t;
    }
    return {};
}

// Checks one curve. Keys it does not know are errors, so a misspelt optional key is reported
// instead of silently leaving the default in place.
Status check_curve(const Json& v, const CheckContext& ctx) {
    if (!v.is_object())
        return Error{"expected a curve {\"path\", \"property\", \"keys\"}, got " +
                     detail::json_kind(v)};
    for (auto& [k, _] : v.items())
        if (k != "path" && k != "property" && k != "interpolation" && k != "keys")
            return Error{"unknown key \"" + k + "\""};
    if (v.contains("path") && !v["path"].is_string()) return Error{"\"path\": expected a text"};
    if (!v.contains("property")) return Error{"a curve needs a \"property\""};
    if (Status s = EnumCodec<AnimProperty>::check(v["property"], ctx); !s)
        return detail::prefixed("\"property\": ", std::move(s));
    if (v.contains("interpolation"))
        if (Status s = EnumCodec<AnimInterpolation>::check(v["interpolation"], ctx); !s)
            return detail::prefixed("\"interpolation\": ", std::move(s));
    if (!v.contains("keys")) return Error{"a curve needs \"keys\""};
    // The keys come last because their shape depends on the property, and parsing that is only
    // sound once its own check above has passed.
    if (Status s = check_keys(v["keys"], EnumCodec<AnimProperty>::parse(v["property"])); !s)
        return detail::prefixed("\"keys\": ", std::move(s));
    return {};
}

// Checks one event. Unlike keys, events may be listed in any order: advance() sorts those that are
// due, and duration() looks at them all.
Status check_event(const Json& v, const CheckContext& ctx) {
    if (!v.is_object())
        return Error{"expected an event {\"time\", \"call\"}, got " + detail::json_kind(v)};
    for (auto& [k, _] : v.items())
        if (k != "time" && k != "call") return Error{"unknown key \"" + k + "\""};
    if (!v.contains("time") || !v.contains("call"))
        return Error{"an event needs a \"time\" and a \"call\""};
    if (Status s = detail::check_number(v["time"]); !s)
        return detail::prefixed("\"time\": ", std::move(s));
    if (v["time"].get<double>() < 0) return Error{"\"time\": cannot be negative"};
    if (Status s = detail::check_binding(v["call"], ctx); !s)
        return detail::prefixed("\"call\": ", std::move(s));
    return {};
}

// Runs `check` on each entry and stops at the first fault. Each level puts its place in front, so
// a message can read: state 'Spin': "curves": [1]: "keys": [0]: a key's time cannot be negative.
template <typename Check>
Status check_list(const Json& v, const char* key, Check check, const CheckContext& ctx) {
    if (!v.is_array())
        return Error{std::string("\"") + key + "\": expected a list, got " + detail::json_kind(v)};
    for (size_t i = 0; i < v.size(); ++i)
        if (Status s = check(v[i], ctx); !s)
            return detail::prefixed(std::string("\"") + key + "\": [" + std::to_string(i) + "]: ",
                                    std::move(s));
    return {};
}

} // namespace

// Turns one state to and from JSON. Only the state itself is judged here; whether `next` names a
// real state takes the whole list, so the codec for the list below checks that.
template <> struct FieldCodec<AnimState> {
    static constexpr const char* kind = "a state {\"name\", \"curves\", ...}";
    static Status check(const Json& v, const CheckContext& ctx) {
        if (!v.is_object())
            return Error{std::string("expected ") + kind + ", got " + detail::json_kind(v)};
        if (!v.contains("name") || !v["name"].is_string() ||
            v["name"].get_ref<const std::string&>().empty())
            return Error{"a state needs a \"name\" text"};
        const std::string where = "state '" + v["name"].get<std::string>() + "': ";
        for (auto& [k, e] : v.items()) {
            // True means no fault so far, in spite of the name; `!err` at the end of the loop body
            // is what reports one.
            Status err;
            if (k == "name") continue;
            if (k == "length" || k == "speed") {
                err = detail::check_number(e);
                // The value is read as a number only once it has been found to be one.
                if (err && e.get<double>() < 0) err = Error{"cannot be negative"};
                err = detail::prefixed("\"" + k + "\": ", std::move(err));
            } else if (k == "loop") {
                if (!e.is_boolean()) err = Error{"\"loop\": expected true or false"};
            } else if (k == "next") {
                if (!e.is_string()) err = Error{"\"next\": expected a state's name"};
            } else if (k == "curves") {
                err = check_list(e, "curves", check_curve, ctx);
            } else if (k == "events") {
                err = check_list(e, "events", check_event, ctx);
            } else {
                err = Error{"unknown key \"" + k + "\""};
            }
            if (!err) return detail::prefixed(where, std::move(err));
        }
        return {};
    }
    // `v` must have passed check(): the name, each curve's property and keys, and each event's
    // time and call are read without asking whether they are there.
    static void assign(AnimState& s, const Json& v, const BindContext& ctx) {
        // Starting from the defaults means a key left out of `v` resets its field instead of
        // keeping the old value; without "length", for one, it is -1 and duration() works out the
        // end.
        s = {};
        s.name = v["name"].get<std::string>();
        if (v.contains("length")) s.length = v["length"].get<float>();
        if (v.contains("speed")) s.speed = v["speed"].get<float>();
        if (v.contains("loop")) s.loop = v["loop"].get<bool>();
        if (v.contains("next")) s.next = v["next"].get<std::string>();
        if (v.contains("curves"))
            for (const Json& c : v["curves"]) {
                AnimCurve curve;
                if (c.contains("path")) curve.path = c["path"].get<std::string>();
                EnumCodec<AnimProperty>::assign(curve.property, c["property"], ctx);
                if (c.contains("interpolation"))
                    EnumCodec<AnimInterpolation>::assign(curve.interpolation, c["interpolation"],
                                                         ctx);
                for (const Json& k : c["keys"]) {
                    AnimKey key;
                    key.time = k[0].get<float>();
                    const float x = k[1].get<float>();
                    // Four entries are a time and three values. With two, the one value goes to
                    // all three axes: [0, 0.2] becomes (0.2, 0.2, 0.2), which suits a uniform
                    // scale, while alpha reads only x.
                    key.value = k.size() == 4 ? Vec3(x, k[2].get<float>(), k[3].get<float>())
                                              : Vec3(x, x, x);
                    curve.keys.push_back(key);
                }
                s.curves.push_back(std::move(curve));
            }
        if (v.contains("events"))
            for (const Json& e : v["events"])
                s.events.push_back({e["time"].get<float>(), detail::read_binding(e["call"], ctx)});
    }
    static Json dump(const AnimState& s) {
        Json curves = Json::array();
        for (const AnimCurve& c : s.curves) {
            Json keys = Json::array();
            // Alpha is written with x alone, as check_keys takes only two entries for it; the
            // other properties get all three values, even where the scale was read from one.
            for (const AnimKey& k : c.keys)
                keys.push_back(c.property == AnimProperty::alpha
                                   ? Json::array({k.time, k.value.x})
                                   : Json::array({k.time, k.value.x, k.value.y, k.value.z}));
            curves.push_back(
                {{"path", c.path},
                 {"property", EnumCodec<AnimProperty>::dump(c.property)},
                 {"interpolation", EnumCodec<AnimInterpolation>::dump(c.interpolation)},
                 {"keys", keys}});
        }
        Json events = Json::array();
        for (const AnimEvent& e : s.events)
            events.push_back({{"time", e.time}, {"call", detail::dump_binding(e.call)}});
        return {{"name", s.name}, {"length", s.length}, {"loop", s.loop},  {"speed", s.speed},
                {"next", s.next}, {"curves", curves},   {"events", events}};
    }
};

// The whole list, so that names are unique and `next` names a state of the same animator.
template <> struct FieldCodec<std::vector<AnimState>> {
    static constexpr const char* kind = "a list of states";
    static Status check(const Json& v, const CheckContext& ctx) {
        if (!v.is_array()) return Error{"expected a list of states, got " + detail::json_kind(v)};
        std::set<std::string> names;
        for (size_t i = 0; i < v.size(); ++i) {
            if (Status s = FieldCodec<AnimState>::check(v[i], ctx); !s)
                return detail::prefixed("[" + std::to_string(i) + "]: ", std::move(s));
            // The entry's own check has passed by now, so its name is surely a text and not empty.
            if (!names.insert(v[i]["name"].get<std::string>()).second)
                return Error{"[" + std::to_string(i) + "]: two states are named '" +
                             v[i]["name"].get<std::string>() + "'"};
        }
        // A second pass, since `next` may name a state further down the list, which the first pass
        // would not have seen yet. It may also name its own state, and an empty text counts as
        // none.
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].contains("next") && !v[i]["next"].get_ref<const std::string&>().empty() &&
                !names.count(v[i]["next"].get<std::string>()))
                return Error{"[" + std::to_string(i) + "]: \"next\": no state named '" +
                             v[i]["next"].get<std::string>() + "'"};
        return {};
    }
    static void assign(std::vector<AnimState>& f, const Json& v, const BindContext& ctx) {
        f.assign(v.size(), AnimState{});
        for (size_t i = 0; i < v.size(); ++i)
            FieldCodec<AnimState>::assign(f[i], v[i], ctx);
    }
    static Json dump(const std::vector<AnimState>& f) {
        Json a = Json::array();
        for (const AnimState& s : f)
            a.push_back(FieldCodec<AnimState>::dump(s));
        return a;
    }
};

// ---- curves and states ----

Vec3 AnimCurve::sample(float t) const {
    // Checked scene data has at least one key; this covers curves built in code.
    if (keys.empty()) return {0, 0, 0};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The two returns above leave `t` strictly between the first and last times, so a later key
    // exists and has one before it. With keys 0.2 at time 0 and 1.2 at time 0.3, t = 0.075 gives u
    // = 0.25 and a linear value of 0.45; smooth turns u into 0.15625 and gives 0.35625.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const AnimKey& k) { return x < k.time; });
    const AnimKey& b = *hi;
    const AnimKey& a = *(hi - 1);
    // Holds the earlier key's value right up to the next key's time, then jumps.
    if (interpolation == AnimInterpolation::step) return a.value;
    float u = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0f;
    if (interpolation == AnimInterpolation::smooth) u = u * u * (3 - 2 * u);
    return a.value + (b.value - a.value) * u;
}

// A length of 0 or more wins even when keys or events lie beyond it: with length 1, a key at 2 is
// never reached and an event at 2 is never called. Otherwise the latest key or event sets the end,
// and a state with neither lasts 0 seconds.
float AnimState::duration() const {
    if (length >= 0) return length;
    float end = 0;
    for (const AnimCurve& c : curves)
        if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
    for (const AnimEvent& e : events)
        end = std::max(end, e.time);
    return end;
}

// ---- the animator ----

namespace {
// The components that an alpha curve fades on `o`: its groups if it has any, else its graphics,
// and possibly none. bind() and apply() both ask here, so that rest values are noted for the same
// components that get faded.
std::vector<Component*> faders(GameObject& o) {
    std::vector<Component*> out;
    for (UiGroup* g : o.get_components<UiGroup>())
        out.push_back(g);
    if (!out.empty()) return out;
    for (Graphic* g : o.get_components<Graphic>())
        out.push_back(g);
    return out;
}

void set_alpha(Component& c, float a) {
    if (auto* g = dynamic_cast<UiGroup*>(&c))
        g->alpha = math::clamp01(a);
    else if (auto* gr = dynamic_cast<Graphic*>(&c))
        gr->set_alpha(a);
}

float alpha_of(Component& c) {
    if (auto* g = dynamic_cast<UiGroup*>(&c)) return g->alpha;
    if (auto* gr = dynamic_cast<Graphic*>(&c)) return gr->color.a;
    return 1;
}
} // namespace

// The pointer goes into `states` and is good only until that list changes. advance() relies on
// this to work out the state's index.
const AnimState* Animator::find_state(std::string_view name) const {
    for (const AnimState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// Looks up the object of every curve and notes rest values not yet known. It may run many times:
// `targets_` is built afresh, while `rest_` only grows.
void Animator::bind() {
    targets_.assign(states.size(), {});
    // The first value noted for a target and property stays. Two states that scale the same object
    // share one rest value, and binding again halfway through an animation does not take the
    // animated pose for the rest pose.
    auto note_rest = [&](Handle target, AnimProperty p, auto&& read) {
        for (const Rest& r : rest_)
            if (r.target == target && r.property == p) return;
        Rest r{target, p};
        read(r);
        rest_.push_back(r);
    };
    for (size_t s = 0; s < states.size(); ++s) {
        for (const AnimCurve& c : states[s].curves) {
            GameObject* o = c.path.empty() ? &game_object() : game_object().find_child(c.path);
            if (!o) {
                log::warn("{}: state '{}' animates '{}', which is not below it", describe(),
                          states[s].name, c.path);
                // An empty handle keeps the place, so that handle i still belongs to curve i;
                // apply() skips it.
                targets_[s].push_back({});
                continue;
            }
            targets_[s].push_back(o->handle());
            // The rest pose of a property is where it was when it was first bound.
            Transform& t = o->transform();
            switch (c.property) {
            case AnimProperty::localPosition:
                note_rest(o->handle(), c.property, [&](Rest& r) { r.v = t.local_position; });
                break;
            case AnimProperty::localRotation:
                note_rest(o->handle(), c.property, [&](Rest& r) { r.q = t.local_rotation; });
                break;
            case AnimProperty::localScale:
                note_rest(o->handle(), c.property, [&](Rest& r) { r.v = t.local_scale; });
                break;
            case AnimProperty::alpha:
                // Alpha is noted per component, not per object, because several graphics on one
                // object may start with different alphas.
                for (Component* f : faders(*o))
                    note_rest(f->handle(), c.property, [&](Rest& r) { r.v.x = alpha_of(*f); });
                break;
            }
        }
    }
    bound_ = true;
}

// Compares the shape of `targets_` with that of `states`: one list per state and one handle per
// curve, which the indexing in apply() depends on.
bool Animator::needs_bind() const {
    if (!bound_ || targets_.size() != states.size()) return true;
    for (size_t i = 0; i < states.size(); ++i)
        if (targets_[i].size() != states[i].curves.size()) return true;
    return false;
}

// Binding before any pose is written is what makes the noted values the rest pose.
void Animator::awake() {
    if (needs_bind()) bind();
}

// Index -1 means no state, and the next advance() then starts the default one. The count goes up
// even when the same state starts again, so that an event that replays its own state is noticed
// too.
void Animator::start_state(int index) {
    ++plays_;
    current_ = index;
    fresh_ = true;
    stateTime = 0;
    currentState = index >= 0 ? states[index].name : std::string();
}

void Animator::Play(const std::string& name) {
    if (needs_bind()) bind();
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) {
            // Events at time 0 and the first pose come with the next advance.
            start_state(static_cast<int>(i));
            return;
        }
    log::warn("{}: no state named '{}'", describe(), name);
}

// Restores first, then binds, then clears the state. No curve is applied here, so the rest pose
// stands until the next advance().
void Animator::Rebind() {
    // Fills `rest_` when this is called before awake(); otherwise there would be nothing to
    // restore.
    if (!bound_) bind();
    for (const Rest& r : rest_) {
        Object* target = Object::resolve(r.target);
        // The target was destroyed since it was noted.
        if (!target) continue;
        if (r.property == AnimProperty::alpha) {
            if (auto* c = dynamic_cast<Component*>(target)) set_alpha(*c, r.v.x);
            continue;
        }
        auto* o = dynamic_cast<GameObject*>(target);
        if (!o) continue;
        Transform& t = o->transform();
        if (r.property == AnimProperty::localPosition) t.local_position = r.v;
        if (r.property == AnimProperty::localRotation) t.local_rotation = r.q;
        if (r.property == AnimProperty::localScale) t.local_scale = r.v;
    }
    bind(); // objects below may have changed; the rest pose stays
    start_state(-1);
}

// `index` must be the place of `s` in `states`, with the binding up to date. If two curves drive
// the same property of one object, the later one wins.
void Animator::apply(const AnimState& s, int index, float t) {
    for (size_t i = 0; i < s.curves.size(); ++i) {
        const AnimCurve& c = s.curves[i];
        // bind() stores only game object handles here, so the cast needs no test. Null means that
        // the path was not found or the object is gone.
        auto* o = static_cast<GameObject*>(Object::resolve(targets_[index][i]));
        if (!o) continue;
        const Vec3 v = c.sample(t);
        Transform& tr = o->transform();
        switch (c.property) {
        case AnimProperty::localPosition:
            tr.local_position = v;
            break;
        case AnimProperty::localRotation:
            tr.local_rotation = math::euler(v);
            break;
        case AnimProperty::localScale:
            tr.local_scale = v;
            break;
        case AnimProperty::alpha:
            for (Component* f : faders(*o))
                set_alpha(*f, v.x);
            break;
        }
    }
}

void Animator::advance(float dt) {
    if (needs_bind()) bind(); // the states were replaced (the driver's set)
    // No state is running, either at first or after Rebind(), so the default one starts and gets
    // this call's `dt` as well.
    if (current_ < 0) {
        if (states.empty()) return;
        int index = 0;
        if (!defaultState.empty()) {
            const AnimState* d = find_state(defaultState);
            if (!d) {
                log::warn("{}: no default state named '{}'", describe(), defaultState);
                return;
            }
            index = static_cast<int>(d - states.data());
        }
        start_state(index);
    }
    const int index = current_;
    const AnimState& s = states[index];
    const float length = s.duration();
    const bool fresh = fresh_; // just started: events at 0 are due
    fresh_ = false;
    const float from = fresh ? 0.0f : stateTime;
    // Both speeds multiply: dt 0.02 at speeds 2 and 0.5 moves on by 0.02. A negative product
    // counts as 0, so time never runs backwards.
    float to = from + std::max(0.0f, dt * speed * s.speed);
    // Events due in (from, to], or [0, to] for a fresh start, in time order, wrapping for loops.
    struct Due {
        int pass;
        float time;
        const AnimEvent* event;
    };
    std::vector<Due> due;
    int pass = 0;
    // Gathers the events of one pass and numbers the pass. The lower bound is left out when
    // carrying on, since the advance before has already called an event at exactly that time.
    auto collect = [&](float lo, float hi, bool closed_lo) {
        for (const AnimEvent& e : s.events)
            if ((closed_lo ? e.time >= lo : e.time > lo) && e.time <= hi)
                due.push_back({pass, e.time, &e});
        ++pass;
    };
    // A loop of length 0 takes the other branch, which avoids dividing by zero; it stays at time 0
    // and calls the events there once.
    if (s.loop && length > 0) {
        // With length 1, going from 0.9 to 2.3 gathers (0.9, 1], then [0, 1], then [0, 0.3], and
        // leaves the time at 0.3. Landing on exactly 1 also gathers the events at 0 and wraps to
        // 0; they are not called again next time, as the state is no longer fresh.
        collect(from, std::min(to, length), fresh);
        // Each pass round the loop calls the events again; a very short loop is cut to a few
        // passes a frame rather than stalling it.
        constexpr int max_passes = 16;
        const float passes = std::floor(to / length);
        // Only the events are cut, not the time: at length 0.25, reaching 10 makes 40 passes, of
        // which 16 are gathered.
        for (int p = 1; p <= std::min(passes, static_cast<float>(max_passes)); ++p)
            collect(0, std::min(to - static_cast<float>(p) * length, length), true);
        to = std::fmod(to, length);
    } else {
        // The time stops at the end. Later calls then gather from the end to the end, which is
        // empty, so the last events do not repeat.
        to = std::min(to, length);
        collect(from, to, fresh);
    }
    // The pass counts before the time, as an event at 0.1 of the second pass comes after one at
    // 0.9 of the first. The stable sort keeps events of equal time in their listed order.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.pass != b.pass ? a.pass < b.pass : a.time < b.time;
    });
    // The time and pose are written before any event is called, so that events see the new pose,
    // and what an event does through Play or Rebind is not overwritten by this state.
    stateTime = to;
    apply(s, index, to);
    const uint64_t play = plays_;
    for (const Due& d : due) {
        guarded(this, d.event->call.op.c_str(), [&] { d.event->call.invoke(); });
        // Events still waiting are dropped, not put off: they belong to a state that has been
        // left, or the animator is now off and its time has already moved past them. Returning
        // also keeps `next` from replacing a state that an event has just started.
        if (plays_ != play || !active_and_enabled()) return; // an event changed the state
    }
    // Time left over is not carried on. If the state ended 0.04 into a step of 0.1, the other 0.06
    // is lost, and the next state begins at 0 with the following advance.
    if (!s.loop && to >= length && !s.next.empty()) Play(s.next);
}

void Animator::late_update() {
    const Clock& c = engine().clock();
    advance(static_cast<float>(unscaledTime ? c.unscaled_delta : c.delta));
}

// Scene files and bindings use these texts as field and op names, so changing one breaks the data
// that holds it.
void Animator::declare(TypeBuilder<Animator>& t) {
    t.field("states", &Animator::states)
        .field("defaultState", &Animator::defaultState)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .field("currentState", &Animator::currentState)
        .field("stateTime", &Animator::stateTime)
        .op("Play", &Animator::Play)
        .op("Rebind", &Animator::Rebind);
}

} // namespace sky
