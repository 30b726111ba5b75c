// Activation: waking an object tree (awake, on_enable) and stopping one (on_disable, its
// sequences end).

#include "platform/core/engine.h"
#include "platform/core/guard.h"

namespace sky {

void Engine::wake_components(GameObject& o) {
    // Indexed, with the size read again each round, because a callback may add components while
    // this runs.
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        if (!o.active_in_hierarchy()) return; // a callback deactivated the object
        // Set before the call, so a nested wake from inside awake cannot run it a second time.
        if (!c.awoken_) {
            c.awoken_ = true;
            guarded(&c, "awake", [&] { c.awake(); });
        }
        // Tested afresh because awake may have disabled the component, deactivated the object or
        // destroyed it.
        if (c.enabled() && !c.enable_called_ && o.active_in_hierarchy() && !c.dying_) {
            c.enable_called_ = true;
            guarded(&c, "on_enable", [&] { c.on_enable(); });
        }
    }
}

void Engine::wake(GameObject& o) {
    // A child whose own flag is off ends the descent here, so its whole subtree stays asleep.
    if (o.active_in_hierarchy_ || !o.active_self_ || o.dying_) return;
    o.active_in_hierarchy_ = true;
    ++activity_;
    wake_components(o);
    for (size_t i = 0; i < o.children_.size(); ++i) {
        // Callbacks may have deactivated this object; waking more children would leave them active
        // under an inactive parent.
        if (!o.active_in_hierarchy_) return;
        wake(*o.children_[i]);
    }
}

void Engine::activate_tree(GameObject& o) {
    const bool parent_active = o.parent_ ? o.parent_->active_in_hierarchy_ : true;
    const bool should = o.active_self_ && parent_active && !o.dying_;
    if (should == o.active_in_hierarchy_) return;
    if (should) {
        wake(o);
        return;
    }
    // Going inactive: every object below that was active stops, its sequences end.
    ++activity_;
    // Flags are cleared over the whole tree before any callback, so each on_disable already sees
    // all of it inactive. Children are pushed in reverse to keep scene order: for A and B, B is
    // pushed first, and A pops with its descendants before B.
    std::vector<GameObject*> stack{&o};
    std::vector<GameObject*> order;
    while (!stack.empty()) {
        GameObject* x = stack.back();
        stack.pop_back();
        if (!x->active_in_hierarchy_) continue;
        x->active_in_hierarchy_ = false;
        order.push_back(x);
        for (auto it = x->children_.rbegin(); it != x->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    for (GameObject* x : order) {
        for (auto& cp : x->components_) {
            Component& c = *cp;
            // Outside the test below, since a disabled component may have sequences running too.
            scheduler_.stop(c);
            if (c.enable_called_) {
                c.enable_called_ = false;
                guarded(&c, "on_disable", [&] { c.on_disable(); });
            }
        }
    }
}

} // namespace sky
