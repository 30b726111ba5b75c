/*
 * Start-up step that fills the material library, resets the render settings and then touches each
 * component type through type_of.
 */
#include "platform/render/render_types.h"

#include "platform/core/reflect.h"
#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/set_shadow_map_as_global_texture.h"
#include "platform/render/trail_renderer.h"

namespace sky {

void register_render_types() {
    add_builtin_materials();
    // Needs the materials added first, because reset looks up "Skybox_mat1" in the library.
    render_settings().reset();
    type_of<Camera>();
    type_of<Light>();
    type_of<MeshRenderer>();
    type_of<ParticleSystem>();
    type_of<TrailRenderer>();
    type_of<Environment>();
    type_of<SetShadowMapAsGlobalTexture>();
}

} // namespace sky
