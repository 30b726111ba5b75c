#pragma once
// Sequences and delayed calls of components, on the game and real clocks.

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/core/time.h"
#include "platform/core/type_info.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sky {

class Component;

/// One running top-level sequence and the innermost coroutine it is suspended in.
struct SequenceRunner {
    uint64_t id = 0;
    Ref<Component> owner; ///< empty once the owner is destroyed: the sequence then lapses
    std::string name;
    Sequence root;
    std::coroutine_handle<> current;
    WaitKind wait = WaitKind::none;
    double due = 0;
    uint64_t since_frame = 0;
    bool resuming = false;
    bool stop_requested = false;
    class Scheduler* scheduler = nullptr;

    void suspend(WaitKind kind, double seconds, std::coroutine_handle<> where);
    /// The owner, or nullptr once it is destroyed.
    Component* live_owner() const;
};

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();

    /// Starts `seq` owned by `owner` and runs its first step at once. Returns its id, or 0 when
    /// it finished within that first step.
    uint64_t start(Component& owner, Sequence seq, std::string name);
    bool running(uint64_t id) const { return runners_.count(id) != 0; }
    void stop(uint64_t id);
    /// Stops `owner`'s sequences started under `name` (all of them when `name` is empty).
    void stop(const Component& owner, std::string_view name = {});
    size_t count(const Component& owner, std::string_view name = {}) const;
    size_t sequence_count() const { return runners_.size(); }

    /// Schedules operation `op` of `owner` after `delay` seconds of game time (0: next frame).
    void invoke(Component& owner, std::string op, double delay);
    /// Cancels `owner`'s delayed calls of `op` (all of them when `op` is empty).
    void cancel(const Component& owner, std::string_view op = {});
    bool invoking(const Component& owner, std::string_view op = {}) const;
    size_t call_count() const { return calls_.size(); }

    /// The frame's step: due delayed calls first, then due sequences. What these start or
    /// schedule waits for a later frame.
    void run_due();
    /// Drops everything owned by components for which `dying` is true (without running it).
    template <typename Pred> void forget(Pred dying);
    void clear();

    const Clock& clock() const { return clock_; }

private:
    struct DelayedCall {
        uint64_t id;
        Handle target; ///< the component called; a destroyed one reads as empty
        std::string op;
        double due;
        uint64_t since_frame;
    };
    bool due(WaitKind kind, double due, uint64_t since_frame) const;
    /// The live component behind a delayed call's target, or nullptr once it is destroyed.
    static const Component* component_at(Handle h);
    void resume(SequenceRunner& r);
    void finish_if_done(uint64_t id);
    void erase(uint64_t id);

    const Clock& clock_;
    uint64_t next_id_ = 1;
    std::map<uint64_t, std::unique_ptr<SequenceRunner>> runners_; // in start order
    std::vector<DelayedCall> calls_;
    std::vector<std::unique_ptr<SequenceRunner>> graveyard_; // stopped while resuming
};

template <typename Pred> void Scheduler::forget(Pred dying) {
    for (auto it = runners_.begin(); it != runners_.end();) {
        const Component* owner = it->second->live_owner();
        if (!owner || dying(owner)) {
            if (it->second->resuming) {
                it->second->stop_requested = true;
                ++it;
            } else {
                it = runners_.erase(it);
            }
        } else {
            ++it;
        }
    }
    std::erase_if(calls_, [&](const DelayedCall& c) {
        const Component* owner = component_at(c.target);
        return !owner || dying(owner);
    });
}

} // namespace sky
