#include "platform/render/gl/shaders.h"

namespace sky::gl {

// Lights: u_light_pos[i].w is 0 for a directional light (xyz: towards the light) and 1 for a
// point light (xyz: its position); u_light_color[i].w is a point light's range. Light 0 is the
// sun when u_has_sun is 1; only the sun is shadowed. Lights from u_pixel_lights on are lit per
// vertex, without highlights.
const char* const lit_vs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix;
uniform vec4 u_uv_main;
uniform vec4 u_uv_detail;
uniform int u_num_lights;
uniform int u_pixel_lights;
uniform int u_has_sun;
uniform vec4 u_light_pos[8];
uniform vec4 u_light_color[8];
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec2 v_uv2;
out vec4 v_shadow;
out vec3 v_vertex_light;
out float v_sun_vertex;

vec3 light_dir(int i, vec3 p, out float atten) {
    if (u_light_pos[i].w == 0.0) { atten = 1.0; return normalize(u_light_pos[i].xyz); }
    vec3 d = u_light_pos[i].xyz - p;
    float dist = length(d);
    float r = max(u_light_color[i].w, 0.001);
    atten = clamp(1.0 - dist / r, 0.0, 1.0);
    atten *= atten;
    return d / max(dist, 0.0001);
}

void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = normalize(u_normal_matrix * a_normal);
    v_uv = a_uv * u_uv_main.xy + u_uv_main.zw;
    v_uv2 = a_uv * u_uv_detail.xy + u_uv_detail.zw;
    v_shadow = u_shadow_matrix * w;
    v_vertex_light = vec3(0.0);
    v_sun_vertex = 0.0;
    for (int i = u_pixel_lights; i < u_num_lights; ++i) {
        float atten;
        vec3 l = light_dir(i, w.xyz, atten);
        float d = max(dot(v_normal, l), 0.0) * atten;
        if (i == 0 && u_has_sun == 1) v_sun_vertex = d;
        else v_vertex_light += u_light_color[i].rgb * d;
    }
    gl_Position = u_view_proj * w;
}
)";

const char* const lit_fs = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec2 v_uv2;
in vec4 v_shadow;
in vec3 v_vertex_light;
in float v_sun_vertex;
uniform sampler2D u_main_tex;
uniform sampler2D u_detail_tex;
uniform int u_has_detail;
uniform sampler2DShadow u_shadow_map;
uniform int u_has_shadow;
uniform int u_lit;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform float u_smoothness;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform vec4 u_fog;
uniform int u_num_lights;
uniform int u_pixel_lights;
uniform int u_has_sun;
uniform vec4 u_light_pos[8];
uniform vec4 u_light_color[8];
uniform float u_shadow_texel;
out vec4 frag;

float sun_shadow(vec3 n) {
    if (u_has_shadow == 0) return 1.0;
    vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - abs(dot(n, normalize(u_light_pos[0].xyz)));
    p.z -= 0.0015 + 0.003 * slope;
    // One comparison with linear filtering: the sampler blends the four nearest texels.
    return texture(u_shadow_map, p);
}

void main() {
    vec4 base = u_color * texture(u_main_tex, v_uv);
    if (u_has_detail == 1) base *= texture(u_detail_tex, v_uv2);
    vec3 col = base.rgb;
    if (u_lit == 1) {
        vec3 n = normalize(v_normal);
        vec3 v = normalize(u_eye - v_world);
        float shadow = u_has_sun == 1 ? sun_shadow(n) : 1.0;
        vec3 light = u_ambient + v_vertex_light;
        vec3 spec = vec3(0.0);
        if (u_has_sun == 1 && u_pixel_lights == 0) light += u_light_color[0].rgb * v_sun_vertex * shadow;
        float power = mix(8.0, 160.0, u_smoothness);
        for (int i = 0; i < min(u_pixel_lights, u_num_lights); ++i) {
            vec3 l;
            float atten = 1.0;
            if (u_light_pos[i].w == 0.0) {
                l = normalize(u_light_pos[i].xyz);
            } else {
                vec3 d = u_light_pos[i].xyz - v_world;
                float dist = length(d);
                atten = clamp(1.0 - dist / max(u_light_color[i].w, 0.001), 0.0, 1.0);
                atten *= atten;
                l = d / max(dist, 0.0001);
            }
            if (i == 0 && u_has_sun == 1) atten *= shadow;
            float diff = max(dot(n, l), 0.0);
            light += u_light_color[i].rgb * diff * atten;
            vec3 h = normalize(l + v);
            float sp = pow(max(dot(n, h), 0.0), power) * u_smoothness * step(0.0, dot(n, l));
            spec += u_light_color[i].rgb * sp * atten;
        }
        col = base.rgb * light + spec;
    }
    col += u_emission;
    if (u_fog.w > 0.0) {
        float d = length(u_eye - v_world) * u_fog.w;
        col = mix(u_fog.rgb, col, clamp(exp(-d * d), 0.0, 1.0));
    }
    frag = vec4(col, base.a);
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

// The sky: a full-screen triangle at the far plane; the view direction of each pixel picks the
// gradient, the sun disc and the stars.
const char* const sky_vs = R"(#version 330 core
uniform mat4 u_inv_view_proj;
out vec3 v_dir;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vec4 w = u_inv_view_proj * vec4(p, 1.0, 1.0);
    v_dir = w.xyz / w.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const sky_fs = R"(#version 330 core
in vec3 v_dir;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_sun_size;
uniform float u_stars;
uniform vec4 u_fog;
out vec4 frag;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
void main() {
    vec3 d = normalize(v_dir);
    vec3 col = d.y >= 0.0 ? mix(u_horizon, u_top, pow(d.y, 0.55)) : mix(u_horizon, u_ground, pow(-d.y, 0.35));
    if (u_sun_size > 0.0) {
        float c = dot(d, normalize(u_sun_dir));
        float disc = smoothstep(cos(u_sun_size), cos(u_sun_size * 0.8), c);
        float glow = pow(max(c, 0.0), 64.0) * 0.35;
        col += u_sun_color * (disc + glow);
    }
    if (u_stars > 0.0 && d.y > 0.0) {
        vec3 cell = floor(d * 180.0);
        float h = hash(cell);
        col += vec3(step(1.0 - 0.012 * u_stars, h)) * smoothstep(0.0, 0.2, d.y);
    }
    if (u_fog.w > 0.0) col = mix(col, u_fog.rgb, pow(1.0 - abs(d.y), 8.0) * 0.8);
    frag = vec4(col, 1.0);
}
)";

// Particles and trails: world-space quads and strips built each frame, coloured per vertex.
const char* const fx_vs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

const char* const fx_fs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 frag;
void main() { frag = v_color * texture(u_tex, v_uv); }
)";

// The UI: pixel coordinates with y down. The font atlas holds coverage in its red channel.
const char* const ui_vs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

const char* const ui_fs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform int u_coverage;
out vec4 frag;
void main() {
    vec4 t = texture(u_tex, v_uv);
    if (u_coverage == 1) t = vec4(1.0, 1.0, 1.0, t.r);
    frag = v_color * t;
}
)";

} // namespace sky::gl
