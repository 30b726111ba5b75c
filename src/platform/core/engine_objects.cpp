// New objects: empty ones, copies of templates, and the trees a scene file describes.

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"

#include <cassert>
#include <unordered_map>

namespace sky {

namespace {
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

GameObject& Engine::create_object(std::string name, GameObject* parent) {
    Scene& scene = parent ? *parent->scene_ : *active_;
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, scene, std::move(name)));
    GameObject& ref = *obj;
    ref.link_parent(parent);
    (parent ? parent->children_ : scene.roots_).push_back(std::move(obj));
    activate_tree(ref);
    return ref;
}

// Builds an object tree without waking it; `made` collects the components whose fields are
// bound once the whole tree exists.
std::unique_ptr<GameObject> Engine::build_tree(Scene& scene, const ObjectDesc& d,
                                               GameObject* parent, BuiltComponents& made) {
    std::unique_ptr<GameObject> o(new GameObject(*this, scene, d.name));
    o->tag_ = d.tag;
    o->layer_ = d.layer;
    o->active_self_ = d.active;
    o->link_parent(parent);
    o->transform().local_position = d.position;
    o->transform().local_rotation = d.rotation;
    o->transform().local_scale = d.scale;
    for (const ComponentDesc& cd : d.components) {
        std::unique_ptr<Component> c = cd.type->create();
        c->object_ = o.get();
        c->type_ = cd.type;
        c->enabled_ = cd.enabled;
        Component& ref = *c;
        o->components_.push_back(std::move(c));
        register_component(ref);
        made.emplace_back(&ref, &cd);
    }
    for (const ObjectDesc& cd : d.children)
        o->children_.push_back(build_tree(scene, cd, o.get(), made));
    return o;
}

// Object paths resolve in `paths` (inside `copy_root` first), template names in `templates`.
void Engine::bind_fields(const BuiltComponents& made, const Scene& paths,
                         const SceneDesc* templates, GameObject* copy_root) const {
    const BuildContext ctx(paths, templates, copy_root);
    for (auto& [c, cd] : made) {
        for (auto& [name, value] : cd->fields.items()) {
            const FieldInfo* f = cd->type->find_field(name);
            assert(f && "fields were checked when the file was read");
            f->assign(*c, value, ctx);
        }
    }
}

GameObject& Engine::instantiate(const ObjectTemplate& t, GameObject* parent) {
    Scene& scene = parent ? *parent->scene_ : *active_;
    BuiltComponents made;
    std::unique_ptr<GameObject> root = build_tree(scene, t.root, parent, made);
    GameObject& ref = *root;
    // Scene paths resolve in the active scene; template names in the template's own file, which
    // may be an earlier scene's when a surviving object keeps the template.
    const std::shared_ptr<const SceneDesc> own_file = t.scene.lock();
    bind_fields(made, *active_, own_file.get(), &ref);
    (parent ? parent->children_ : scene.roots_).push_back(std::move(root));
    activate_tree(ref);
    return ref;
}

GameObject& Engine::instantiate(const ObjectTemplate& t, const Vec3& position, const Quat& rotation,
                                GameObject* parent) {
    GameObject& o = instantiate(t, parent);
    o.transform().set_pose(position, rotation);
    return o;
}

} // namespace sky
