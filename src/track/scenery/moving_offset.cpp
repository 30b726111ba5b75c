/*
 * Derives each offset from the total game time instead of adding to the last one. Several objects
 * that scroll one shared material at the same speed therefore write the same value in a frame and
 * do not speed each other up. Both classes reach the material through scrolled_material(), which
 * throws when `arrows` is empty.
 */
#include "track/scenery/moving_offset.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/mesh_renderer.h"

namespace sky::track {

namespace {
// An empty material stops the scroller's frame like any missing scene reference.
Material& scrolled_material(const MaterialRef& m) {
    if (!m) throw MissingReference("missing reference: no material to scroll");
    return *m;
}
} // namespace

void MovingOffset::declare(TypeBuilder<MovingOffset>& t) {
    t.field("scrollSpeed", &MovingOffset::scrollSpeed)
        .field("rend", &MovingOffset::rend)
        .field("arrows", &MovingOffset::arrows);
}

void MovingOffset::start() {
    rend = game_object().get_component<MeshRenderer>();
}

void MovingOffset::update() {
    const float t = static_cast<float>(engine().clock().game_time);
    scrolled_material(arrows).set_texture_offset(Material::main_texture, Vec2(t * scrollSpeed, 0));
}

void MovingOffSetY::declare(TypeBuilder<MovingOffSetY>& t) {
    t.field("scrollSpeed", &MovingOffSetY::scrollSpeed)
        .field("rend", &MovingOffSetY::rend)
        .field("arrows", &MovingOffSetY::arrows);
}

void MovingOffSetY::start() {
    rend = game_object().get_component<MeshRenderer>();
}

void MovingOffSetY::update() {
    const float t = static_cast<float>(engine().clock().game_time);
    // The minus sign runs v backwards: at speed 0.5 and 3 seconds of game time the offset is (0,
    // -1.5).
    scrolled_material(arrows).set_texture_offset(Material::main_texture, Vec2(0, -t * scrollSpeed));
}

} // namespace sky::track
