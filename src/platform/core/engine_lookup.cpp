// Lookup: objects by name, tag and path, and components by type, in the active and surviving
// scenes.

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_file.h"

namespace sky {

// A scene's own lookups.

GameObject* Scene::find_path(std::string_view path) const {
    // For "A/B", `first` is "A" and "B" goes to find_child. Root names may repeat, so a root
    // without a match below it does not end the search.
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
    // Objects of the persistent scene get the root prefix, the form by which Engine::find_path
    // knows to search that scene instead of the active one.
    if (s && &obj.engine().persistent_scene() == s)
        return std::string(Engine::persistent_root) + "/" + obj.path();
    return obj.path();
}

namespace {
// Visits objects depth first, parents before children, until `fn` returns false. Pushing in
// reverse makes the first sibling pop first: roots A (children B, C) and D are visited as A, B, C,
// D. Children are read after `fn` has run on their parent.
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
    // The active scene goes first, so its object wins over a surviving one of the same name.
    // Inactive and dying objects are passed over.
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
    // Takes the first of the full list, so both scenes are walked even when an early object
    // matches.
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
            // Unlike find, this also returns inactive objects and those marked for destruction.
            if (o.name() == name) out.push_back(&o);
            return true;
        });
    return out;
}

GameObject* Engine::find_path(std::string_view path) const {
    const std::string_view prefix = persistent_root;
    // The prefix counts only when a slash follows it; the size test comes first so that the index
    // is in range. A prefixed path is looked up in the persistent scene alone, with no second try
    // in the active one.
    if (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
        path[prefix.size()] == '/')
        return persistent_->find_path(path.substr(prefix.size() + 1));
    return active_->find_path(path);
}

std::vector<Component*> Engine::find_components(const TypeInfo& type) const {
    std::vector<Component*> out;
    for (const Scene* s : {active_.get(), persistent_.get()})
        walk(*s, [&](GameObject& o) {
            // Components on inactive objects and disabled ones are included; dying ones are not.
            for (auto& c : o.components())
                if (!c->dying_ && c->type().is_a(type)) out.push_back(c.get());
            return true;
        });
    return out;
}

size_t Engine::object_count() const {
    size_t n = 0;
    // Counts inactive and dying objects as well.
    for (const Scene* s : {active_.get(), persistent_.get()})
        walk(*s, [&](GameObject&) {
            ++n;
            return true;
        });
    return n;
}

} // namespace sky
