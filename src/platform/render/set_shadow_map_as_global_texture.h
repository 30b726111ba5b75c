#pragma once
// Publishes the sun's shadow map to every shader under a global texture name: while enabled, a
// command list on the light sets the global texture `textureSemanticName` to the render target
// current right after the light's shadow map was rendered, that is the shadow map itself. The
// lit shaders read their shadows from "_SunCascadedShadowMap".

#include "platform/core/component.h"
#include "platform/render/command_buffer.h"
#include "platform/render/light.h"

#include <string>

namespace sky {

template <typename T> class TypeBuilder;

class SetShadowMapAsGlobalTexture : public Component {
    SKY_COMPONENT(SetShadowMapAsGlobalTexture)
public:
    std::string textureSemanticName = "_SunCascadedShadowMap";
    Ref<Light> lightComponent;      ///< the light on the same object, taken when enabled
    CommandBufferRef commandBuffer; ///< recorded when enabled, cleared when disabled

    void on_enable() override;
    void on_disable() override;
    static void declare(TypeBuilder<SetShadowMapAsGlobalTexture>& t);
};

} // namespace sky
