/*
 * Places the texture by total game time, not by adding a step per frame, and looks up the renderer
 * on each update.
 */
#include "track/scenery/uv_scroller.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/render/mesh_renderer.h"

namespace sky::track {

void UVScroller_C::declare(TypeBuilder<UVScroller_C>& t) {
    t.field("scrollSpeed", &UVScroller_C::scrollSpeed)
        .field("MainoffsetX", &UVScroller_C::MainoffsetX)
        .field("MainoffsetY", &UVScroller_C::MainoffsetY)
        .field("UseCustomTex", &UVScroller_C::UseCustomTex)
        .field("CustomTexName", &UVScroller_C::CustomTexName);
}

void UVScroller_C::update() {
    const float t = static_cast<float>(engine().clock().game_time);
    Ref<MeshRenderer> renderer = game_object().get_component<MeshRenderer>();
    // Both choices are made views so that they share one type and the custom name is not copied
    // every frame.
    const std::string_view texture =
        UseCustomTex ? std::string_view(CustomTexName) : std::string_view(Material::main_texture);
    // At 2 seconds, with scrollSpeed 3 and MainoffsetX 0.5, the u offset is 3.
    renderer->own_material().set_texture_offset(
        texture, Vec2(t * scrollSpeed * MainoffsetX, t * scrollSpeed * MainoffsetY));
}

} // namespace sky::track
