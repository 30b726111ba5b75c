#pragma once
// GLSL 3.30 sources of the renderer's programs.

namespace sky::gl {

/// Most lights a lit draw takes; the first quality().pixel_light_count() of them per pixel.
inline constexpr int max_lights = 8;

extern const char* const lit_common; // defines both stages of the lit program share
extern const char* const lit_vs;
extern const char* const lit_fs;
extern const char* const depth_vs;
extern const char* const depth_fs;
extern const char* const sky_vs;
extern const char* const sky_fs;
extern const char* const sun_vs;
extern const char* const sun_fs;
/// Trails, and particles drawn instanced (one instance a particle, its square made here).
extern const char* const fx_vs;
extern const char* const fx_fs;
extern const char* const ui_vs;
extern const char* const ui_fs;

} // namespace sky::gl
