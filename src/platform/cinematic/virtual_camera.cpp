/*
 * Picks one virtual camera and puts the main camera where it says. Enabled cameras add themselves
 * to a shared registry, live() chooses among them, and shot() works out the pose from the camera's
 * targets at the time of the call. CameraBrain asks for that shot in late_update, copies the pose
 * to its own object and writes the field of view into another component there through reflection.
 * It keeps the value it found first and puts it back when no camera is live or the brain is
 * disabled.
 */
#include "platform/cinematic/virtual_camera.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/ui/enum_field.h"

#include <cmath>
#include <vector>

namespace sky {

template <> struct EnumNames<FollowSpace> {
    static constexpr std::pair<FollowSpace, const char*> table[] = {
        {FollowSpace::world, "world"}, {FollowSpace::yaw, "yaw"}, {FollowSpace::full, "full"}};
};
template <> struct FieldCodec<FollowSpace> : EnumCodec<FollowSpace> {
    static constexpr const char* kind = "a follow space";
};

namespace {
std::vector<Ref<VirtualCamera>>& registry() {
    static std::vector<Ref<VirtualCamera>> r;
    return r;
}
// Grows with each enable, so among registered cameras the one enabled last has the highest number.
uint64_t g_enable_counter = 0;

// Flattens the forward vector onto the horizontal plane, which removes pitch and roll and leaves
// the turn about the up axis.
Quat heading_of(const Quat& q) {
    Vec3 f = q * math::forward;
    f.y = 0;
    if (glm::length(f) < 1e-5f) return Quat(1, 0, 0, 0); // looking straight up or down
    return math::look_rotation(glm::normalize(f), math::up);
}
} // namespace

CameraShot VirtualCamera::shot() const {
    CameraShot s;
    s.camera = this;
    s.fieldOfView = fieldOfView;
    const Transform& own = transform();
    s.position = own.position();
    s.rotation = own.rotation();
    if (const Transform* f = follow.get()) {
        Vec3 offset = followOffset;
        // A world offset passes both tests unturned.
        if (followSpace == FollowSpace::yaw) offset = heading_of(f->rotation()) * offset;
        if (followSpace == FollowSpace::full) offset = f->rotation() * offset;
        s.position = f->position() + offset;
    }
    if (const Transform* l = lookAt.get()) {
        // Measured from the position settled above, so a camera that follows one object and looks
        // at another aims from its new place.
        const Vec3 dir = l->position() + lookAtOffset - s.position;
        // A target at the camera's own position gives no direction, so the object's rotation is
        // kept.
        if (glm::length(dir) > 1e-5f) s.rotation = math::look_rotation(dir, math::up);
    }
    return s;
}

VirtualCamera* VirtualCamera::live() {
    auto& r = registry();
    // Empty references are removed first, because the loop below uses each camera without a null
    // test.
    std::erase_if(r, [](const Ref<VirtualCamera>& c) { return !c; });
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& ref : r) {
        VirtualCamera* c = ref.get();
        if (!c->active_and_enabled()) continue;
        // With priorities 10, 20 and 20, enabled in that order, the third camera wins.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->enabled_order_ > best->enabled_order_))
            best = c;
    }
    return best;
}

void VirtualCamera::on_enable() {
    enabled_order_ = ++g_enable_counter;
    registry().push_back(this);
}

void VirtualCamera::on_disable() {
    std::erase_if(registry(),
                  [this](const Ref<VirtualCamera>& c) { return !c || c.get() == this; });
}

void VirtualCamera::late_update() {
    // Without a target the shot is the object's own pose, and there is nothing to move.
    if (!follow.get() && !lookAt.get()) return;
    const CameraShot s = shot();
    transform().set_pose(s.position, s.rotation);
}

void VirtualCamera::declare(TypeBuilder<VirtualCamera>& t) {
    t.field("priority", &VirtualCamera::priority)
        .field("follow", &VirtualCamera::follow)
        .field("lookAt", &VirtualCamera::lookAt)
        .field("fieldOfView", &VirtualCamera::fieldOfView)
        .field("followOffset", &VirtualCamera::followOffset)
        .field("followSpace", &VirtualCamera::followSpace)
        .field("lookAtOffset", &VirtualCamera::lookAtOffset);
}

namespace cinematic {
std::optional<CameraShot> live_shot() {
    const VirtualCamera* c = VirtualCamera::live();
    if (!c) return std::nullopt;
    return c->shot();
}
} // namespace cinematic

// ---- CameraBrain ----

namespace {
// The number field "fieldOfView" of a component of the camera object other than the brain.
struct Lens {
    Component* component = nullptr;
    const FieldInfo* field = nullptr;
};
Lens find_lens(GameObject& o, const Component& brain) {
    for (auto& c : o.components()) {
        // The brain and the virtual cameras have a "fieldOfView" field too, and would be mistaken
        // for the lens.
        if (c.get() == &brain || dynamic_cast<const VirtualCamera*>(c.get())) continue;
        const FieldInfo* f = c->type().find_field("fieldOfView");
        if (f && f->dump(*c).is_number()) return {c.get(), f};
    }
    return {};
}

// assign takes a BindContext, but a plain number names no object or template, so lookups can
// return null.
class NoObjects final : public BindContext {
public:
    GameObject* find_object(std::string_view) const override { return nullptr; }
    std::shared_ptr<const ObjectTemplate> find_template(std::string_view) const override {
        return nullptr;
    }
};
} // namespace

void CameraBrain::set_lens(float fov) {
    const Lens lens = find_lens(game_object(), *this);
    if (!lens.component || !std::isfinite(fov)) return;
    // Saved once, before the first write. With a lens at 50 and virtual cameras of 60 and then 40,
    // the value to restore stays 50.
    if (!own_fov_) own_fov_ = lens.field->dump(*lens.component).get<float>();
    lens.field->assign(*lens.component, Json(fov), NoObjects());
}

void CameraBrain::late_update() {
    const std::optional<CameraShot> s = cinematic::live_shot();
    if (!s) {
        // Called directly to hand the lens back; the brain stays enabled. The test on live makes
        // this happen once, not in each frame without a camera.
        if (live) on_disable();
        return;
    }
    live = true;
    liveCamera = &s->camera->game_object();
    fieldOfView = s->fieldOfView;
    transform().set_pose(s->position, s->rotation);
    set_lens(s->fieldOfView);
}

void CameraBrain::on_disable() {
    live = false;
    liveCamera = nullptr;
    // Holds no value if the lens was never written. Resetting it lets the next take-over read the
    // lens afresh, including changes made in between.
    if (own_fov_) {
        const Lens lens = find_lens(game_object(), *this);
        if (lens.component) lens.field->assign(*lens.component, Json(*own_fov_), NoObjects());
        own_fov_.reset();
    }
}

void CameraBrain::declare(TypeBuilder<CameraBrain>& t) {
    t.field("live", &CameraBrain::live)
        .field("liveCamera", &CameraBrain::liveCamera)
        .field("fieldOfView", &CameraBrain::fieldOfView);
}

} // namespace sky
