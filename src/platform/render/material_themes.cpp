/*
 * Registers the surface looks of two track themes in the library it is given. A local helper
 * builds each Material from the values that vary, and three of them get another shader and lose
 * their shadow before they are added.
 */
#include "platform/render/material.h"

namespace sky {

namespace {

// Whatever is not passed keeps Material's default: the standard lit shader, shadows on, no detail
// texture. The default glow is black, so it adds nothing after lighting.
Material surface(std::string name, Color c, std::string texture, Vec2 tiling, float smooth,
                 Color glow = {0, 0, 0, 1}) {
    Material m;
    m.name = std::move(name);
    m.color = c;
    m.texture = std::move(texture);
    m.tiling = tiling;
    m.smoothness = smooth;
    m.emission = glow;
    return m;
}

} // namespace

// The looks of the harder tracks: the Challenging levels in warm dusk colours, the Sci-Fi
// levels in dark panels with glowing edges.
void add_theme_materials(MaterialLibrary& lib) {
    lib.add(surface("DuskRoad", {0.85f, 0.78f, 0.72f, 1}, "road", {1, 1}, 0.2f));
    // Swept pieces set v to distance / width, so 0.5 here repeats the texture once per two widths
    // of ramp.
    lib.add(surface("DuskRamp", {0.95f, 0.42f, 0.18f, 1}, "stripes", {1, 0.5f}, 0.25f));
    lib.add(surface("DuskBarrier", {0.92f, 0.25f, 0.22f, 1}, "stripes", {2, 1}, 0.4f));
    lib.add(surface("DuskPillar", {0.55f, 0.45f, 0.42f, 1}, "concrete", {1, 2}, 0.1f));

    lib.add(surface("SciFiRoad", {0.22f, 0.26f, 0.42f, 1}, "grid", {2, 8}, 0.7f,
                    {0.02f, 0.05f, 0.12f, 1}));
    lib.add(surface("SciFiRamp", {0.75f, 0.2f, 0.85f, 1}, "stripes", {1, 0.5f}, 0.7f,
                    {0.25f, 0.04f, 0.3f, 1}));
    lib.add(surface("SciFiRail", {0.2f, 0.95f, 1.0f, 1}, "white", {1, 1}, 0.9f,
                    {0.1f, 0.55f, 0.65f, 1}));
    lib.add(surface("SciFiPillar", {0.16f, 0.17f, 0.24f, 1}, "metal", {1, 3}, 0.8f));
    lib.add(surface("SciFiHull", {0.62f, 0.66f, 0.78f, 1}, "metal", {1, 1}, 0.9f));
    Material glow = surface("SciFiGlow", {0.3f, 1.0f, 0.85f, 1}, "white", {1, 1}, 1.0f);
    // Set before lib.add, which takes its Material by value; later changes to this local would not
    // reach the library.
    glow.shader = ShaderKind::unlit;
    glow.cast_shadows = false;
    lib.add(glow);
    Material beam = surface("SciFiBeam", {0.4f, 0.9f, 1.0f, 0.35f}, "white", {1, 1}, 1.0f);
    beam.shader = ShaderKind::transparent;
    beam.cast_shadows = false;
    lib.add(beam);
    Material fire = surface("FireGlow", {1.0f, 0.55f, 0.1f, 1}, "white", {1, 1}, 1.0f);
    fire.shader = ShaderKind::unlit;
    fire.cast_shadows = false;
    lib.add(fire);
}

} // namespace sky
