#pragma once
// Recorded lists of rendering commands that a light runs at a point of its rendering.

#include <memory>
#include <string>
#include <vector>

namespace sky {

/// Where a light runs the command buffers attached to it.
enum class LightEvent {
    after_shadow_map, ///< right after the light's shadow map has been rendered
};

/// What a command reads: the render target that is current when the list runs.
enum class RenderTarget { current_active };

class CommandBuffer {
public:
    struct SetGlobalTexture {
        std::string name;
        RenderTarget target = RenderTarget::current_active;
    };

    std::string name;
    /// Records: make `target` the global shader texture called `texture_name`.
    void set_global_texture(std::string texture_name,
                            RenderTarget target = RenderTarget::current_active) {
        commands_.push_back({std::move(texture_name), target});
    }
    void clear() { commands_.clear(); }
    const std::vector<SetGlobalTexture>& commands() const { return commands_; }

private:
    std::vector<SetGlobalTexture> commands_;
};

using CommandBufferRef = std::shared_ptr<CommandBuffer>;

} // namespace sky
