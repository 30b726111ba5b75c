/*
 * Copies a scene's sky, fog and ambient light into the render settings when awake runs; a field
 * changed afterwards does not reach them.
 */
#include "platform/render/environment.h"

#include "platform/core/reflect.h"
#include "platform/render/render_settings.h"

namespace sky {

void Environment::awake() {
    RenderSettings& s = render_settings();
    // Only the skybox is optional: the four values below overwrite the settings even at their
    // defaults.
    if (skybox) s.skybox = skybox;
    s.fog = fog;
    s.fog_color = fogColor;
    s.fog_density = fogDensity;
    s.ambient = ambient;
}

void Environment::declare(TypeBuilder<Environment>& t) {
    t.field("skybox", &Environment::skybox)
        .field("fog", &Environment::fog)
        .field("fogColor", &Environment::fogColor)
        .field("fogDensity", &Environment::fogDensity)
        .field("ambient", &Environment::ambient);
}

} // namespace sky
