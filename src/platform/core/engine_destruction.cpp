// Destruction: marking, timed destroys, the end-of-frame flush, and what survives scene loads.

#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/log.h"

#include <algorithm>

namespace sky {

// Runs no callbacks; it just sets flags, which at once keep the tree from updates and from being
// woken.
void Engine::mark_dying(GameObject& o) {
    o.dying_ = true;
    for (auto& c : o.components_)
        c->dying_ = true;
    for (auto& ch : o.children_)
        mark_dying(*ch);
}

void Engine::destroy(GameObject& obj, double delay) {
    if (obj.dying_) return;
    if (delay > 0) {
        // Keeps a handle rather than a pointer, since the object may be gone by then. At game time
        // 10 with a delay of 2.5 it falls due at 12.5.
        timed_destroys_.push_back({obj.handle(), clock_.game_time + delay});
        return;
    }
    mark_dying(obj);
    destruction_pending_ = true;
}

void Engine::destroy_due() {
    for (auto it = timed_destroys_.begin(); it != timed_destroys_.end();) {
        // The tolerance keeps rounding in the summed frame times from putting the destroy off by a
        // frame.
        if (clock_.game_time + clock_epsilon >= it->due) {
            // Called without a delay, destroy adds nothing to timed_destroys_, so the iterator
            // stays valid.
            if (auto* o = static_cast<GameObject*>(Object::resolve(it->object))) destroy(*o);
            it = timed_destroys_.erase(it);
        } else {
            ++it;
        }
    }
}

void Engine::flush_destruction() {
    if (!destruction_pending_) return;
    // Cleared before callbacks run, so finding it set again afterwards means they marked more
    // objects.
    destruction_pending_ = false;
    // Collect the topmost marked objects of both scenes.
    std::vector<GameObject*> tops;
    std::vector<GameObject*> stack;
    for (Scene* s : {active_.get(), persistent_.get()})
        for (auto& r : s->roots_)
            stack.push_back(r.get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->dying_) {
            // The walk doesn't go below a marked object: its subtree is owned by it and leaves
            // with it.
            tops.push_back(o);
            continue;
        }
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
    if (tops.empty()) return;
    std::vector<std::unique_ptr<GameObject>> doomed;
    for (GameObject* o : tops) {
        // Ownership moves out of the parent's or scene's list first, so the dying are no longer
        // found there while their callbacks run.
        auto& from = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
        for (auto it = from.begin(); it != from.end(); ++it)
            if (it->get() == o) {
                doomed.push_back(std::move(*it));
                from.erase(it);
                break;
            }
    }
    destroy_now(doomed);
    // Callbacks of the dying may have marked more.
    if (destruction_pending_) flush_destruction();
}

// Tears down whole trees in passes: mark, drop scheduled work, on_disable for all, on_destroy for
// all, then free. Every object still exists in memory until the last callback has returned.
void Engine::destroy_now(std::vector<std::unique_ptr<GameObject>>& roots) {
    if (roots.empty()) return;
    std::vector<GameObject*> all;
    std::vector<GameObject*> stack;
    for (auto& r : roots)
        stack.push_back(r.get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        all.push_back(o);
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
    // Needed for callers that pass a scene's roots directly, where nothing has been marked yet;
    // the scheduler and list filters below go by this flag.
    for (GameObject* o : all)
        mark_dying(*o);
    scheduler_.forget([](const Component* c) { return c->dying_; });
    for (GameObject* o : all) {
        for (auto& cp : o->components_) {
            Component& c = *cp;
            if (c.enable_called_) {
                c.enable_called_ = false;
                guarded(&c, "on_disable", [&] { c.on_disable(); });
            }
        }
    }
    // A component that never awoke gets no on_destroy, and the object's own transform is skipped.
    for (GameObject* o : all)
        for (auto& cp : o->components_)
            if (cp->awoken_ && cp.get() != o->transform_)
                guarded(cp.get(), "on_destroy", [&] { cp->on_destroy(); });
    // on_disable / on_destroy may have started sequences or calls on the dying; drop them too.
    scheduler_.forget([](const Component* c) { return c->dying_; });
    // These lists hold raw pointers, so the dying must leave them before roots.clear() frees the
    // components.
    auto dead = [](Component* c) { return c->dying_; };
    std::erase_if(updaters_, dead);
    std::erase_if(fixed_updaters_, dead);
    std::erase_if(late_updaters_, dead);
    std::erase_if(pending_start_, dead);
    for (GameObject* o : all)
        o->active_in_hierarchy_ = false;
    roots.clear();
}

// Works on the root, as just roots are held by a scene; asking for a child moves the entire tree.
void Engine::dont_destroy_on_load(GameObject& obj) {
    GameObject* root = &obj;
    while (root->parent_)
        root = root->parent_;
    if (root->scene_ == persistent_.get()) return;
    if (root != &obj)
        log::warn("'{}' survives scene loads with its whole tree from '{}'", obj.name(),
                  root->name());
    auto& from = root->scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == root) {
            // Just the owning pointer moves. The object keeps its address, so pointers to it stay
            // good.
            persistent_->roots_.push_back(std::move(*it));
            from.erase(it);
            break;
        }
    }
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Each object records its scene, and flush_destruction uses a root's record to find the
        // list that owns it.
        o->scene_ = persistent_.get();
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
}

} // namespace sky
