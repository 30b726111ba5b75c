// The frame: its order, the start pass and the fixed physics steps.

#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/type_info.h"

#include <algorithm>

namespace sky {

// One frame, in this order:
//   1. the clocks advance (game time by the time scale)
//   2. systems: input
//   3. start for components that have not started yet
//   4. physics steps, as many as the scaled time owes (capped): fixed_update of every
//      component, then the systems' physics step, which delivers trigger entry and exit
//   5. start for components activated during the physics steps
//   6. update
//   7. delayed calls that are due, then sequence steps that are due
//   8. late_update
//   9. destruction of what was marked (and of timed destroys now due)
//  10. a pending scene change
//  11. systems: render
// Every component callback and every system call runs guarded: one that throws is logged and the
// frame goes on with the next.
void Engine::frame(double unscaled_dt) {
    Clock& c = clock_;
    c.frame += 1;
    c.unscaled_delta = unscaled_dt;
    c.delta = unscaled_dt * c.time_scale;
    c.game_time += c.delta;
    c.real_time += unscaled_dt;

    for (System* s : systems_)
        guarded(nullptr, "system input", [&] { s->input(); });
    start_pass();
    run_fixed_steps();
    start_pass();
    each(
        updaters_, [](Component* x) { x->update(); }, "update");
    scheduler_.run_due();
    each(
        late_updaters_, [](Component* x) { x->late_update(); }, "late_update");

    destroy_due();
    flush_destruction();
    apply_scene_change();
    for (System* s : systems_)
        guarded(nullptr, "system render", [&] { s->render(); });
}

void Engine::run_fixed_steps() {
    Clock& c = clock_;
    const double frame_delta = c.delta;
    int steps = 0;
    while (c.fixed_time + c.fixed_step <= c.game_time + clock_epsilon) {
        if (steps == c.max_steps_per_frame) {
            c.fixed_time = c.game_time; // too far behind: drop what is owed
            break;
        }
        c.fixed_time += c.fixed_step;
        c.in_fixed_step = true;
        c.delta = c.fixed_step;
        each(
            fixed_updaters_, [](Component* x) { x->fixed_update(); }, "fixed_update");
        for (System* s : systems_)
            guarded(nullptr, "system physics step", [&] { s->physics_step(c.fixed_step); });
        c.in_fixed_step = false;
        ++steps;
    }
    c.delta = frame_delta;
}

void Engine::refresh(Roster& list) const {
    if (list.activity != activity_) {
        list.live.clear();
        list.scanned = 0;
        list.activity = activity_;
    }
    // On an object active in the hierarchy and not being destroyed: worth a look by the passes.
    for (; list.scanned < list.all.size(); ++list.scanned)
        if (const Component* c = list.all[list.scanned];
            c && !c->dying_ && c->object_->active_in_hierarchy_)
            list.live.push_back(static_cast<uint32_t>(list.scanned));
}

size_t Engine::resume(const Roster& list, uint32_t at) {
    return static_cast<size_t>(std::upper_bound(list.live.begin(), list.live.end(), at) -
                               list.live.begin());
}

template <typename Fn> void Engine::each(Roster& list, Fn fn, const char* what) {
    // Components added while the list is walked start on the next pass. A callback that wakes or
    // stops objects changes which are live: the walk goes on after the one it was at.
    const size_t n = list.all.size();
    refresh(list);
    for (size_t i = 0; i < list.live.size();) {
        const uint32_t at = list.live[i];
        if (at >= n) break;
        Component* x = list.all[at];
        if (x->started_ && x->active_and_enabled()) {
            guarded(x, what, [&] { fn(x); });
            if (list.activity != activity_) {
                refresh(list);
                i = resume(list, at);
                continue;
            }
        }
        ++i;
    }
}

void Engine::start_pass() {
    // Only the waiting components on active objects are looked at; those on inactive objects
    // (every inactive level's) come into view when their object wakes. A started one leaves a
    // hole in its place, and the holes are closed up once they are many. Starts may wake objects
    // and add components, which start in this same pass.
    Roster& list = pending_start_;
    // Nothing joined, woke or was enabled since the last pass: none of the waiting can start.
    if (enables_ == enables_started_ && list.activity == activity_ &&
        list.scanned == list.all.size())
        return;
    enables_started_ = enables_;
    refresh(list);
    for (size_t i = 0; i < list.live.size();) {
        const uint32_t at = list.live[i];
        Component* x = list.all[at];
        ++i;
        if (!x) continue;
        if (x->dying_ || x->started_) {
            list.all[at] = nullptr;
            ++list.holes;
            continue;
        }
        if (!x->active_and_enabled()) continue;
        x->started_ = true;
        list.all[at] = nullptr;
        ++list.holes;
        guarded(x, "start", [&] { x->start(); });
        if (list.activity != activity_ || list.scanned != list.all.size()) {
            refresh(list);
            i = resume(list, at);
        }
    }
    std::erase_if(list.live, [&](uint32_t at) { return list.all[at] == nullptr; });
    if (list.holes > 64 && list.holes * 4 > list.all.size()) {
        std::erase(list.all, nullptr);
        list.holes = 0;
        list.activity = 0; // the indices moved
    }
}

void Engine::register_component(Component& c) {
    ++structure_;
    const TypeInfo& t = c.type();
    if (t.has_update) updaters_.all.push_back(&c);
    if (t.has_fixed_update) fixed_updaters_.all.push_back(&c);
    if (t.has_late_update) late_updaters_.all.push_back(&c);
    if (!c.started_) pending_start_.all.push_back(&c);
}

} // namespace sky
