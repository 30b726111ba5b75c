#include "platform/core/engine.h"

#include "platform/core/guard.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_file.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace sky {

namespace {
Engine* g_current = nullptr;

// Resolves object paths while a scene or a template copy is built. Inside a template copy a
// path that starts with the template's name points into the copy.
class BuildContext final : public BindContext {
public:
    BuildContext(const Scene& scene, const SceneDesc* desc, GameObject* copy_root)
        : scene_(scene), desc_(desc), copy_root_(copy_root) {}
    GameObject* find_object(std::string_view path) const override {
        if (copy_root_) {
            // The copy first, then the scene: the same order in which the file was checked.
            const std::string_view root = copy_root_->name();
            if (path == root) return copy_root_;
            if (path.size() > root.size() && path.substr(0, root.size()) == root &&
                path[root.size()] == '/')
                if (GameObject* inside = copy_root_->find_child(path.substr(root.size() + 1)))
                    return inside;
            return scene_.find_path(path);
        }
        // A whole scene: every path of it in one index, made at the first lookup, so that a
        // scene binds its references in time in step with its size. The first object of a path
        // wins, as in find_path; a path the index lacks is looked up as usual.
        if (paths_.empty()) index(scene_.roots(), "");
        auto it = paths_.find(std::string(path));
        return it != paths_.end() ? it->second : scene_.find_path(path);
    }
    std::shared_ptr<const ObjectTemplate> find_template(std::string_view name) const override {
        if (!desc_) return nullptr;
        auto it = desc_->templates.find(name);
        return it == desc_->templates.end() ? nullptr : it->second;
    }

private:
    void index(const std::vector<std::unique_ptr<GameObject>>& objects,
               const std::string& parent) const {
        for (auto& o : objects) {
            std::string path = parent.empty() ? o->name() : parent + "/" + o->name();
            paths_.emplace(path, o.get());
            index(o->children(), path);
        }
    }

    const Scene& scene_;
    const SceneDesc* desc_;
    GameObject* copy_root_;
    mutable std::unordered_map<std::string, GameObject*> paths_;
};
} // namespace

// ---- Scene ----

GameObject* Scene::find_path(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* found = r->find_child(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

std::shared_ptr<const ObjectTemplate> Scene::find_template(std::string_view name) const {
    if (!desc_) return nullptr;
    auto it = desc_->templates.find(name);
    return it == desc_->templates.end() ? nullptr : it->second;
}

std::string object_path(const GameObject& obj) {
    const Scene* s = obj.scene();
    if (s && &obj.engine().persistent_scene() == s)
        return std::string(Engine::persistent_root) + "/" + obj.path();
    return obj.path();
}

// ---- Engine ----

Engine::Engine() {
    assert(!g_current && "only one Engine may exist at a time");
    g_current = this;
    active_ = std::make_unique<Scene>();
    active_->name_ = "Empty";
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = persistent_root;
}

Engine::~Engine() {
    for (auto& p : pending_)
        if (p.future.valid()) p.future.wait();
    destroy_now(active_->roots_);
    destroy_now(persistent_->roots_);
    scheduler_.clear();
    g_current = nullptr;
}

Engine& Engine::current() {
    assert(g_current && "no Engine exists");
    return *g_current;
}

Engine* Engine::current_or_null() {
    return g_current;
}

void Engine::remove_system(System* s) {
    std::erase(systems_, s);
}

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
void Engine::frame(double unscaled_dt) {
    Clock& c = clock_;
    c.frame += 1;
    c.unscaled_delta = unscaled_dt;
    c.delta = unscaled_dt * c.time_scale;
    c.game_time += c.delta;
    c.real_time += unscaled_dt;

    for (System* s : systems_)
        s->input();
    start_pass();
    run_fixed_steps();
    start_pass();
    each(
        updaters_, [](Component* x) { x->update(); }, "update");
    scheduler_.run_due();
    each(
        late_updaters_, [](Component* x) { x->late_update(); }, "late_update");

    if (!timed_destroys_.empty()) {
        for (auto it = timed_destroys_.begin(); it != timed_destroys_.end();) {
            if (c.game_time + clock_epsilon >= it->due) {
                if (auto* o = static_cast<GameObject*>(Object::resolve(it->object))) destroy(*o);
                it = timed_destroys_.erase(it);
            } else {
                ++it;
            }
        }
    }
    flush_destruction();
    apply_scene_change();
    for (System* s : systems_)
        s->render();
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
            s->physics_step(c.fixed_step);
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
    std::vector<Component*> waiting;
    // Index loop: starts may add components, which start in this same pass.
    for (size_t i = 0; i < pending_start_.size(); ++i) {
        Component* x = pending_start_[i];
        if (x->dying_ || x->started_) continue;
        if (!x->active_and_enabled()) {
            waiting.push_back(x);
            continue;
        }
        x->started_ = true;
        guarded(x, "start", [&] { x->start(); });
    }
    pending_start_.swap(waiting);
}

void Engine::register_component(Component& c) {
    const TypeInfo& t = c.type();
    if (t.has_update) updaters_.push_back(&c);
    if (t.has_fixed_update) fixed_updaters_.push_back(&c);
    if (t.has_late_update) late_updaters_.push_back(&c);
    if (!c.started_) pending_start_.push_back(&c);
}

// ---- activation ----

namespace {
// Builds an object tree without waking it; `made` collects (component, desc) pairs to bind.
std::unique_ptr<GameObject>
build_tree(Engine& engine, Scene& scene, const ObjectDesc& d, GameObject* parent,
           std::vector<std::pair<Component*, const ComponentDesc*>>& made,
           GameObject* (*make)(Engine&, Scene&, const std::string&));
} // namespace

struct EngineAccess {
    static void wake_components(GameObject& o) {
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component& c = *o.components()[i];
            if (!o.active_in_hierarchy()) return; // a callback deactivated the object
            if (!c.awoken_) {
                c.awoken_ = true;
                guarded(&c, "awake", [&] { c.awake(); });
            }
            if (c.enabled() && !c.enable_called_ && o.active_in_hierarchy() && !c.dying_) {
                c.enable_called_ = true;
                guarded(&c, "on_enable", [&] { c.on_enable(); });
            }
        }
    }
    static GameObject* make(Engine& e, Scene& s, const std::string& name) {
        return new GameObject(e, s, name);
    }
    static void place(GameObject& o, const ObjectDesc& d, GameObject* parent) {
        o.tag_ = d.tag;
        o.layer_ = d.layer;
        o.active_self_ = d.active;
        o.parent_ = parent;
        o.transform().local_position = d.position;
        o.transform().local_rotation = d.rotation;
        o.transform().local_scale = d.scale;
    }
    static void add_child(GameObject& parent, std::unique_ptr<GameObject> child) {
        parent.children_.push_back(std::move(child));
    }
    static Component& attach(Engine& e, GameObject& o, const ComponentDesc& cd) {
        std::unique_ptr<Component> c = cd.type->create();
        c->object_ = &o;
        c->type_ = cd.type;
        c->enabled_ = cd.enabled;
        Component& ref = *c;
        o.components_.push_back(std::move(c));
        e.register_component(ref);
        return ref;
    }
};

void Engine::wake(GameObject& o) {
    if (o.active_in_hierarchy_ || !o.active_self_ || o.dying_) return;
    o.active_in_hierarchy_ = true;
    EngineAccess::wake_components(o);
    for (size_t i = 0; i < o.children_.size(); ++i) {
        if (!o.active_in_hierarchy_) return;
        wake(*o.children_[i]);
    }
}

void Engine::activate_tree(GameObject& o, bool /*on*/) {
    const bool parent_active = o.parent_ ? o.parent_->active_in_hierarchy_ : true;
    const bool should = o.active_self_ && parent_active && !o.dying_;
    if (should == o.active_in_hierarchy_) return;
    if (should) {
        wake(o);
        return;
    }
    // Going inactive: every object below that was active stops, its sequences end.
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
            scheduler_.stop(c);
            if (c.enable_called_) {
                c.enable_called_ = false;
                guarded(&c, "on_disable", [&] { c.on_disable(); });
            }
        }
    }
}

// ---- objects ----

GameObject& Engine::create_object(std::string name, GameObject* parent) {
    Scene& scene = parent ? *parent->scene_ : *active_;
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, scene, std::move(name)));
    GameObject& ref = *obj;
    ref.parent_ = parent;
    (parent ? parent->children_ : scene.roots_).push_back(std::move(obj));
    activate_tree(ref, true);
    return ref;
}

namespace {
std::unique_ptr<GameObject>
build_tree(Engine& engine, Scene& scene, const ObjectDesc& d, GameObject* parent,
           std::vector<std::pair<Component*, const ComponentDesc*>>& made,
           GameObject* (*make)(Engine&, Scene&, const std::string&)) {
    std::unique_ptr<GameObject> o(make(engine, scene, d.name));
    EngineAccess::place(*o, d, parent);
    for (const ComponentDesc& cd : d.components)
        made.emplace_back(&EngineAccess::attach(engine, *o, cd), &cd);
    for (const ObjectDesc& cd : d.children)
        EngineAccess::add_child(*o, build_tree(engine, scene, cd, o.get(), made, make));
    return o;
}

void bind_fields(const std::vector<std::pair<Component*, const ComponentDesc*>>& made,
                 const BindContext& ctx) {
    for (auto& [c, cd] : made) {
        for (auto& [name, value] : cd->fields.items()) {
            const FieldInfo* f = cd->type->find_field(name);
            assert(f && "fields were checked when the file was read");
            f->assign(*c, value, ctx);
        }
    }
}
} // namespace

GameObject& Engine::instantiate(const ObjectTemplate& t, GameObject* parent) {
    Scene& scene = parent ? *parent->scene_ : *active_;
    std::vector<std::pair<Component*, const ComponentDesc*>> made;
    std::unique_ptr<GameObject> root =
        build_tree(*this, scene, t.root, parent, made, &EngineAccess::make);
    GameObject& ref = *root;
    // Scene paths resolve in the active scene; template names in the template's own file, which
    // may be an earlier scene's when a surviving object keeps the template.
    const std::shared_ptr<const SceneDesc> own_file = t.scene.lock();
    BuildContext ctx(*active_, own_file.get(), &ref);
    bind_fields(made, ctx);
    (parent ? parent->children_ : scene.roots_).push_back(std::move(root));
    activate_tree(ref, ref.active_self_);
    return ref;
}

GameObject& Engine::instantiate(const ObjectTemplate& t, const Vec3& position, const Quat& rotation,
                                GameObject* parent) {
    GameObject& o = instantiate(t, parent);
    o.transform().set_pose(position, rotation);
    return o;
}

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
    destruction_pending_ = true;
}

void Engine::flush_destruction() {
    if (!destruction_pending_) return;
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
            tops.push_back(o);
            continue;
        }
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
    if (tops.empty()) return;
    std::vector<std::unique_ptr<GameObject>> doomed;
    for (GameObject* o : tops) {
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
    auto dead = [](Component* c) { return c->dying_; };
    std::erase_if(updaters_, dead);
    std::erase_if(fixed_updaters_, dead);
    std::erase_if(late_updaters_, dead);
    std::erase_if(pending_start_, dead);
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
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = persistent_.get();
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
}

namespace {
template <typename Fn> void walk(const Scene& s, Fn&& fn) {
    std::vector<GameObject*> stack;
    for (auto it = s.roots().rbegin(); it != s.roots().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!fn(*o)) return;
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            stack.push_back(it->get());
    }
}
} // namespace

GameObject* Engine::find(std::string_view name) const {
    GameObject* found = nullptr;
    for (const Scene* s : {active_.get(), persistent_.get()}) {
        walk(*s, [&](GameObject& o) {
            if (o.active_in_hierarchy() && !o.dying_ && o.name() == name) found = &o;
            return !found;
        });
        if (found) return found;
    }
    return nullptr;
}

GameObject* Engine::find_with_tag(std::string_view tag) const {
    auto all = find_all_with_tag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Engine::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const Scene* s : {active_.get(), persistent_.get()})
        walk(*s, [&](GameObject& o) {
            if (o.active_in_hierarchy() && !o.dying_ && o.tag() == tag) out.push_back(&o);
            return true;
        });
    return out;
}

std::vector<GameObject*> Engine::find_all_named(std::string_view name) const {
    std::vector<GameObject*> out;
    for (const Scene* s : {active_.get(), persistent_.get()})
        walk(*s, [&](GameObject& o) {
            if (o.name() == name) out.push_back(&o);
            return true;
        });
    return out;
}

GameObject* Engine::find_path(std::string_view path) const {
    const std::string_view prefix = persistent_root;
    if (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
        path[prefix.size()] == '/')
        return persistent_->find_path(path.substr(prefix.size() + 1));
    return active_->find_path(path);
}

std::vector<Component*> Engine::find_components(const TypeInfo& type) const {
    std::vector<Component*> out;
    for (const Scene* s : {active_.get(), persistent_.get()})
        walk(*s, [&](GameObject& o) {
            for (auto& c : o.components())
                if (!c->dying_ && c->type().is_a(type)) out.push_back(c.get());
            return true;
        });
    return out;
}

size_t Engine::object_count() const {
    size_t n = 0;
    for (const Scene* s : {active_.get(), persistent_.get()})
        walk(*s, [&](GameObject&) {
            ++n;
            return true;
        });
    return n;
}

// ---- scenes ----

void Engine::set_scene_list(std::vector<SceneEntry> indexed, std::vector<SceneEntry> extra) {
    indexed_ = std::move(indexed);
    extra_ = std::move(extra);
}

const SceneEntry* Engine::entry_by_name(std::string_view name, int* index) const {
    for (size_t i = 0; i < indexed_.size(); ++i)
        if (indexed_[i].name == name) {
            *index = static_cast<int>(i);
            return &indexed_[i];
        }
    for (const SceneEntry& e : extra_)
        if (e.name == name) {
            *index = -1;
            return &e;
        }
    return nullptr;
}

Status Engine::load_scene(int index) {
    if (index < 0 || index >= static_cast<int>(indexed_.size()))
        return Error{"no scene with index " + std::to_string(index) + " in the scene list"};
    auto desc = read_scene_file(indexed_[index].file);
    if (!desc) {
        log::error("scene {} not loaded: {}", index, desc.error().message);
        return desc.error();
    }
    pending_.push_back({std::move(desc).value(), {}, index, indexed_[index].name});
    return {};
}

Status Engine::load_scene(std::string_view name) {
    int index = -1;
    const SceneEntry* e = entry_by_name(name, &index);
    if (!e) return Error{"no scene named '" + std::string(name) + "' in the scene list"};
    if (index >= 0) return load_scene(index);
    auto desc = read_scene_file(e->file);
    if (!desc) {
        log::error("scene '{}' not loaded: {}", name, desc.error().message);
        return desc.error();
    }
    pending_.push_back({std::move(desc).value(), {}, -1, e->name});
    return {};
}

Status Engine::load_scene_file(const std::filesystem::path& file, int build_index) {
    auto desc = read_scene_file(file);
    if (!desc) return desc.error();
    pending_.push_back({std::move(desc).value(), {}, build_index, {}});
    return {};
}

void Engine::load_scene(std::shared_ptr<const SceneDesc> desc, int build_index) {
    pending_.push_back({std::move(desc), {}, build_index, {}});
}

Status Engine::load_scene_async(int index) {
    if (index < 0 || index >= static_cast<int>(indexed_.size()))
        return Error{"no scene with index " + std::to_string(index) + " in the scene list"};
    PendingLoad p;
    p.build_index = index;
    p.name = indexed_[index].name;
    p.future = std::async(std::launch::async,
                          [file = indexed_[index].file] { return read_scene_file(file); });
    pending_.push_back(std::move(p));
    return {};
}

void Engine::wait_for_background_loads() {
    for (auto& p : pending_)
        if (p.future.valid()) p.future.wait();
}

void Engine::apply_scene_change() {
    while (!pending_.empty()) {
        // Loads replace the scene in the order they were asked for; a background load that is
        // not read yet holds back the ones behind it.
        PendingLoad& p = pending_.front();
        std::shared_ptr<const SceneDesc> desc = p.desc;
        if (p.future.valid()) {
            if (p.future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
            auto r = p.future.get();
            if (!r) {
                log::error("background load of scene {} failed: {}", p.build_index,
                           r.error().message);
                pending_.erase(pending_.begin());
                continue;
            }
            desc = std::move(r).value();
        }
        const int index = p.build_index;
        std::string name = p.name.empty() ? desc->name : p.name;
        pending_.erase(pending_.begin());
        replace_scene(std::move(desc), index);
        active_->name_ = std::move(name);
    }
}

void Engine::replace_scene(std::shared_ptr<const SceneDesc> desc, int build_index) {
    for (System* s : systems_)
        s->scene_unloading(*active_);
    destroy_now(active_->roots_);
    auto scene = std::make_unique<Scene>();
    scene->name_ = desc->name;
    scene->build_index_ = build_index;
    scene->desc_ = desc;
    active_ = std::move(scene);

    std::vector<std::pair<Component*, const ComponentDesc*>> made;
    for (const ObjectDesc& d : desc->roots)
        active_->roots_.push_back(
            build_tree(*this, *active_, d, nullptr, made, &EngineAccess::make));
    BuildContext ctx(*active_, desc.get(), nullptr);
    bind_fields(made, ctx);
    // Every active object's components: awake, then on_enable; then start for all of them. The
    // roots are taken first: an awake may move its root out of the scene (to survive loads).
    std::vector<Handle> roots;
    for (auto& r : active_->roots_)
        roots.push_back(r->handle());
    for (Handle h : roots)
        if (auto* r = static_cast<GameObject*>(Object::resolve(h))) wake(*r);
    start_pass();
    for (System* s : systems_)
        s->scene_loaded(*active_);
}

} // namespace sky
