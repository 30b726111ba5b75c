#pragma once
// Engine-wide rendering state that outlives scenes: the sky, fog and ambient light, and the
// graphics quality the splash picks for the device.

#include "platform/core/math.h"
#include "platform/render/material.h"

#include <string>
#include <vector>

namespace sky {

struct RenderSettings {
    MaterialRef skybox; ///< the sky drawn behind everything; empty: a flat fog-coloured clear
    bool fog = false;
    Color fog_color{0.7f, 0.78f, 0.88f, 1};
    float fog_density = 0.004f;
    Color ambient{0.36f, 0.4f, 0.48f, 1};

    /// Back to the defaults: "Skybox_mat1", no fog (a scene change does this before the new
    /// scene wakes).
    void reset();
};

RenderSettings& render_settings();

/// One entry of the quality list.
struct QualityLevel {
    std::string name;
    int texture_mip_limit = 0; ///< 0 full size, 1 half, 2 quarter, 3 eighth...
    int pixel_light_count = 2; ///< lights lit per pixel; the rest per vertex
    bool shadows = true;
    int shadow_resolution = 2048;
    float shadow_distance = 60; ///< metres from the camera that the shadow map covers
    /// Shadow edges blended over four texels of the map (else one: sharper, and cheaper on a
    /// software rasteriser).
    bool soft_shadows = false;
};

class QualitySettings {
public:
    static constexpr int max_mip_limit = 6;
    static constexpr int max_pixel_lights = 8;

    QualitySettings();
    const std::vector<QualityLevel>& levels() const { return levels_; }
    int level() const { return level_; }
    /// Selects an entry of the quality list and its mip limit, light count and shadows. The
    /// expensive changes (textures, shadow map) are applied at the next frame either way; the
    /// flag is kept for callers that say so. An index outside the list is refused with a log line.
    void set_level(int index, bool apply_expensive_changes = true);
    /// Textures are drawn from this mip level: 0 full size, 3 one eighth per axis. Clamped to
    /// 0..max_mip_limit.
    void set_texture_mip_limit(int limit);
    int texture_mip_limit() const { return mip_limit_; }
    /// Lights lit per pixel (the sun first); 0 lights everything per vertex. Clamped to
    /// 0..max_pixel_lights.
    void set_pixel_light_count(int count);
    int pixel_light_count() const { return pixel_lights_; }
    const QualityLevel& current() const { return levels_[level_]; }

private:
    std::vector<QualityLevel> levels_;
    int level_ = 0;
    int mip_limit_ = 0;
    int pixel_lights_ = 2;
};

QualitySettings& quality_settings();

} // namespace sky
