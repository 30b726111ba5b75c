/*
 * Runs coroutine sequences and delayed calls on behalf of components, measured against one clock.
 * start() runs a sequence's first step at once; after that suspend() records what the sequence
 * waits for, and run_due() resumes it once due() agrees. resume() passes each finished step to
 * finish_if_done(), which decides whether the runner stays in runners_. A runner in the middle of
 * a step is only marked for stopping, so its coroutine is not destroyed while it runs.
 */
#include "platform/core/scheduler.h"

#include "platform/core/component.h"
#include "platform/core/guard.h"
#include "platform/core/log.h"

#include <algorithm>

namespace sky {

// Turns a relative wait into an absolute time: at game_time 12.5, a game_time wait of 2 seconds
// gets due 14.5. The resume point is kept apart from the root, so the coroutine that waits need
// not be the root one.
void SequenceRunner::suspend(WaitKind kind, double seconds, std::coroutine_handle<> where) {
    const Clock& c = scheduler->clock();
    wait = kind;
    current = where;
    since_frame = c.frame;
    switch (kind) {
    case WaitKind::game_time:
        due = c.game_time + seconds;
        break;
    case WaitKind::real_time:
        due = c.real_time + seconds;
        break;
    default:
        due = 0;
        break;
    }
}

Component* SequenceRunner::live_owner() const {
    return owner.get();
}

Scheduler::~Scheduler() {
    clear();
}

// The epsilon absorbs rounding in summed frame times: ten steps of 0.1 add up to slightly less
// than 1.0, yet should satisfy a wait until 1.0.
bool Scheduler::due(WaitKind kind, double at, uint64_t since_frame) const {
    if (clock_.frame <= since_frame) return false; // every wait lasts into a later frame
    switch (kind) {
    case WaitKind::game_time:
        return clock_.game_time + clock_epsilon >= at;
    case WaitKind::real_time:
        return clock_.real_time + clock_epsilon >= at;
    case WaitKind::next_frame:
        return true;
    case WaitKind::none:
        return false;
    }
    return false;
}

// Returns 0 when no runner is left to stop, either because the sequence was empty or because it
// ended during its first step.
uint64_t Scheduler::start(Component& owner, Sequence seq, std::string name) {
    if (!seq) return 0;
    auto r = std::make_unique<SequenceRunner>();
    r->id = next_id_++;
    r->owner = &owner;
    r->name = std::move(name);
    r->scheduler = this;
    r->root = std::move(seq);
    r->root.handle().promise().runner = r.get();
    r->current = r->root.handle();
    SequenceRunner& ref = *r;
    // Copied out because resume() may erase the runner, which leaves both `r` and `ref` unusable.
    const uint64_t id = r->id;
    runners_.emplace(id, std::move(r));
    resume(ref); // the first step runs at once
    if (!runners_.count(id)) return 0;
    return id;
}

void Scheduler::resume(SequenceRunner& r) {
    const uint64_t id = r.id;
    if (!r.owner) { // destroyed without its sequences being dropped: nothing of it may run
        erase(id);
        return;
    }
    // Cleared before the step so that finish_if_done() can tell whether the step went through
    // suspend().
    r.wait = WaitKind::none;
    r.resuming = true;
    r.current.resume();
    r.resuming = false;
    finish_if_done(id);
}

// The order of the tests matters: a sequence that ended with an error is reported even if a stop
// was also requested.
void Scheduler::finish_if_done(uint64_t id) {
    auto it = runners_.find(id);
    if (it == runners_.end()) return;
    SequenceRunner& r = *it->second;
    if (r.root.done()) {
        if (auto err = r.root.handle().promise().error) {
            report_exception(err, r.owner.get(), "sequence '" + r.name + "'");
        }
        runners_.erase(it);
    } else if (r.stop_requested) {
        runners_.erase(it);
    } else if (r.wait == WaitKind::none) {
        const Component* owner = r.owner.get();
        log::error("sequence '{}' of {} suspended on something that is not a wait; stopped", r.name,
                   owner ? owner->describe() : "a destroyed component");
        runners_.erase(it);
    }
}

void Scheduler::erase(uint64_t id) {
    auto it = runners_.find(id);
    if (it == runners_.end()) return;
    // Destroying a coroutine that is executing is undefined behaviour, so a sequence that stops
    // itself is only marked here.
    if (it->second->resuming) {
        it->second->stop_requested = true; // destroyed when it next suspends
    } else {
        runners_.erase(it);
    }
}

void Scheduler::stop(uint64_t id) {
    erase(id);
}

void Scheduler::stop(const Component& owner, std::string_view name) {
    // Ids are gathered first because erase() removes entries from the map being walked. An empty
    // name matches every sequence of the owner.
    std::vector<uint64_t> ids;
    for (auto& [id, r] : runners_)
        if (r->owner.handle() == owner.handle() && (name.empty() || r->name == name))
            ids.push_back(id);
    for (uint64_t id : ids)
        erase(id);
}

size_t Scheduler::count(const Component& owner, std::string_view name) const {
    size_t n = 0;
    for (auto& [id, r] : runners_)
        if (r->owner.handle() == owner.handle() && !r->stop_requested &&
            (name.empty() || r->name == name))
            ++n;
    return n;
}

// A negative delay counts as zero, and even zero waits for a later frame: a call made in frame 7
// runs in frame 8 at the earliest.
void Scheduler::invoke(Component& owner, std::string op, double delay) {
    calls_.push_back({next_id_++, owner.handle(), std::move(op),
                      clock_.game_time + std::max(0.0, delay), clock_.frame});
}

const Component* Scheduler::component_at(Handle h) {
    return static_cast<const Component*>(Object::resolve(h));
}

void Scheduler::cancel(const Component& owner, std::string_view op) {
    std::erase_if(calls_, [&](const DelayedCall& c) {
        return c.target == owner.handle() && (op.empty() || c.op == op);
    });
}

bool Scheduler::invoking(const Component& owner, std::string_view op) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        return c.target == owner.handle() && (op.empty() || c.op == op);
    });
}

void Scheduler::run_due() {
    // Collect first: what the calls and steps start or schedule waits for a later frame.
    std::vector<DelayedCall> due_calls;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (due(WaitKind::game_time, it->due, it->since_frame)) {
            due_calls.push_back(std::move(*it));
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
    // Calls run by due time, and the stable sort keeps equal times in the order they were
    // scheduled.
    std::stable_sort(due_calls.begin(), due_calls.end(),
                     [](const DelayedCall& a, const DelayedCall& b) { return a.due < b.due; });
    std::vector<uint64_t> due_ids;
    for (auto& [id, r] : runners_)
        if (!r->stop_requested && due(r->wait, r->due, r->since_frame)) due_ids.push_back(id);

    for (const DelayedCall& c : due_calls) {
        auto* target = static_cast<Component*>(Object::resolve(c.target));
        if (!target) continue; // destroyed: the call lapses
        guarded(target, c.op.c_str(), [&] {
            if (const Status called = call_op(*target, c.op); !called)
                log::error("delayed call on {}: {}", target->describe(), called.error().message);
        });
    }
    for (uint64_t id : due_ids) {
        // Looked up again by id, since a delayed call or an earlier step may have stopped or
        // erased this runner after it was collected.
        auto it = runners_.find(id);
        if (it == runners_.end() || it->second->stop_requested) continue;
        resume(*it->second);
    }
}

void Scheduler::clear() {
    // Runners stopped while resuming are dropped by their resume() when it returns.
    for (auto it = runners_.begin(); it != runners_.end();) {
        if (it->second->resuming) {
            it->second->stop_requested = true;
            ++it;
        } else {
            it = runners_.erase(it);
        }
    }
    calls_.clear();
}

} // namespace sky
