/*
 * Plays a list of timed steps as one coroutine, and gives the field system the JSON form of a
 * step. A step's JSON is checked first and assigned afterwards, and assigning relies on that check
 * for the value types. Playback waits before a step's call, not after it, and keeps its progress
 * in fields that outlast the coroutine.
 */
#include "platform/core/scripted_sequence.h"

#include "platform/core/guard.h"
#include "platform/core/reflect.h"

namespace sky {

template <> struct FieldCodec<ScriptStep> {
    static constexpr const char* kind = "a step {\"wait\", \"realtime\", \"call\"}";
    static Status check(const Json& v, const CheckContext& ctx) {
        if (!v.is_object())
            return Error{std::string("expected ") + kind + ", got " + detail::json_kind(v)};
        for (auto& [k, e] : v.items()) {
            Status err;
            if (k == "wait") {
                err = detail::check_number(e);
                // A Status reads as true on success, so the value is converted only once it is
                // known to be a number.
                if (err && e.get<double>() < 0) err = Error{"a wait cannot be negative"};
            } else if (k == "realtime") {
                if (!e.is_boolean()) err = Error{"expected true or false"};
            } else if (k == "call") {
                if (!e.is_null()) err = detail::check_binding(e, ctx);
            } else {
                err = Error{"unknown key"};
            }
            if (!err) return detail::prefixed("\"" + k + "\": ", std::move(err));
        }
        return {};
    }
    static void assign(ScriptStep& s, const Json& v, const BindContext& ctx) {
        // Keys left out must fall back to their defaults instead of keeping what the step held
        // before.
        s = {};
        if (v.contains("wait")) s.wait = v["wait"].get<double>();
        if (v.contains("realtime")) s.realtime = v["realtime"].get<bool>();
        if (v.contains("call") && !v["call"].is_null())
            s.call = detail::read_binding(v["call"], ctx);
    }
    static Json dump(const ScriptStep& s) {
        Json j = {{"wait", s.wait}, {"realtime", s.realtime}};
        if (!s.call.op.empty()) j["call"] = detail::dump_binding(s.call);
        return j;
    }
};

void ScriptedSequence::start() {
    if (playOnStart) start_sequence(Play(), "Play");
}

Sequence ScriptedSequence::Play() {
    playing = true;
    finished = false;
    stepIndex = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const ScriptStep& s = steps[i];
        if (s.realtime)
            co_await wait_realtime(s.wait);
        else
            co_await wait(s.wait);
        if (!steps[i].call.op.empty())
            guarded(this, steps[i].call.op.c_str(), [&] { steps[i].call.invoke(); });
        // Counted after the call, so while the second step's call runs this still reads 1.
        stepIndex = static_cast<int>(i) + 1;
    }
    playing = false;
    finished = true;
}

void ScriptedSequence::Stop() {
    // The name must match the one given in start(). A stopped coroutine does not reach the lines
    // after its loop, so playing is cleared here and finished is left as it was.
    stop_sequence(std::string_view("Play"));
    playing = false;
}

void ScriptedSequence::declare(TypeBuilder<ScriptedSequence>& t) {
    t.field("playOnStart", &ScriptedSequence::playOnStart)
        .field("steps", &ScriptedSequence::steps)
        .field("playing", &ScriptedSequence::playing)
        .field("finished", &ScriptedSequence::finished)
        .field("stepIndex", &ScriptedSequence::stepIndex)
        .op("Play", &ScriptedSequence::Play)
        .op("Stop", &ScriptedSequence::Stop);
}

} // namespace sky
