#include "platform/render/render_settings.h"

#include "platform/core/log.h"

#include <algorithm>

namespace sky {

void RenderSettings::reset() {
    *this = RenderSettings{};
    skybox = MaterialLibrary::global().find("Skybox_mat1");
}

RenderSettings& render_settings() {
    static RenderSettings s = [] {
        RenderSettings r;
        r.reset();
        return r;
    }();
    return s;
}

QualitySettings::QualitySettings() {
    // 0 is what the splash selects on every device before it lowers textures and lights for
    // small ones. Its shadow map is 512 texels a side with blended edges, which looks smoother
    // than 1024 with sharp ones; the shadow pass, which the frame waits for before anything that
    // receives shadows is drawn, then has a quarter of the texels.
    levels_ = {
        {"Phone", 0, 2, true, 512, 60, true},
        {"Low", 1, 0, false, 1024, 40, false},
        {"High", 0, 4, true, 2048, 90, true},
    };
    set_level(0);
}

void QualitySettings::set_level(int index, bool /*apply_expensive_changes*/) {
    if (index < 0 || index >= static_cast<int>(levels_.size())) {
        log::warn("quality level {} does not exist (0 to {}); keeping level {}", index,
                  levels_.size() - 1, level_);
        return;
    }
    level_ = index;
    mip_limit_ = levels_[index].texture_mip_limit;
    pixel_lights_ = levels_[index].pixel_light_count;
}

void QualitySettings::set_texture_mip_limit(int limit) {
    mip_limit_ = std::clamp(limit, 0, max_mip_limit);
}

void QualitySettings::set_pixel_light_count(int count) {
    pixel_lights_ = std::clamp(count, 0, max_pixel_lights);
}

QualitySettings& quality_settings() {
    static QualitySettings q;
    return q;
}

} // namespace sky
