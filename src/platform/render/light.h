#pragma once
// Lights: the sun (a directional light, the one that casts the shadow map) and point lights.
// Lights beyond the quality settings' per-pixel light count are lit per vertex.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/command_buffer.h"
#include "platform/ui/enum_field.h"

#include <string>
#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

enum class LightType {
    directional, ///< shines along the object's forward, everywhere (the sun)
    point,       ///< shines from the object's position out to `range`
};

template <> struct EnumNames<LightType> {
    static constexpr std::pair<LightType, const char*> table[] = {
        {LightType::directional, "directional"}, {LightType::point, "point"}};
};
template <> struct FieldCodec<LightType> : EnumCodec<LightType> {
    static constexpr const char* kind = "a light type";
};

class Light : public Component {
    SKY_COMPONENT(Light)
public:
    LightType type = LightType::directional;
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    float range = 10;     ///< point lights: metres
    bool shadows = false; ///< directional lights: renders a shadow map

    bool directional() const { return type == LightType::directional; }

    /// Runs `cb` at `event` from now on (once per attachment).
    void add_command_buffer(LightEvent event, CommandBufferRef cb);
    void remove_command_buffer(LightEvent event, const CommandBufferRef& cb);
    const std::vector<std::pair<LightEvent, CommandBufferRef>>& command_buffers() const {
        return buffers_;
    }

    static const std::vector<Light*>& all_active();
    void on_enable() override;
    void on_disable() override;
    static void declare(TypeBuilder<Light>& t);

private:
    std::vector<std::pair<LightEvent, CommandBufferRef>> buffers_;
};

} // namespace sky
