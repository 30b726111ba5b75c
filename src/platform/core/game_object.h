#pragma once
// Scene objects and their transforms.

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sky {

class Scene;

/// Position, rotation and scale relative to the parent; world pose derived from the parents.
class Transform final : public Component {
    SKY_COMPONENT(Transform)
public:
    Vec3 local_position{0, 0, 0};
    Quat local_rotation{1, 0, 0, 0};
    Vec3 local_scale{1, 1, 1};

    Mat4 local_matrix() const;
    Mat4 world_matrix() const;
    Vec3 position() const;
    Quat rotation() const;
    void set_position(const Vec3& world);
    void set_rotation(const Quat& world);
    void set_pose(const Vec3& world_position, const Quat& world_rotation);
    /// Euler angles in degrees (see math.h for the order).
    Vec3 euler_angles() const { return math::to_euler(rotation()); }
    void set_euler_angles(const Vec3& degrees) { set_rotation(math::euler(degrees)); }
    Vec3 local_euler_angles() const { return math::to_euler(local_rotation); }
    void set_local_euler_angles(const Vec3& d) { local_rotation = math::euler(d); }
    Vec3 forward() const { return rotation() * math::forward; }
    Vec3 right() const { return rotation() * math::right; }
    Vec3 up() const { return rotation() * math::up; }
    /// Moves by `delta`, in world axes or (local = true) along this transform's own axes.
    void translate(const Vec3& delta, bool local = true);
    /// Rotates by Euler angles in degrees about this transform's own axes or (local = false)
    /// the world axes.
    void rotate(const Vec3& degrees, bool local = true);
    void look_at(const Vec3& world_target, const Vec3& world_up = math::up);
    Vec3 transform_point(const Vec3& local) const;
    Vec3 inverse_transform_point(const Vec3& world) const;
    Vec3 transform_direction(const Vec3& local) const { return rotation() * local; }
    Vec3 inverse_transform_direction(const Vec3& world) const;

    Transform* parent() const { return up_; }
    size_t child_count() const;
    Transform* child(size_t i) const;

    /// A number that is the same as the last time only while this transform's local position,
    /// rotation and scale, its parent and the parents' own are the same to the bit: equal numbers
    /// mean the same world pose. Numbers are never reused, also by another transform.
    uint64_t pose_stamp() const { return refresh(0); }
    /// The same, as one look of a round (from `next_pose_round`): many looks in a row while no
    /// transform changes, such as the static colliders' of a physics step. A transform already
    /// looked at in the round is taken as it was then, so parents that many share are compared
    /// once a round.
    uint64_t pose_stamp(uint64_t round) const { return refresh(round); }
    static uint64_t next_pose_round();

private:
    // The world pose is worked out from the locals the first time it is asked for and kept until
    // they, the parent or the parent's own pose change; the locals are public fields, so a change
    // is found by comparing them with the copy the kept pose was worked out from. The kept values
    // come from the same arithmetic as worked out afresh, so they are the same to the bit.
    struct PoseCache {
        // What a look compares, first and together.
        const Transform* parent = nullptr; // compared, and followed only right after a refresh
        uint64_t parent_stamp = 0;
        uint64_t stamp = 0; // 0 until the first look
        uint64_t round = 0; // the round of the last look in one
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
        // What was worked out from it.
        bool has_world = false, has_world_position = false, has_world_rotation = false;
        Vec3 world_position{0, 0, 0};
        Quat world_rotation{1, 0, 0, 0};
        Mat4 world{1.0f};
    };
    // Compares this transform and its parents with their copies, up the chain, and starts afresh
    // where one differs; returns the stamp.
    uint64_t refresh(uint64_t round) const;
    // The kept world matrix and rotation, worked out when missing; only right after a refresh.
    const Mat4& kept_world() const;
    const Quat& kept_rotation() const;

    // Made at the first look: the transforms of a scene that are never read (the levels a level
    // start destroys) cost no room and no time to build.
    PoseCache& cache() const {
        if (!cache_) cache_ = std::make_unique<PoseCache>();
        return *cache_;
    }

    friend class GameObject;
    Transform* up_ = nullptr; ///< the parent's transform, set with the object's parent
    mutable std::unique_ptr<PoseCache> cache_;
};

/// An object of a scene: name, tag, layer, active flag, parent and ordered children, a transform
/// and components. Created and destroyed through the Engine; destruction is deferred to the end
/// of the frame.
class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }

    /// The object's own flag.
    bool active_self() const { return active_self_; }
    /// Active and all parents active.
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    /// Activation runs awake (first time) and on_enable down the tree; deactivation runs on_disable
    /// and stops the sequences of every component below. Setting the current value does nothing.
    void set_active(bool on);
    /// Marked for destruction this frame (or with a delay); still usable until then.
    bool marked_for_destruction() const { return dying_; }

    Transform& transform() const { return *transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    size_t child_count() const { return children_.size(); }
    GameObject* child(size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }
    /// Moves this object under `new_parent` (nullptr: a root of its scene), at the end of the
    /// children. With keep_world the world pose stays where it is.
    void set_parent(GameObject* new_parent, bool keep_world = true);
    /// The descendant at a relative path "A/B/C" (inactive ones too), or nullptr.
    GameObject* find_child(std::string_view path) const;
    /// "Root/Child/This" within its scene (without the scene name).
    std::string path() const;
    Scene* scene() const { return scene_; }
    Engine& engine() const { return *engine_; }

    /// Adds a component; on an active object it gets awake and on_enable at once.
    template <typename T> T& add_component();
    Component& add_component(const TypeInfo& type);
    template <typename T> T* get_component() const;
    Component* get_component(const TypeInfo& type) const;
    template <typename T> std::vector<T*> get_components() const;
    /// This object's and its descendants' components of type T, depth first.
    template <typename T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Scene;
    GameObject(Engine& engine, Scene& scene, std::string name);
    void collect_components(const TypeInfo* type, bool include_inactive,
                            std::vector<Component*>& out) const;
    void link_parent(GameObject* p) {
        parent_ = p;
        transform_->up_ = p ? p->transform_ : nullptr;
    }

    Engine* engine_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false; // set when it joins a scene
    bool dying_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    Transform* transform_ = nullptr; // also components_[0]
    std::vector<std::unique_ptr<Component>> components_;
};

template <typename T> T* GameObject::get_component() const {
    for (auto& c : components_)
        if (auto* p = component_cast<T>(c.get())) return p;
    return nullptr;
}

template <typename T> std::vector<T*> GameObject::get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* p = component_cast<T>(c.get())) out.push_back(p);
    return out;
}

template <typename T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
    std::vector<Component*> all;
    collect_components(nullptr, include_inactive, all);
    std::vector<T*> out;
    for (auto* c : all)
        if (auto* p = component_cast<T>(c)) out.push_back(p);
    return out;
}

} // namespace sky
