/*
 * Carries an object along a track by keeping one number, the path position, and turning it into a
 * pose. Both update hooks hand the clock's delta to advance, but only the one that updateMethod
 * names does so, so a cart moves once per tick of its chosen kind. Setting and advancing the
 * position both end in place, which bounds the number against the track before it moves the
 * object.
 */
#include "platform/cinematic/dolly_cart.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/enum_field.h"

#include <cmath>

namespace sky {

template <> struct EnumNames<PathUnits> {
    static constexpr std::pair<PathUnits, const char*> table[] = {
        {PathUnits::path, "path"},
        {PathUnits::distance, "distance"},
        {PathUnits::normalized, "normalized"}};
};
template <> struct FieldCodec<PathUnits> : EnumCodec<PathUnits> {
    static constexpr const char* kind = "path units";
};
template <> struct EnumNames<CartUpdate> {
    static constexpr std::pair<CartUpdate, const char*> table[] = {
        {CartUpdate::update, "update"}, {CartUpdate::fixedUpdate, "fixedUpdate"}};
};
template <> struct FieldCodec<CartUpdate> : EnumCodec<CartUpdate> {
    static constexpr const char* kind = "an update method";
};

void DollyCart::place() {
    const DollyTrack* t = path.get();
    if (!t) return;
    // The bounded value is stored back, so the position cannot grow without end: on a track 10
    // long, 10.5 becomes 0.5 when looped and 10 when open.
    position = t->standardize(position, positionUnits);
    if (alignToPath)
        transform().set_pose(t->position_at(position, positionUnits),
                             t->rotation_at(position, positionUnits));
    else
        transform().set_position(t->position_at(position, positionUnits));
    // A body on the cart rides it: it does not fall while it is carried, and it is let go at
    // rest rather than with the speed of a long fall it never made.
    if (Rigidbody* body = game_object().get_component<Rigidbody>(); body && !body->isKinematic) {
        body->set_velocity(Vec3(0));
        body->set_angular_velocity(Vec3(0));
    }
}

void DollyCart::set_position(float p) {
    // The track turns a non-finite position into 0, so without this check a NaN would throw the
    // cart back to the start.
    if (!std::isfinite(p)) return;
    position = p;
    place();
}

void DollyCart::advance(float dt) {
    // Without a track the position stands still, so time spent waiting for one is not made up
    // later.
    if (!path.get()) return;
    position += speed * dt;
    place();
}

void DollyCart::update() {
    if (updateMethod == CartUpdate::update) advance(static_cast<float>(engine().clock().delta));
}

void DollyCart::fixed_update() {
    if (updateMethod == CartUpdate::fixedUpdate)
        advance(static_cast<float>(engine().clock().delta));
}

void DollyCart::declare(TypeBuilder<DollyCart>& t) {
    t.field("path", &DollyCart::path)
        .field("speed", &DollyCart::speed)
        .field("position", &DollyCart::position)
        .field("positionUnits", &DollyCart::positionUnits)
        .field("alignToPath", &DollyCart::alignToPath)
        .field("updateMethod", &DollyCart::updateMethod)
        .op("SetPosition", &DollyCart::SetPosition);
}

} // namespace sky
