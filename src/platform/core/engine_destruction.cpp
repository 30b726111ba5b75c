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
        timed_destroys_.push_back({obj.handle(), clock_.game_time + delay});
        return;
    }
    mark_dying(obj);
    doomed_.push_back(obj.handle());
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
    destruction_pending_ = false;
    // The topmost marked objects of both scenes, in the order a walk of the scenes from their
    // last root down meets them: the persistent scene first, then later roots and later children
    // before earlier ones. Found from the objects that destroy marked, not by walking every
    // object of the scenes.
    struct Top {
        GameObject* object;
        std::vector<size_t> path; // the persistent scene as 1, the active one as 0, then indices
    };
    std::vector<Top> tops;
    std::vector<Handle> marked = std::move(doomed_);
    doomed_.clear();
    for (Handle h : marked) {
        auto* o = static_cast<GameObject*>(Object::resolve(h));
        if (!o || !o->dying_) continue;
        bool top = true;
        for (const GameObject* p = o->parent_; p && top; p = p->parent_)
            top = !p->dying_;
        if (!top) continue;
        Top t{o, {}};
        const GameObject* x = o;
        for (; x->parent_; x = x->parent_) {
            const auto& siblings = x->parent_->children_;
            for (size_t i = 0; i < siblings.size(); ++i)
                if (siblings[i].get() == x) t.path.push_back(i);
        }
        const Scene* scene = x->scene_;
        if (scene != active_.get() && scene != persistent_.get()) continue;
        const auto& roots = scene->roots_;
        size_t i = 0;
        while (i < roots.size() && roots[i].get() != x)
            ++i;
        if (i == roots.size()) continue;
        t.path.push_back(i);
        t.path.push_back(scene == persistent_.get() ? 1 : 0);
        std::reverse(t.path.begin(), t.path.end());
        if (std::none_of(tops.begin(), tops.end(), [o](const Top& y) { return y.object == o; }))
            tops.push_back(std::move(t));
    }
    if (tops.empty()) return;
    std::sort(tops.begin(), tops.end(), [](const Top& a, const Top& b) { return a.path > b.path; });
    std::vector<std::unique_ptr<GameObject>> doomed;
    for (const Top& t : tops) {
        GameObject* o = t.object;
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
    for (GameObject* o : all)
        for (auto& cp : o->components_)
            if (cp->awoken_ && cp.get() != o->transform_)
                guarded(cp.get(), "on_destroy", [&] { cp->on_destroy(); });
    // on_disable / on_destroy may have started sequences or calls on the dying; drop them too.
    scheduler_.forget([](const Component* c) { return c->dying_; });
    auto dead = [](Component* c) { return !c || c->dying_; };
    for (Roster* list : {&updaters_, &fixed_updaters_, &late_updaters_, &pending_start_}) {
        std::erase_if(list->all, dead);
        list->holes = 0;
    }
    ++activity_; // the rosters' indices moved
    ++structure_;
    destroyed_ += all.size();
    for (GameObject* o : all)
        o->active_in_hierarchy_ = false;
    roots.clear();
}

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
            persistent_->roots_.push_back(std::move(*it));
            from.erase(it);
            break;
        }
    }
    ++structure_; // the tree now comes after the scene's in a walk
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = persistent_.get();
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
}

} // namespace sky
