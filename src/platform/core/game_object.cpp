/*
 * Works out world poses from local ones on demand and keeps the ownership tree of objects and
 * components. A world read first runs refresh, which walks up the parents, gives out a new stamp
 * where something differs and drops the kept values; the kept functions then fill in what was
 * asked for. Setters go the other way: they turn world values into the parent's space and write
 * only the locals, which the next read compares. Structural changes bring child lists, parent
 * links and scene in step before the engine's activation runs.
 */
#include "platform/core/game_object.h"

#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/reflect.h"

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace sky {

// ---- Transform ----

Mat4 Transform::local_matrix() const {
    // Applied to a point from right to left: scale, rotation, translation. With scale 2, no
    // rotation and position (5,0,0), the point (1,0,0) lands on (7,0,0).
    Mat4 m = glm::translate(Mat4(1.0f), local_position);
    m *= glm::mat4_cast(local_rotation);
    return glm::scale(m, local_scale);
}

namespace {

// Shared by all transforms and raised before use, so the first number given out is 1 and 0 stays
// free for "no look yet", "no parent" and "no round".
uint64_t last_pose_stamp = 0;
uint64_t last_pose_round = 0;

template <typename T> bool same_pose_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace

uint64_t Transform::next_pose_round() {
    return ++last_pose_round;
}

// The parent is refreshed first, so a change high up travels down through the stamps. If a parent
// goes from stamp 4 to 9, a child with untouched locals finds 4 kept against 9 and takes 10.
uint64_t Transform::refresh(uint64_t round) const {
    PoseCache& c = cache();
    // A change made after this round's look goes unnoticed here until a new round or a look with
    // round 0.
    if (round != 0 && c.round == round) return c.stamp;
    const Transform* p = parent();
    const uint64_t ps = p ? p->refresh(round) : 0;
    // Bits, not values: a zero that changed its sign, or a NaN, is a change to the arithmetic.
    if (c.stamp == 0 || c.parent != p || c.parent_stamp != ps ||
        !same_pose_bits(c.position, local_position) ||
        !same_pose_bits(c.rotation, local_rotation) || !same_pose_bits(c.scale, local_scale)) {
        c.parent = p;
        c.parent_stamp = ps;
        c.position = local_position;
        c.rotation = local_rotation;
        c.scale = local_scale;
        c.stamp = ++last_pose_stamp;
        // Only the flags are cleared; each value is worked out again when it is next asked for.
        c.has_world = c.has_world_position = c.has_world_rotation = false;
    }
    if (round != 0) c.round = round;
    return c.stamp;
}

const Mat4& Transform::kept_world() const {
    PoseCache& c = cache();
    if (!c.has_world) {
        // Follows the kept parent pointer without a check: the refresh just before has matched it,
        // and those above it, with the real parents.
        c.world = c.parent ? c.parent->kept_world() * local_matrix() : local_matrix();
        c.has_world = true;
    }
    return c.world;
}

const Quat& Transform::kept_rotation() const {
    PoseCache& c = cache();
    if (!c.has_world_rotation) {
        // Built from rotations alone, not taken out of the matrix, so scale never enters it. A
        // root hands back its local rotation as it stands, without normalizing.
        c.world_rotation =
            c.parent ? glm::normalize(c.parent->kept_rotation() * local_rotation) : local_rotation;
        c.has_world_rotation = true;
    }
    return c.world_rotation;
}

Mat4 Transform::world_matrix() const {
    refresh(0);
    return kept_world();
}

Vec3 Transform::position() const {
    refresh(0);
    PoseCache& c = cache();
    if (!c.has_world_position) {
        // Needs only the parent's matrix, so reading a position does not build this transform's
        // own.
        c.world_position =
            c.parent ? Vec3(c.parent->kept_world() * Vec4(local_position, 1.0f)) : local_position;
        c.has_world_position = true;
    }
    return c.world_position;
}

Quat Transform::rotation() const {
    refresh(0);
    return kept_rotation();
}

void Transform::set_position(const Vec3& world) {
    const Transform* p = parent();
    // Needs a parent matrix that can be inverted, so no zero scale above. With the parent at
    // (10,0,0) and scale 2, world (14,0,0) becomes local (2,0,0).
    local_position = p ? Vec3(glm::inverse(p->world_matrix()) * Vec4(world, 1.0f)) : world;
}

void Transform::set_rotation(const Quat& world) {
    const Transform* p = parent();
    local_rotation =
        p ? glm::normalize(glm::inverse(p->rotation()) * world) : glm::normalize(world);
}

void Transform::set_pose(const Vec3& world_position, const Quat& world_rotation) {
    // Each half depends on the parent's pose and not on the other half, so their order does not
    // matter.
    set_position(world_position);
    set_rotation(world_rotation);
}

// translate and rotate read the world pose and write it back: the parent's pose, which both
// halves need, is worked out once.

void Transform::translate(const Vec3& delta, bool local) {
    const Transform* p = parent();
    if (!p) {
        local_position += local ? local_rotation * delta : delta;
        return;
    }
    const Mat4 m = p->world_matrix();
    // The delta is turned but not scaled, so its length counts in world units: under an unrotated
    // parent of scale 2, a delta of (1,0,0) changes the local position by 0.5.
    const Vec3 world = Vec3(m * Vec4(local_position, 1.0f)) +
                       (local ? glm::normalize(p->rotation() * local_rotation) * delta : delta);
    local_position = Vec3(glm::inverse(m) * Vec4(world, 1.0f));
}

void Transform::rotate(const Vec3& degrees, bool local) {
    const Quat q = math::euler(degrees);
    const Transform* p = parent();
    if (!p) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's.
        local_rotation = glm::normalize(local ? local_rotation * q : q * local_rotation);
        return;
    }
    const Quat pr = p->rotation();
    const Quat world = glm::normalize(pr * local_rotation);
    local_rotation = glm::normalize(glm::inverse(pr) * (local ? world * q : q * world));
}

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
    set_rotation(math::look_rotation(target - position(), world_up));
}

Vec3 Transform::transform_point(const Vec3& local) const {
    return Vec3(world_matrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
    return Vec3(glm::inverse(world_matrix()) * Vec4(world, 1.0f));
}

Vec3 Transform::inverse_transform_direction(const Vec3& world) const {
    // Undoes the rotation only; unlike for a point, translation and scale play no part.
    return glm::inverse(rotation()) * world;
}

size_t Transform::child_count() const {
    return game_object().child_count();
}

Transform* Transform::child(size_t i) const {
    GameObject* c = game_object().child(i);
    return c ? &c->transform() : nullptr;
}

// ---- GameObject ----

GameObject::GameObject(Engine& engine, Scene& scene, std::string name)
    : engine_(&engine), scene_(&scene), name_(std::move(name)) {
    // The transform does not go through register_component, so no frame pass holds it; its flags
    // mark it as past awake and start. It must be the first component.
    auto t = std::make_unique<Transform>();
    t->object_ = this;
    t->type_ = &type_of<Transform>();
    t->awoken_ = true;
    t->started_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children go while this object's components still exist. Components then go last to first, so
    // the transform outlives the others.
    children_.clear();
    while (!components_.empty())
        components_.pop_back();
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    engine_->activate_tree(*this);
}

Component& GameObject::add_component(const TypeInfo& type) {
    assert(type.create && "this component type cannot be created (abstract, or Transform)");
    assert(&type != &type_of<Transform>() && "every object already has a Transform");
    std::unique_ptr<Component> c = type.create();
    c->object_ = this;
    c->type_ = &type;
    Component& ref = *c;
    components_.push_back(std::move(c));
    // Owner and type must be set by now, since registration reads the type. It also queues the
    // component for start, which comes in a later start pass and not here.
    engine_->register_component(ref);
    if (active_in_hierarchy_ && !dying_) {
        ref.awoken_ = true;
        guarded(&ref, "awake", [&] { ref.awake(); });
        // Checked again because awake may have disabled the component, deactivated the object or
        // already led to on_enable.
        if (ref.enabled_ && active_in_hierarchy_ && !ref.enable_called_) {
            ref.enable_called_ = true;
            guarded(&ref, "on_enable", [&] { ref.on_enable(); });
        }
    }
    return ref;
}

Component* GameObject::get_component(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->type().is_a(type)) return c.get();
    return nullptr;
}

void GameObject::collect_components(const TypeInfo* type, bool include_inactive,
                                    std::vector<Component*>& out) const {
    // Ends the whole branch: below an object inactive in the hierarchy nothing is active either.
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto& c : components_)
        if (!type || c->type().is_a(*type)) out.push_back(c.get());
    for (auto& ch : children_)
        ch->collect_components(type, include_inactive, out);
}

GameObject* GameObject::find_child(std::string_view path) const {
    if (path.empty()) return const_cast<GameObject*>(this);
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Names may repeat: try each child of the name, in order, as the scene file check does.
    for (auto& c : children_) {
        if (c->name_ != part) continue;
        // The rest is empty for "A" and also for "A/", so a trailing slash is accepted.
        if (rest.empty()) return c.get();
        if (GameObject* found = c->find_child(rest)) return found;
    }
    return nullptr;
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void GameObject::set_parent(GameObject* new_parent, bool keep_world) {
    if (new_parent == parent_) return;
    for (GameObject* p = new_parent; p; p = p->parent_)
        assert(p != this && "an object cannot become its own descendant");
    // Taken before the links change, as afterwards the matrix would be worked out from the new
    // parent.
    const Mat4 world = transform_->world_matrix();
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    std::unique_ptr<GameObject> self;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            // Ownership is held here between the two lists; erasing the entry without this move
            // would destroy the object.
            self = std::move(*it);
            from.erase(it);
            break;
        }
    assert(self && "object not found under its parent");
    engine_->note_structure_change();
    link_parent(new_parent);
    Scene* scene = new_parent ? new_parent->scene_ : scene_;
    (new_parent ? new_parent->children_ : scene->roots_).push_back(std::move(self));
    if (scene != scene_) {
        // Descendants carry their own scene pointer, so the whole subtree is walked.
        std::vector<GameObject*> stack{this};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->scene_ = scene;
            for (auto& c : o->children_)
                stack.push_back(c.get());
        }
    }
    if (keep_world) {
        const Mat4 local =
            new_parent ? glm::inverse(new_parent->transform_->world_matrix()) * world : world;
        Vec3 scale, translation, skew;
        Vec4 perspective;
        Quat rot;
        // Only translation, rotation and scale are written back, as the locals cannot hold skew.
        // If the matrix cannot be decomposed, such as with a zero scale, the locals stay unchanged
        // under the new parent.
        if (glm::decompose(local, scale, rot, translation, skew, perspective)) {
            transform_->local_position = translation;
            transform_->local_rotation = glm::normalize(rot);
            transform_->local_scale = scale;
        }
    }
    // Comes last, so that callbacks set off by a differently active parent see the final links,
    // scene and pose.
    engine_->activate_tree(*this);
}

} // namespace sky
