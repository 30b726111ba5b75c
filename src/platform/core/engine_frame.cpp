// The frame: its order, the start pass and the fixed physics steps.

#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/type_info.h"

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

template <typename Fn> void Engine::each(std::vector<Component*>& list, Fn fn, const char* what) {
    // Components added while the list is walked start on the next pass.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* x = list[i];
        if (x->started_ && x->active_and_enabled()) guarded(x, what, [&] { fn(x); });
    }
}

void Engine::start_pass() {
    // Those still waiting (inactive or disabled) are kept in place, in their order, without a
    // second list: the inactive levels' components wait here every frame. Index loop: starts
    // may add components, which start in this same pass.
    size_t kept = 0;
    for (size_t i = 0; i < pending_start_.size(); ++i) {
        Component* x = pending_start_[i];
        if (x->dying_ || x->started_) continue;
        if (!x->active_and_enabled()) {
            pending_start_[kept++] = x;
            continue;
        }
        x->started_ = true;
        guarded(x, "start", [&] { x->start(); });
    }
    pending_start_.resize(kept);
}

void Engine::register_component(Component& c) {
    const TypeInfo& t = c.type();
    if (t.has_update) updaters_.push_back(&c);
    if (t.has_fixed_update) fixed_updaters_.push_back(&c);
    if (t.has_late_update) late_updaters_.push_back(&c);
    if (!c.started_) pending_start_.push_back(&c);
}

} // namespace sky
