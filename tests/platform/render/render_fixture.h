#pragma once
// Scenes for renderer tests, built in code: a camera, a sun, a ground and a car in a few lines,
// and (for the GL tests) an offscreen window whose frames can be read back.

#include "platform/core/fixture.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/render/set_shadow_map_as_global_texture.h"

#include <cstdlib>

namespace sky::test {

class RenderFixture : public SceneFixture {
protected:
    RenderFixture() {
        register_render_types();
        render_settings().reset();
        quality_settings().set_level(0);
    }

    Camera& camera(Vec3 at, Vec3 look_at, const std::string& tag = "MainCamera") {
        GameObject& o = object("Main Camera");
        o.set_tag(tag);
        o.transform().local_position = at;
        o.transform().look_at(look_at);
        return o.add_component<Camera>();
    }
    /// A sun shining along `dir`, with shadows and (by default) publishing its shadow map.
    Light& sun(Vec3 dir = {0.4f, -1, 0.6f}, bool publish = true) {
        GameObject& o = object("Sun");
        o.transform().local_rotation = math::look_rotation(glm::normalize(dir));
        Light& l = o.add_component<Light>();
        l.shadows = true;
        if (publish) o.add_component<SetShadowMapAsGlobalTexture>();
        return l;
    }
    MeshRenderer& mesh(const std::string& name, const std::string& kind, Vec3 size, Vec3 at,
                       const std::string& material) {
        GameObject& o = object(name);
        o.transform().local_position = at;
        MeshRenderer& r = o.add_component<MeshRenderer>();
        r.mesh.value = kind;
        r.size = size;
        r.material = MaterialLibrary::global().find(material);
        return r;
    }
};

/// Offscreen GL tests set the video driver themselves, so they need no display.
inline void use_offscreen_video() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

/// Where a test may save its images for a person to look at (SKYWAY_TEST_IMAGES), or empty.
inline std::string image_dir() {
    const char* d = std::getenv("SKYWAY_TEST_IMAGES");
    return d ? d : "";
}

} // namespace sky::test
