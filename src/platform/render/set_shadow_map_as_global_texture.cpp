/*
 * Records a one-command buffer when the component is enabled, attaches it to the light's
 * after-shadow-map event, and detaches and empties it when the component is disabled.
 */
#include "platform/render/set_shadow_map_as_global_texture.h"

#include "platform/core/reflect.h"

namespace sky {

void SetShadowMapAsGlobalTexture::on_enable() {
    lightComponent = game_object().get_component<Light>();
    Light& light = *lightComponent; // a missing light stops here, logged
    commandBuffer = std::make_shared<CommandBuffer>();
    commandBuffer->name = "SetShadowMapAsGlobalTexture";
    commandBuffer->set_global_texture(textureSemanticName, RenderTarget::current_active);
    light.add_command_buffer(LightEvent::after_shadow_map, commandBuffer);
}

void SetShadowMapAsGlobalTexture::on_disable() {
    // The light may already be destroyed, and on_enable stops before making the buffer when there
    // is no light, so both are checked first.
    if (Light* light = lightComponent.get(); light && commandBuffer)
        light->remove_command_buffer(LightEvent::after_shadow_map, commandBuffer);
    if (commandBuffer) commandBuffer->clear();
}

void SetShadowMapAsGlobalTexture::declare(TypeBuilder<SetShadowMapAsGlobalTexture>& t) {
    t.field("textureSemanticName", &SetShadowMapAsGlobalTexture::textureSemanticName)
        .field("lightComponent", &SetShadowMapAsGlobalTexture::lightComponent);
}

} // namespace sky
