#include "platform/render/gl/shaders.h"

namespace sky::gl {

// The lit program is compiled in variants (see LitKey in the renderer): LIT, DETAIL, FOG,
// SUN (light 0 is the sun), SHADOW, SPECULAR (highlights of the lights lit per pixel),
// TEXTURED (else the material's colour alone), EMISSION (a textured material glows: an untextured
// one's glow is added to v_light, which nothing multiplies then),
// PIXEL_LIGHTS (lit per pixel, from light 0) and VERTEX_LIGHTS (lit per vertex, after those),
// so every loop has a fixed length and every branch is decided when the shader is compiled: a
// software rasteriser runs both sides of a branch, and pays for every varying at every pixel.
// Lights: u_light_pos[i].w is 0 for a directional light (xyz: towards the light) and 1 for a
// point light (xyz: its position); u_light_color[i].w is a point light's range. Only the sun is
// shadowed; lights lit per vertex have no highlight.
//
// The sun's diffuse light is worked out at the vertices unless the material is shiny and the
// sun is lit per pixel (its normal is then interpolated anyway): the sun is a directional light,
// so on a flat face it is the same at every pixel, and on the rounded meshes the difference
// does not show. Its shadow is looked up per pixel. What the pixels need of the shadow map's
// coordinates, the fog's distance and the lights is worked out per vertex where it is linear.
//
// The fragment shader reads no uniform unless it lights pixels itself: llvmpipe loads a
// uniform at every pixel for about three times what an interpolated value costs. So the vertex
// shader hands on the material's colour already multiplied into the light (v_light), the
// sun's part apart where the shadow dims it (v_sun_light), the emission and the fog's colour.
const char* const lit_common = R"(
#define VERTEX_LIT (LIT && VERTEX_LIGHTS > 0)
// The sun's diffuse term per pixel: only for highlights of a sun lit per pixel.
#define SUN_PIXEL (LIT && SUN && PIXEL_LIGHTS > 0 && SPECULAR)
#define SUN_VERTEX (LIT && SUN && !SUN_PIXEL)
// The shadow dims the sun's light worked out at the vertices, which so comes apart.
#define SUN_SHADOWED (SUN_VERTEX && SHADOW)
// Lights other than the sun lit per pixel: from FIRST_PIXEL to PIXEL_LIGHTS - 1.
#define FIRST_PIXEL SUN
#define OTHER_PIXEL (LIT && PIXEL_LIGHTS > FIRST_PIXEL)
#define PIXEL_NORMAL (SUN_PIXEL || OTHER_PIXEL)
#define UV (TEXTURED || DETAIL)
// Without lights of its own at the pixels, a variant takes the fog at the vertices: the light
// and the glow come dimmed by it, and the fog's colour to add (v_fog_add), and each pixel saves
// an exp(). Meshes whose triangles are too long for that (FOG_AT_PIXELS: a ground to the
// horizon) and the variants that light pixels take it at each pixel.
#define VERTEX_FOG (FOG && !PIXEL_NORMAL && !FOG_AT_PIXELS)
#define PIXEL_FOG (FOG && !VERTEX_FOG)
)";

const char* const lit_vs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix; // to the shadow map's texture coordinates and depth, 0..1
uniform vec4 u_uv_main;
uniform vec4 u_uv_detail;
uniform vec3 u_eye;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_ambient;
uniform vec4 u_fog; // rgb: colour; w: density
uniform vec4 u_light_pos[8];
uniform vec4 u_light_color[8];
// rgb: the light on the texture's colour, the material's colour in it, but for the sun where
// shadowed and the lights lit per pixel; a: the material's alpha.
out vec4 v_light;
#if SUN_SHADOWED
out vec3 v_sun_light; // the sun's, before its shadow
#endif
#if EMISSION && !VERTEX_FOG
out vec3 v_emission;
#endif
#if PIXEL_FOG
out vec3 v_fog_color;
out vec3 v_fog_reach; // to the eye, in units of the fog's density
#endif
#if VERTEX_FOG
out vec3 v_fog_add; // the fog's colour as much as it hides, and the glow it leaves
#endif
#if UV
out vec2 v_uv;
#endif
#if DETAIL
out vec2 v_uv2;
#endif
#if SHADOW
out vec3 v_shadow;
#endif
#if PIXEL_NORMAL
out vec3 v_to_eye;
out vec3 v_normal;
#endif

void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    vec3 n = normalize(u_normal_matrix * a_normal);
#if UV
    v_uv = a_uv * u_uv_main.xy + u_uv_main.zw;
#endif
#if DETAIL
    v_uv2 = a_uv * u_uv_detail.xy + u_uv_detail.zw;
#endif
#if SHADOW
    // The sun's view is orthographic: no division, and the depth is linear across a triangle,
    // so the bias (more on faces the sun grazes) is applied here.
    v_shadow = (u_shadow_matrix * w).xyz;
    v_shadow.z -= 0.0015 + 0.003 * (1.0 - abs(dot(n, u_light_pos[0].xyz)));
#endif
#if PIXEL_FOG
    v_fog_color = u_fog.rgb;
    v_fog_reach = (u_eye - w.xyz) * u_fog.w;
#endif
#if PIXEL_NORMAL
    v_to_eye = u_eye - w.xyz;
    v_normal = n;
#endif
#if EMISSION && !VERTEX_FOG
    v_emission = u_emission;
#endif
#if LIT
    vec3 light = u_ambient;
#if SUN_VERTEX
    vec3 sun = u_light_color[0].rgb * max(dot(n, u_light_pos[0].xyz), 0.0);
#if SUN_SHADOWED
    v_sun_light = u_color.rgb * sun;
#else
    light += sun;
#endif
#endif
#if VERTEX_LIT
    for (int i = PIXEL_LIGHTS; i < PIXEL_LIGHTS + VERTEX_LIGHTS; ++i) {
#if SUN_VERTEX
        if (i == 0) continue; // the sun, above
#endif
        vec3 l;
        float atten = 1.0;
        if (u_light_pos[i].w == 0.0) {
            l = normalize(u_light_pos[i].xyz);
        } else {
            vec3 d = u_light_pos[i].xyz - w.xyz;
            float dist = length(d);
            atten = clamp(1.0 - dist / max(u_light_color[i].w, 0.001), 0.0, 1.0);
            atten *= atten;
            l = d / max(dist, 0.0001);
        }
        light += u_light_color[i].rgb * (max(dot(n, l), 0.0) * atten);
    }
#endif
    v_light = vec4(u_color.rgb * light, u_color.a);
#else
    v_light = u_color;
#endif
#if !TEXTURED && !DETAIL
    v_light.rgb += u_emission;
#endif
#if VERTEX_FOG
    // exp(-(distance * density)^2), without the square root.
    vec3 reach = (u_eye - w.xyz) * u_fog.w;
    float clear = exp(-dot(reach, reach));
    v_light.rgb *= clear;
#if SUN_SHADOWED
    v_sun_light *= clear;
#endif
    v_fog_add = u_fog.rgb * (1.0 - clear);
#if EMISSION
    v_fog_add += u_emission * clear;
#endif
#endif
    gl_Position = u_view_proj * w;
}
)";

const char* const lit_fs = R"(
in vec4 v_light;
#if SUN_SHADOWED
in vec3 v_sun_light;
#endif
#if EMISSION && !VERTEX_FOG
in vec3 v_emission;
#endif
#if PIXEL_FOG
in vec3 v_fog_color;
in vec3 v_fog_reach;
#endif
#if VERTEX_FOG
in vec3 v_fog_add;
#endif
#if UV
in vec2 v_uv;
#endif
#if DETAIL
in vec2 v_uv2;
#endif
#if SHADOW
in vec3 v_shadow;
#endif
#if PIXEL_NORMAL
in vec3 v_to_eye;
in vec3 v_normal;
#endif
uniform sampler2D u_main_tex;
uniform sampler2D u_detail_tex;
uniform sampler2DShadow u_shadow_map;
#if PIXEL_NORMAL
uniform vec4 u_color;
uniform float u_smoothness;
uniform vec3 u_eye;
uniform vec4 u_light_pos[8];
uniform vec4 u_light_color[8];
#endif
out vec4 frag;

void main() {
#if TEXTURED
    vec4 tex = texture(u_main_tex, v_uv);
#else
    vec4 tex = vec4(1.0);
#endif
#if DETAIL
    tex *= texture(u_detail_tex, v_uv2);
#endif
#if LIT && SHADOW
    // One comparison (with soft shadows the sampler blends those of the four nearest texels).
    // Beyond the map the border's depth is the far plane's, so nothing there is shadowed; the
    // comparison clamps the pixel's depth to the far plane, so nothing beyond it is either.
    float shadow = texture(u_shadow_map, v_shadow);
#else
    float shadow = 1.0;
#endif
    vec3 light = v_light.rgb;
#if SUN_SHADOWED
    light += v_sun_light * shadow;
#endif
    vec3 col = tex.rgb * light;
#if PIXEL_NORMAL
    vec3 base = u_color.rgb * tex.rgb;
    vec3 pixel_light = vec3(0.0);
    vec3 specular = vec3(0.0);
    vec3 n = normalize(v_normal);
#if SPECULAR
    vec3 v = normalize(v_to_eye);
    float power = mix(8.0, 160.0, u_smoothness);
#endif
#if SUN_PIXEL
    const int first = 0;
#else
    const int first = FIRST_PIXEL;
#endif
    for (int i = first; i < PIXEL_LIGHTS; ++i) {
        vec3 l;
        float atten = 1.0;
#if SUN
        if (i == 0) {
            l = u_light_pos[0].xyz; // the sun: normalised on the CPU
            atten = shadow;
        } else
#endif
        if (u_light_pos[i].w == 0.0) {
            l = normalize(u_light_pos[i].xyz);
        } else {
            vec3 d = u_light_pos[i].xyz - (u_eye - v_to_eye);
            float dist = length(d);
            atten = clamp(1.0 - dist / max(u_light_color[i].w, 0.001), 0.0, 1.0);
            atten *= atten;
            l = d / max(dist, 0.0001);
        }
        float nl = dot(n, l);
        pixel_light += u_light_color[i].rgb * (max(nl, 0.0) * atten);
#if SPECULAR
        vec3 h = normalize(l + v);
        specular += u_light_color[i].rgb * (pow(max(dot(n, h), 0.0), power) * u_smoothness * step(0.0, nl) * atten);
#endif
    }
    col += base * pixel_light + specular;
#endif
#if EMISSION && !VERTEX_FOG
    col += v_emission;
#endif
#if PIXEL_FOG
    col = mix(v_fog_color, col, exp(-dot(v_fog_reach, v_fog_reach)));
#elif VERTEX_FOG
    col += v_fog_add;
#endif
    frag = vec4(col, v_light.a * tex.a);
}
)";

const char* const depth_vs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); }
)";

const char* const depth_fs = R"(#version 330 core
void main() {}
)";

// The sky: one triangle over the whole screen at the far plane, drawn after the opaque meshes
// so that only the pixels they leave are shaded. Each pixel looks its direction's height up in
// a gradient the renderer fills from the skybox material: the ground colour below the horizon
// through the horizon colour to the top colour overhead, with the haze of the fog along the
// horizon. The stars (STARS) need the whole direction. The sun is a separate small quad round
// its direction (sun_vs, sun_fs), added on top.
const char* const sky_vs = R"(
uniform mat4 u_inv_view_proj; // from the screen to directions: the camera's rotation only
out vec3 v_dir;
void main() {
    vec2 c = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    // The direction through a point of the near plane is linear across the screen.
    vec4 p = u_inv_view_proj * vec4(c, 0.0, 1.0);
    v_dir = p.xyz / p.w;
    gl_Position = vec4(c, 1.0, 1.0);
}
)";

const char* const sky_fs = R"(
in vec3 v_dir;
uniform sampler2D u_gradient; // by the direction's height: -1 at the left edge, 1 at the right
#if STARS
uniform float u_stars; // how many: 0..1
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
#endif
out vec4 frag;
void main() {
    vec3 d = normalize(v_dir);
    vec3 col = texture(u_gradient, vec2(d.y * 0.5 + 0.5, 0.5)).rgb;
#if STARS
    if (d.y > 0.0) {
        float h = hash(floor(d * 180.0));
        col += vec3(step(1.0 - 0.012 * u_stars, h)) * smoothstep(0.0, 0.2, d.y);
    }
#endif
    frag = vec4(col, 1.0);
}
)";

// The sun: the disc and its glow on a quad facing the camera round the sun's direction, as far
// out as the glow shows, added to the sky behind it.
const char* const sun_vs = R"(#version 330 core
uniform mat4 u_view_proj; // the camera's rotation only
uniform vec3 u_sun_dir;   // normalised
uniform vec3 u_side;      // two axes across it, as long as half the quad is wide
uniform vec3 u_up;
out vec3 v_dir;
void main() {
    vec2 c = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1) * 2.0 - 1.0;
    v_dir = u_sun_dir + c.x * u_side + c.y * u_up;
    gl_Position = (u_view_proj * vec4(v_dir, 1.0)).xyww;
}
)";

const char* const sun_fs = R"(#version 330 core
in vec3 v_dir;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec2 u_sun_edge; // the cosines of the disc's outer and inner radius
out vec4 frag;
void main() {
    float c = dot(normalize(v_dir), u_sun_dir);
    float disc = smoothstep(u_sun_edge.x, u_sun_edge.y, c);
    float glow = max(c, 0.0);
    glow *= glow; glow *= glow; glow *= glow; glow *= glow; glow *= glow; glow *= glow; // ^64
    frag = vec4(u_sun_color * (disc + glow * 0.35), 1.0);
}
)";

// Particles and trails, coloured per vertex, in one program. Trails (u_particles 0) are strips
// built on the CPU each frame in world space. Particles (u_particles 1) are drawn instanced, one
// instance a particle: the vertex's number picks a corner of its square facing the camera, made
// here from the particle's centre (a_pos) and half size (a_uv.x). Both ways are worked out for
// every vertex and the uniform picks one, which costs a few instructions a vertex and no more
// at the pixels.
const char* const fx_vs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
uniform float u_particles; // 0 or 1
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_uv;
out vec4 v_color;
const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1),
                                vec2(0, 1));
void main() {
    vec2 c = corners[gl_VertexID % 6];
    vec2 side = (c * 2.0 - 1.0) * (a_uv.x * u_particles);
    vec3 p = a_pos + u_right * side.x + u_up * side.y;
    v_uv = mix(a_uv, c, u_particles);
    v_color = a_color;
    gl_Position = u_view_proj * vec4(p, 1.0);
}
)";

const char* const fx_fs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 frag;
void main() { frag = v_color * texture(u_tex, v_uv); }
)";

// The UI: pixel coordinates with y down. FILL 0 is the vertex colour alone (panels), 1 the
// colour times a texture: a sprite, or the font atlas, whose swizzle hands its coverage on as
// alpha under white.
const char* const ui_vs = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
#if FILL
out vec2 v_uv;
#endif
out vec4 v_color;
void main() {
#if FILL
    v_uv = a_uv;
#endif
    v_color = a_color;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

const char* const ui_fs = R"(
#if FILL
in vec2 v_uv;
uniform sampler2D u_tex;
#endif
in vec4 v_color;
out vec4 frag;
void main() {
#if FILL
    frag = v_color * texture(u_tex, v_uv);
#else
    frag = v_color;
#endif
}
)";

} // namespace sky::gl
