#include "platform/render/gl/gl_renderer.h"

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl/font.h"
#include "platform/render/gl/program_cache.h"
#include "platform/render/gl/shaders.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/static_batches.h"
#include "platform/render/trail_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <future>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <unordered_set>

#ifndef SKYWAY_FONT_DIR
#define SKYWAY_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace sky {
namespace {

// A linked program whose uniform locations are looked up once per name. Names are string
// literals, so their addresses are the keys.
struct Program {
    GLuint id = 0;
    uint64_t frame = 0; ///< the frame whose shared uniforms it holds
    /// The material whose uniforms it holds, and in which frame they were set.
    const Material* material = nullptr;
    uint64_t material_frame = 0;
    std::vector<std::pair<const char*, GLint>> cache;
    GLint u(const char* name) {
        for (auto& [n, l] : cache)
            if (n == name) return l;
        const GLint l = glGetUniformLocation(id, name);
        cache.emplace_back(name, l);
        return l;
    }
};

Result<Program> link(gl::ProgramCache& cache, const char* vs, const char* fs, const char* what,
                     const std::string& prelude = {}) {
    auto id = cache.link(vs, fs, prelude, what);
    if (!id) return id.error();
    Program p;
    p.id = id.value();
    return p;
}

// Materials at least this smooth get specular highlights.
constexpr float specular_threshold = 0.5f;

// What a lit draw needs of the lit program; each combination is its own compiled variant.
struct LitKey {
    bool lit = true, detail = false, fog = false, sun = false, shadow = false;
    bool specular = true;
    int pixel_lights = 0, vertex_lights = 0;
    bool textured = true; // a material without a texture is its colour alone
    bool emission = false;
    bool pixel_fog = false; // the fog worked out at each pixel: for triangles too long for it

    /// Clears what would make no difference to the compiled shader, so that the draws it would
    /// not change share their variant: highlights where no light is lit per pixel, the fog's
    /// place where the pixels are lit (they take it themselves).
    void settle() {
        if (!lit) specular = false;
        if (pixel_lights == 0) specular = false;
        const bool pixel_normal =
            lit && ((sun && pixel_lights > 0 && specular) || pixel_lights > (sun ? 1 : 0));
        if (pixel_normal || !fog) pixel_fog = false;
    }

    uint32_t bits() const {
        return (lit ? 1u : 0u) | (detail ? 2u : 0u) | (fog ? 4u : 0u) | (sun ? 8u : 0u) |
               (shadow ? 16u : 0u) | static_cast<uint32_t>(pixel_lights) << 5 |
               static_cast<uint32_t>(vertex_lights) << 9 | (specular ? 1u << 13 : 0u) |
               (textured ? 1u << 14 : 0u) | (emission ? 1u << 15 : 0u) |
               (pixel_fog ? 1u << 16 : 0u);
    }
    std::string prelude() const {
        return "#version 330 core\n#define LIT " + std::to_string(lit) + "\n#define DETAIL " +
               std::to_string(detail) + "\n#define FOG " + std::to_string(fog) + "\n#define SUN " +
               std::to_string(sun) + "\n#define SHADOW " + std::to_string(shadow) +
               "\n#define SPECULAR " + std::to_string(specular) + "\n#define TEXTURED " +
               std::to_string(textured) + "\n#define EMISSION " + std::to_string(emission) +
               "\n#define PIXEL_LIGHTS " + std::to_string(pixel_lights) +
               "\n#define VERTEX_LIGHTS " + std::to_string(vertex_lights) +
               "\n#define FOG_AT_PIXELS " + std::to_string(pixel_fog) + "\n" + gl::lit_common;
    }
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    GLenum index_type = GL_UNSIGNED_INT; ///< 16 bits an index where the vertices allow it
    float longest_edge = 0;              ///< of its triangles, in the mesh's own units
    std::weak_ptr<const Mesh> of;        ///< the buffers go once this has expired

    void release() const {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

struct GpuTexture {
    GLuint id = 0;
    int levels = 1;
    int applied_limit = -1;
    uint64_t frame = 0; ///< the frame it was last bound in
};

struct FxVertex {
    Vec3 pos;
    Vec2 uv;
    Color color;
};

// A particle as the GPU gets it: its square is made in the vertex shader.
struct ParticleInstance {
    Vec3 centre;
    float half_size;
    Color color;
};

// What a UI draw fills its triangles with: the vertex colour alone, times a sprite, or times
// the font's coverage (text). Sprites and text share the UI shader's textured variant.
enum class UiFill { plain, sprite, text };

struct UiVertex {
    Vec2 pos;
    Vec2 uv;
    Color color;
};

} // namespace

// The renderer's fixed programs. Each is linked when first drawn with, so that the splash's first
// frame waits for the sky's alone, and a run links only those it draws with: the GL driver keeps
// about a megabyte for each linked program, and linking one takes about a millisecond.
enum class Fixed { sky, sky_stars, ui_plain, ui_textured, depth, fx, sun, count };

struct GlRenderer::Impl {
    Window* window = nullptr;
    Settings settings;
    std::unique_ptr<gl::ProgramCache> programs;
    Program fixed_programs[static_cast<int>(Fixed::count)];
    bool fixed_tried[static_cast<int>(Fixed::count)] = {};
    Program unlinked; // stands in for a program that does not link: nothing is drawn with it
    std::unordered_map<uint32_t, Program> lit_variants;
    GLuint sky_gradient = 0;
    std::array<float, 13> sky_gradient_of{}; // the colours it was filled from
    uint64_t frame_no = 0;
    uint64_t unload_frame = 0; // frame_no when the last scene went
    // The GL driver's shader compiler holds about 6 MB (its library of built-in functions) from
    // its first compile on. Once a level's programs are linked it is let go; a later link starts
    // it again.
    bool compiler_held = false;
    bool can_release_compiler = false;
    uint64_t drawn_frames = 0; // frames drawn, as the front counts them
    uint64_t last_link = 0;    // the drawn frame of the last link
    static constexpr uint64_t compiler_idle_frames = 120;
    const FrameView* view = nullptr; // the frame being drawn, while it is drawn
    LitKey frame_key;                // this frame's lights, sun, shadow and fog
    Program* current_lit = nullptr;
    // The buffers of each mesh drawn, for as long as its holders keep the mesh (a scene's
    // renderers, the last frame's view); an address is only looked up while its mesh lives.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    // The meshes that stay where they are, merged per material and block of the world.
    StaticBatches statics;
    uint64_t statics_frame = 0;              // the frame they were last prepared for
    int mesh_draws = 0, next_mesh_draws = 0; // meshes drawn last frame, in the view and shadow map
    std::unordered_map<std::string, GpuTexture> textures;
    std::unordered_set<std::string> unbakeable; // main*detail pairs of different sizes
    GLuint shadow_fbo = 0, shadow_tex = 0;
    int shadow_size = 0;
    bool shadow_soft = false;
    // Frames are drawn straight into the window's back buffer. It holds the last frame until
    // the swap: without one (an offscreen window) a screenshot reads it as it is, after one the
    // last frame is drawn into it again first (see read_pixels).
    bool back_holds_frame = false;
    bool redrawing = false; // the last frame is being drawn again for a screenshot
    uint64_t pass = 0;      // counts the passes drawn, redraws included: batches' marks
    GLuint particle_vao = 0, particle_vbo = 0;
    std::vector<ParticleInstance> particle_data;
    GLuint fx_vao = 0, fx_vbo = 0, ui_vao = 0, ui_vbo = 0,
           empty_vao = 0; // for draws made from gl_VertexID alone
    std::unique_ptr<FontAtlas> font;
    FontPacking font_packing; // until the atlas is in `font`
    GLuint font_tex = 0;
    std::vector<FxVertex> fx_verts;
    std::vector<UiVertex> ui_verts;
    GLuint bound[2] = {0, 0}; // what bind_texture left on units 0 and 1 this frame

    // A fixed program, linked now if it has not been; nullptr when it does not link (said once).
    Program* fixed(Fixed f) {
        const int i = static_cast<int>(f);
        if (fixed_tried[i]) return fixed_programs[i].id ? &fixed_programs[i] : nullptr;
        fixed_tried[i] = true;
        auto define = [](const char* name, int v) {
            return "#version 330 core\n#define " + std::string(name) + " " + std::to_string(v) +
                   "\n";
        };
        Result<Program> linked = Error{""};
        int texture_unit = -1; // of the sampler its shaders read, set once
        const char* sampler = nullptr;
        switch (f) {
        case Fixed::sky:
        case Fixed::sky_stars:
            linked = link(*programs, gl::sky_vs, gl::sky_fs, "sky",
                          define("STARS", f == Fixed::sky_stars ? 1 : 0));
            sampler = "u_gradient";
            texture_unit = 3;
            break;
        case Fixed::ui_plain:
        case Fixed::ui_textured:
            linked = link(*programs, gl::ui_vs, gl::ui_fs, "ui",
                          define("FILL", f == Fixed::ui_textured ? 1 : 0));
            if (f == Fixed::ui_textured) sampler = "u_tex";
            texture_unit = 0;
            break;
        case Fixed::depth:
            linked = link(*programs, gl::depth_vs, gl::depth_fs, "depth");
            break;
        case Fixed::fx:
            linked = link(*programs, gl::fx_vs, gl::fx_fs, "fx");
            sampler = "u_tex";
            texture_unit = 0;
            break;
        case Fixed::sun:
            linked = link(*programs, gl::sun_vs, gl::sun_fs, "sun");
            break;
        case Fixed::count:
            break;
        }
        if (!linked) {
            log::error("{}", linked.error().message);
            return nullptr;
        }
        Program& p = fixed_programs[i] = std::move(linked).value();
        linked_now();
        if (sampler) {
            glUseProgram(p.id);
            glUniform1i(p.u(sampler), texture_unit);
        }
        return &p;
    }
    Program* ui_program(UiFill fill) {
        return fixed(fill == UiFill::plain ? Fixed::ui_plain : Fixed::ui_textured);
    }

    // The glyph atlas is packed on a worker from start-up on; text waits for it when it comes
    // first, else the atlas is put on the GPU the first frame after it is ready.
    void take_font(bool wait) {
        if (!font_packing.valid()) return;
        if (!wait && font_packing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        Result<std::unique_ptr<FontAtlas>> packed = font_packing.get();
        if (!packed) {
            log::warn("text is not drawn: {}", packed.error().message);
            return;
        }
        font = std::move(packed).value();
        glGenTextures(1, &font_tex);
        glActiveTexture(GL_TEXTURE7); // a spare unit: nothing in use is unbound
        glBindTexture(GL_TEXTURE_2D, font_tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The driver keeps its own copy: ours goes once it is handed over. The mipmaps come
        // made with the atlas.
        const std::vector<std::vector<uint8_t>> levels = font->take_levels();
        for (size_t l = 0; l < levels.size(); ++l) {
            const GLsizei size = FontAtlas::atlas_size >> l;
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_R8, size, size, 0, GL_RED,
                         GL_UNSIGNED_BYTE, levels[l].data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()) - 1);
        // Read as white with the coverage as alpha, text is drawn as a sprite is.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    // After a frame: the font atlas goes on the GPU once it is packed, so that the first text
    // does not wait for it. Programs are not linked ahead: each costs the driver about a
    // megabyte, and at its first use it takes about a millisecond.
    void warm_up() {
        if (font_packing.valid() &&
            font_packing.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            take_font(false);
    }

    const GpuMesh& mesh(const std::shared_ptr<const Mesh>& m) {
        auto it = meshes.find(m.get());
        if (it != meshes.end()) {
            if (!it->second.of.expired()) return it->second;
            it->second.release(); // a freed mesh whose address a new one took
            meshes.erase(it);
        }
        GpuMesh g;
        g.of = m;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(Vertex)),
                     m->vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        // The GL driver keeps a copy of every buffer in memory: a mesh of fewer than 65,536
        // vertices (every piece; a batch of few) has its indices in 16 bits.
        if (m->vertices.size() <= 0xffff) {
            const std::vector<uint16_t> narrow(m->indices.begin(), m->indices.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(narrow.size() * sizeof(uint16_t)), narrow.data(),
                         GL_STATIC_DRAW);
            g.index_type = GL_UNSIGNED_SHORT;
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
                         m->indices.data(), GL_STATIC_DRAW);
        }
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        g.count = static_cast<GLsizei>(m->indices.size());
        float longest = 0;
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const Vec3 a = m->vertices[m->indices[i]].position,
                       b = m->vertices[m->indices[i + 1]].position,
                       c = m->vertices[m->indices[i + 2]].position;
            longest = std::max(
                {longest, glm::dot(b - a, b - a), glm::dot(c - b, c - b), glm::dot(a - c, a - c)});
        }
        g.longest_edge = std::sqrt(longest);
        glBindVertexArray(0);
        return meshes.emplace(m.get(), std::move(g)).first->second;
    }

    // Batches the meshes of this frame's view that settled, once a frame; returns the frame.
    uint64_t prepare_statics(const FrameView& v, uint64_t frame) {
        if (statics_frame != frame) statics.prepare(v, frame);
        statics_frame = frame;
        return frame;
    }

    // A scene goes: the lit variants and textures the scenes drawn since the last one went never
    // used are deleted (the GL driver keeps about a megabyte for each program), so that levels
    // played one after another keep those of the last two at most. A scene that drew nothing
    // leaves them all.
    void drop_unused_since_last_unload() {
        if (frame_no == unload_frame) return;
        glUseProgram(0);
        current_lit = nullptr;
        std::erase_if(lit_variants, [&](auto& e) {
            if (e.second.frame > unload_frame) return false;
            glDeleteProgram(e.second.id);
            return true;
        });
        std::erase_if(textures, [&](auto& e) {
            if (e.second.frame > unload_frame) return false;
            glDeleteTextures(1, &e.second.id);
            return true;
        });
        bound[0] = bound[1] = 0;
        unload_frame = frame_no;
    }

    // Frees the buffers of meshes that no one holds any more (a scene that was unloaded).
    void drop_lapsed_meshes() {
        std::erase_if(meshes, [](auto& e) {
            if (!e.second.of.expired()) return false;
            e.second.release();
            return true;
        });
    }

    Image load_image(const std::string& name) {
        auto im = make_texture(name, settings.content_dir);
        if (!im) {
            log::warn("texture '{}' not found ({}): drawn plain", name, im.error().message);
            im = make_texture("white", settings.content_dir);
        }
        return std::move(im).value();
    }

    // A material without a texture name is drawn with the plain white one.
    static const std::string& or_white(const std::string& name) {
        static const std::string white = "white";
        return name.empty() ? white : name;
    }

    GpuTexture& texture(const std::string& name) {
        const std::string& key = or_white(name);
        auto it = textures.find(key);
        if (it != textures.end()) return it->second;
        return upload(key, load_image(key));
    }

    // A material's texture with its detail texture multiplied in, made once: one lookup a pixel
    // in place of two while both are drawn with the same coordinates. Null when the two images
    // differ in size (the detail is then looked up on its own).
    const std::string* baked(const std::string& main, const std::string& detail) {
        const std::string key = or_white(main) + "*" + detail;
        if (auto it = textures.find(key); it != textures.end()) return &it->first;
        if (unbakeable.count(key)) return nullptr;
        Image a = load_image(or_white(main));
        const Image b = load_image(detail);
        if (a.width != b.width || a.height != b.height) {
            unbakeable.insert(key);
            return nullptr;
        }
        for (size_t i = 0; i < a.rgba.size(); ++i)
            a.rgba[i] = static_cast<uint8_t>((a.rgba[i] * b.rgba[i] + 127) / 255);
        upload(key, a);
        return &textures.find(key)->first; // upload's own key, which lives as long as the map
    }

    // Which of an image's channels differ: most of the game's textures are grey and opaque, the
    // particle's and the circle's white with a shape in their alpha.
    enum class Texels { rgba, grey, alpha };
    static Texels texels_of(const Image& im) {
        bool grey = true, alpha = true;
        for (size_t i = 0; i + 3 < im.rgba.size() && (grey || alpha); i += 4) {
            const uint8_t* p = &im.rgba[i];
            const bool neutral = p[0] == p[1] && p[1] == p[2];
            grey = grey && neutral && p[3] == 255;
            alpha = alpha && neutral && p[0] == 255;
        }
        return grey ? Texels::grey : alpha ? Texels::alpha : Texels::rgba;
    }

    GpuTexture& upload(const std::string& key, const Image& image) {
        const std::vector<Image> chain = mip_chain(image);
        GpuTexture t;
        glGenTextures(1, &t.id);
        // A spare unit, so that making a texture mid-frame unbinds nothing in use.
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, t.id);
        // The GL driver keeps every texture in memory: an image of one channel is kept in one
        // byte a texel and read back through a swizzle as the four it stands for.
        const Texels kind = texels_of(image);
        if (kind == Texels::rgba) {
            for (size_t l = 0; l < chain.size(); ++l)
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_RGBA8, chain[l].width,
                             chain[l].height, 0, GL_RGBA, GL_UNSIGNED_BYTE, chain[l].rgba.data());
        } else {
            const size_t channel = kind == Texels::grey ? 0 : 3;
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            std::vector<uint8_t> one;
            for (size_t l = 0; l < chain.size(); ++l) {
                one.resize(chain[l].rgba.size() / 4);
                for (size_t i = 0; i < one.size(); ++i)
                    one[i] = chain[l].rgba[i * 4 + channel];
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_R8, chain[l].width,
                             chain[l].height, 0, GL_RED, GL_UNSIGNED_BYTE, one.data());
            }
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            const GLint grey[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            const GLint alpha[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA,
                             kind == Texels::grey ? grey : alpha);
        }
        t.levels = static_cast<int>(chain.size());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.levels - 1);
        // Bilinear within the nearest mip level: trilinear costs a software rasteriser half as much
        // again for little to see.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return textures.emplace(key, t).first->second;
    }

    // Binds a texture to a unit, drawn from the quality settings' mip level.
    void bind_texture(int unit, const std::string& name) {
        GpuTexture& t = texture(name);
        t.frame = frame_no;
        const int limit = std::min(quality_settings().texture_mip_limit(), t.levels - 1);
        if (bound[unit] == t.id && t.applied_limit == limit) return;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, t.id);
        bound[unit] = t.id;
        if (t.applied_limit != limit) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, limit);
            t.applied_limit = limit;
        }
    }

    void ensure_shadow(int size, bool soft) {
        if (shadow_fbo && size == shadow_size) {
            if (soft != shadow_soft) {
                glActiveTexture(GL_TEXTURE7);
                glBindTexture(GL_TEXTURE_2D, shadow_tex);
                set_shadow_filter(soft);
            }
            return;
        }
        if (!shadow_fbo) {
            glGenFramebuffers(1, &shadow_fbo);
            glGenTextures(1, &shadow_tex);
        }
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, shadow_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        set_shadow_filter(soft);
        // Beyond the map's edges the depth is the far plane's: nothing out there is shadowed.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float far_depth[4] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far_depth);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadow_size = size;
    }

    // Linear filtering of a depth comparison blends the results of the four nearest texels.
    void set_shadow_filter(bool soft) {
        const GLint f = soft ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        shadow_soft = soft;
    }

    static GLuint dynamic_vao(GLuint& vbo, int pos_components, GLsizei stride, size_t uv_off,
                              size_t color_off) {
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, pos_components, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(uv_off));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(color_off));
        glBindVertexArray(0);
        return vao;
    }

    // A vertex array of one ParticleInstance an instance.
    static GLuint instance_vao(GLuint& vbo) {
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const auto stride = static_cast<GLsizei>(sizeof(ParticleInstance));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ParticleInstance, centre)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ParticleInstance, half_size)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
        for (GLuint a = 0; a < 3; ++a)
            glVertexAttribDivisor(a, 1);
        glBindVertexArray(0);
        return vao;
    }

    Result<Program*> lit_program(const LitKey& key) {
        auto it = lit_variants.find(key.bits());
        if (it != lit_variants.end()) return &it->second;
        auto linked = link(*programs, gl::lit_vs, gl::lit_fs, "lit", key.prelude());
        if (!linked) return linked.error();
        Program& p = lit_variants.emplace(key.bits(), std::move(linked).value()).first->second;
        linked_now();
        glUseProgram(p.id);
        glUniform1i(p.u("u_main_tex"), 0);
        glUniform1i(p.u("u_detail_tex"), 1);
        glUniform1i(p.u("u_shadow_map"), 2);
        return &p;
    }

    void linked_now() {
        compiler_held = true;
        last_link = drawn_frames;
    }
    // After a frame: the compiler goes once no program has been linked for a while.
    void release_idle_compiler() {
        if (!compiler_held || drawn_frames < last_link + compiler_idle_frames) return;
        compiler_held = false;
        if (can_release_compiler) glReleaseShaderCompiler();
    }

    // Makes the variant current, with this frame's shared uniforms.
    Program* use_lit(const LitKey& key) {
        auto r = lit_program(key);
        if (!r) {
            log::error("{}", r.error().message);
            return nullptr;
        }
        Program& p = *r.value();
        if (current_lit != &p) glUseProgram(p.id);
        current_lit = &p;
        if (p.frame == frame_no) return &p;
        p.frame = frame_no;
        const FrameView& v = *view;
        const RenderSettings& rs = render_settings();
        const Mat4 vp = v.projection * v.view;
        glUniformMatrix4fv(p.u("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3f(p.u("u_eye"), v.eye.x, v.eye.y, v.eye.z);
        glUniform3f(p.u("u_ambient"), rs.ambient.r, rs.ambient.g, rs.ambient.b);
        glUniform4f(p.u("u_fog"), rs.fog_color.r, rs.fog_color.g, rs.fog_color.b, rs.fog_density);
        // From the sun's clip space to the map's texture coordinates and depth.
        const Mat4 to_map = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
        const Mat4 shadow = to_map * v.shadow_matrix;
        glUniformMatrix4fv(p.u("u_shadow_matrix"), 1, GL_FALSE, glm::value_ptr(shadow));
        const int n = std::min(static_cast<int>(v.lights.size()), gl::max_lights);
        Vec4 pos[gl::max_lights], col[gl::max_lights];
        for (int i = 0; i < n; ++i) {
            const Light* lp = v.lights[i].get();
            if (!lp) {
                pos[i] = col[i] = Vec4(0);
                continue;
            }
            const Light& l = *lp;
            const float k = std::max(l.intensity, 0.0f);
            if (l.directional())
                pos[i] = Vec4(-glm::normalize(l.transform().forward()), 0);
            else
                pos[i] = Vec4(l.transform().position(), 1);
            col[i] = Vec4(l.color.r * k, l.color.g * k, l.color.b * k, l.range);
        }
        if (n) {
            glUniform4fv(p.u("u_light_pos"), n, glm::value_ptr(pos[0]));
            glUniform4fv(p.u("u_light_color"), n, glm::value_ptr(col[0]));
        }
        return &p;
    }

    void draw_item(const FrameView::Item& it) {
        const Material& m = *it.material;
        LitKey key = frame_key;
        const Vec2 om = m.texture_offset(Material::main_texture),
                   od = m.texture_offset(Material::detail_texture);
        // A detail texture at the main texture's offset is baked into it.
        const std::string* main_tex = &m.texture;
        if (!m.detail.empty() && om == od)
            if (const std::string* b = baked(m.texture, m.detail)) main_tex = b;
        key.detail = !m.detail.empty() && main_tex == &m.texture;
        key.textured = !main_tex->empty() && *main_tex != "white";
        // Highlights only on shiny materials: on rough ones (road, grass, concrete) they are too
        // faint to see and cost a software rasteriser a good part of the lighting.
        key.specular = m.smoothness >= specular_threshold;
        // Without a texture the glow is added at the vertices, in every variant.
        key.emission = (key.textured || key.detail) &&
                       (m.emission.r != 0 || m.emission.g != 0 || m.emission.b != 0);
        if (m.shader == ShaderKind::unlit) {
            key.lit = key.sun = key.shadow = false;
            key.pixel_lights = key.vertex_lights = 0;
        }
        const GpuMesh& g = mesh(it.mesh);
        if (key.fog) {
            // Fog taken at the vertices is off by about (edge * density)^2 / 4 of the fog's colour
            // across a triangle: a hundredth at most, or it is taken at the pixels.
            const float scale =
                std::max({glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])),
                          glm::length(Vec3(it.model[2]))});
            key.pixel_fog = g.longest_edge * scale * render_settings().fog_density > 0.2f;
        }
        key.settle();
        Program* pp = use_lit(key);
        if (!pp) return;
        Program& p = *pp;
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
        glUniformMatrix4fv(p.u("u_model"), 1, GL_FALSE, glm::value_ptr(it.model));
        glUniformMatrix3fv(p.u("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(nm));
        // A material does not change while a frame is drawn: when the program still holds its
        // uniforms, setting them again would only make llvmpipe copy them once more.
        if (p.material != &m || p.material_frame != frame_no) {
            p.material = &m;
            p.material_frame = frame_no;
            glUniform4f(p.u("u_uv_main"), m.tiling.x, m.tiling.y, om.x, om.y);
            glUniform4f(p.u("u_uv_detail"), m.tiling.x, m.tiling.y, od.x, od.y);
            glUniform4f(p.u("u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform3f(p.u("u_emission"), m.emission.r, m.emission.g, m.emission.b);
            glUniform1f(p.u("u_smoothness"), std::clamp(m.smoothness, 0.0f, 1.0f));
        }
        if (key.textured) bind_texture(0, *main_tex);
        if (key.detail) bind_texture(1, m.detail);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, g.index_type, nullptr);
        ++next_mesh_draws;
    }

    // The first draw of a frame that samples the freshly drawn shadow map makes llvmpipe flush
    // what the frame has binned so far and wait for it as well as for the shadow pass: with only
    // the clear binned, that is half a millisecond of a 1280x720 frame spent waiting. Sampling
    // the map once before anything else is binned, the clear included, leaves only the wait for
    // the shadow pass. The triangle's three vertices are one point (the vertex array has no
    // attributes), so nothing is drawn.
    // It is made with the variant of a rough textured material, the road's, which every level
    // draws with anyway: one of its own would cost the driver another program.
    void first_shadow_sample() {
        LitKey k = frame_key;
        k.specular = false;
        k.settle();
        if (!use_lit(k)) return;
        bind_texture(0, "white");
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // The sky's colour by the height of the direction (-1 straight down to 1 straight up),
    // refilled when the skybox's colours or the fog change. It is looked up at the nearest texel,
    // which costs a pixel a quarter of a blend of two: 4096 texels put one every 0.03° near the
    // horizon, where the gradient is steepest, under half a pixel of a 1280x720 view.
    void update_sky_gradient(const Material& m, const RenderSettings& rs) {
        const std::array<float, 13> of = {
            m.sky_top.r,     m.sky_top.g,    m.sky_top.b,         m.sky_horizon.r, m.sky_horizon.g,
            m.sky_horizon.b, m.sky_ground.r, m.sky_ground.g,      m.sky_ground.b,  rs.fog_color.r,
            rs.fog_color.g,  rs.fog_color.b, rs.fog ? 1.0f : 0.0f};
        if (sky_gradient && of == sky_gradient_of) return;
        constexpr int n = 4096;
        std::vector<uint8_t> px(n * 4);
        const Vec3 top(m.sky_top.r, m.sky_top.g, m.sky_top.b),
            horizon(m.sky_horizon.r, m.sky_horizon.g, m.sky_horizon.b),
            ground(m.sky_ground.r, m.sky_ground.g, m.sky_ground.b),
            fog(rs.fog_color.r, rs.fog_color.g, rs.fog_color.b);
        for (int i = 0; i < n; ++i) {
            const float y = (static_cast<float>(i) + 0.5f) / n * 2 - 1;
            Vec3 c = y >= 0 ? glm::mix(horizon, top, std::pow(y, 0.55f))
                            : glm::mix(horizon, ground, std::pow(-y, 0.35f));
            if (rs.fog) c = glm::mix(c, fog, std::pow(1 - std::fabs(y), 8.0f) * 0.8f);
            for (int k = 0; k < 3; ++k)
                px[i * 4 + k] =
                    static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
            px[i * 4 + 3] = 255;
        }
        glActiveTexture(GL_TEXTURE3);
        if (!sky_gradient) {
            glGenTextures(1, &sky_gradient);
            glBindTexture(GL_TEXTURE_2D, sky_gradient);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBindTexture(GL_TEXTURE_2D, sky_gradient);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        sky_gradient_of = of;
    }

    void draw_sky(const FrameView& v) {
        const Material* m = v.skybox.get();
        if (!m || m->shader != ShaderKind::skybox || !v.camera) return;
        const RenderSettings& rs = render_settings();
        Mat4 view = v.view;
        view[3] = Vec4(0, 0, 0, 1);
        const Mat4 vp = v.projection * view;
        const bool stars = m->stars > 0;
        update_sky_gradient(*m, rs);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, sky_gradient);
        Program* sky_program = fixed(stars ? Fixed::sky_stars : Fixed::sky);
        if (!sky_program) return;
        Program& sky = *sky_program;
        glUseProgram(sky.id);
        const Mat4 inv = glm::inverse(vp);
        glUniformMatrix4fv(sky.u("u_inv_view_proj"), 1, GL_FALSE, glm::value_ptr(inv));
        if (stars) glUniform1f(sky.u("u_stars"), m->stars);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(empty_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);

        const Light* sun_light = v.sun.get();
        Program* sun_program = sun_light && m->sun_size > 0 ? fixed(Fixed::sun) : nullptr;
        if (sun_program) {
            Program& sun = *sun_program;
            // The quad reaches as far from the sun's direction as its glow shows (about 25°).
            const Vec3 dir = -glm::normalize(sun_light->transform().forward());
            const Vec3 helper = std::fabs(dir.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
            const float reach = std::tan(std::max(0.45f, m->sun_size * 1.2f));
            const Vec3 side = glm::normalize(glm::cross(dir, helper)) * reach;
            const Vec3 up = glm::normalize(glm::cross(side, dir)) * reach;
            const Color sc = sun_light->color;
            glUseProgram(sun.id);
            glUniformMatrix4fv(sun.u("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
            glUniform3f(sun.u("u_sun_dir"), dir.x, dir.y, dir.z);
            glUniform3f(sun.u("u_side"), side.x, side.y, side.z);
            glUniform3f(sun.u("u_up"), up.x, up.y, up.z);
            glUniform3f(sun.u("u_sun_color"), sc.r, sc.g, sc.b);
            glUniform2f(sun.u("u_sun_edge"), std::cos(m->sun_size), std::cos(m->sun_size * 0.8f));
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glBindVertexArray(empty_vao);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glDisable(GL_BLEND);
        }
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    void draw_fx(const FrameView& v) {
        if (v.particles.empty() && v.trails.empty()) return;
        Program* fx_program = fixed(Fixed::fx);
        if (!fx_program) return;
        Program& fx = *fx_program;
        const Mat4 vp = v.projection * v.view;
        const Mat4 inv_view = glm::inverse(v.view);
        const Vec3 right = Vec3(inv_view[0]), up = Vec3(inv_view[1]);
        glUseProgram(fx.id);
        glUniformMatrix4fv(fx.u("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
        glUniform3f(fx.u("u_right"), right.x, right.y, right.z);
        glUniform3f(fx.u("u_up"), up.x, up.y, up.z);
        glUniform1f(fx.u("u_particles"), 0);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(fx_vao);
        glBindBuffer(GL_ARRAY_BUFFER, fx_vbo);
        auto flush = [&](GLenum mode) {
            if (fx_verts.empty()) return;
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(fx_verts.size() * sizeof(FxVertex)),
                         fx_verts.data(), GL_STREAM_DRAW);
            glDrawArrays(mode, 0, static_cast<GLsizei>(fx_verts.size()));
            fx_verts.clear();
        };
        // Trails: strips facing the camera, widest at the object.
        bind_texture(0, "white");
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (const Ref<TrailRenderer>& tr : v.trails) {
            const TrailRenderer* t = tr.get();
            if (!t) continue;
            const auto& pts = t->points();
            const size_t n = pts.size();
            for (size_t i = 0; i + 1 < n; ++i) {
                auto corner = [&](size_t k, float side) {
                    const size_t a = k == 0 ? 0 : k - 1, b = std::min(k + 1, n - 1);
                    Vec3 dir = pts[b].position - pts[a].position;
                    if (glm::dot(dir, dir) < 1e-10f) dir = math::forward;
                    Vec3 across = glm::cross(dir, v.eye - pts[k].position);
                    across = glm::dot(across, across) < 1e-10f ? right : glm::normalize(across);
                    const float age = 1.0f - static_cast<float>(k) / static_cast<float>(n - 1);
                    return FxVertex{pts[k].position + across * (t->width_at(age) * 0.5f * side),
                                    {0.5f, 0.5f},
                                    t->color_at(age)};
                };
                const FxVertex a0 = corner(i, -1), a1 = corner(i, 1), b0 = corner(i + 1, -1),
                               b1 = corner(i + 1, 1);
                fx_verts.insert(fx_verts.end(), {a0, a1, b1, a0, b1, b0});
            }
        }
        flush(GL_TRIANGLES);
        // Particles: camera-facing squares with a soft round texture, one instance each.
        if (!v.particles.empty()) {
            glUniform1f(fx.u("u_particles"), 1);
            bind_texture(0, "particle");
            glBindVertexArray(particle_vao);
            glBindBuffer(GL_ARRAY_BUFFER, particle_vbo);
        }
        for (const Ref<ParticleSystem>& pr : v.particles) {
            const ParticleSystem* ps = pr.get();
            if (!ps) continue;
            if (ps->additive)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            particle_data.clear();
            for (const Particle& p : ps->particles())
                particle_data.push_back({p.position, ps->size_at(p) * 0.5f, ps->color_at(p)});
            if (particle_data.empty()) continue;
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(particle_data.size() * sizeof(ParticleInstance)),
                         particle_data.data(), GL_STREAM_DRAW);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particle_data.size()));
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }

    // Whether two rectangles (x, y, width, height) share any area.
    static bool overlaps(Vec4 a, Vec4 b) {
        return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
    }

    void draw_ui(const UiDrawList& list, Vec2 screen) {
        if (list.items.empty()) return;
        for (const UiDrawItem& it : list.items)
            if (it.kind == UiDrawItem::Kind::text) {
                take_font(true);
                break;
            }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(ui_vao);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
        // Consecutive items of the same fill, texture and clip go in one draw.
        std::string batch_tex;
        UiFill batch_fill = UiFill::plain;
        Vec4 batch_clip{0, 0, -1, -1};
        Program* current = nullptr;
        auto flush = [&] {
            if (ui_verts.empty()) return;
            Program* p = ui_program(batch_fill);
            if (!p) {
                ui_verts.clear();
                return;
            }
            if (current != p) {
                glUseProgram(p->id);
                glUniform2f(p->u("u_screen"), screen.x, screen.y);
            }
            current = p;
            if (batch_fill == UiFill::text) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, font_tex);
                bound[0] = font_tex;
            } else if (batch_fill == UiFill::sprite) {
                bind_texture(0, batch_tex);
            }
            if (batch_clip.z >= 0) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<GLint>(batch_clip.x),
                          static_cast<GLint>(screen.y - batch_clip.y - batch_clip.w),
                          static_cast<GLsizei>(std::max(batch_clip.z, 0.0f)),
                          static_cast<GLsizei>(std::max(batch_clip.w, 0.0f)));
            }
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(ui_verts.size() * sizeof(UiVertex)),
                         ui_verts.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_verts.size()));
            glDisable(GL_SCISSOR_TEST);
            ui_verts.clear();
        };
        auto quad = [&](Vec4 r, Vec4 uv, Color c) {
            const UiVertex a{{r.x, r.y}, {uv.x, uv.y}, c}, b{{r.x + r.z, r.y}, {uv.z, uv.y}, c},
                d{{r.x + r.z, r.y + r.w}, {uv.z, uv.w}, c}, e{{r.x, r.y + r.w}, {uv.x, uv.w}, c};
            ui_verts.insert(ui_verts.end(), {a, b, d, a, d, e});
        };
        // A pie from the top, clockwise, cut to the rectangle.
        auto pie = [&](Vec4 r, float f, Color c) {
            const Vec2 centre{r.x + r.z * 0.5f, r.y + r.w * 0.5f};
            const int steps = std::max(1, static_cast<int>(std::ceil(f * 48)));
            auto edge = [&](float a) {
                const Vec2 d{std::sin(a), -std::cos(a)};
                const float t =
                    std::min(std::fabs(d.x) > 1e-6f ? r.z * 0.5f / std::fabs(d.x) : 1e9f,
                             std::fabs(d.y) > 1e-6f ? r.w * 0.5f / std::fabs(d.y) : 1e9f);
                const Vec2 p = centre + d * t;
                return UiVertex{p, {(p.x - r.x) / r.z, (p.y - r.y) / r.w}, c};
            };
            const UiVertex mid{centre, {0.5f, 0.5f}, c};
            for (int i = 0; i < steps; ++i) {
                const float a0 = 6.2831853f * f * static_cast<float>(i) / static_cast<float>(steps);
                const float a1 =
                    6.2831853f * f * static_cast<float>(i + 1) / static_cast<float>(steps);
                ui_verts.insert(ui_verts.end(), {mid, edge(a0), edge(a1)});
            }
        };
        const Vec4 whole{0, 0, screen.x, screen.y};
        for (const UiDrawItem& it : list.items) {
            const bool text = it.kind == UiDrawItem::Kind::text;
            if (text && !font) continue;
            // What leaves every pixel as it was is not drawn: a see-through colour (a layout
            // panel that only catches presses) or a rectangle off the screen or out of its clip
            // (text may reach past its rectangle, so it is only left out when see-through).
            if (it.color.a <= 0) continue;
            if (!text &&
                (!overlaps(it.rect, whole) || (it.clip.z >= 0 && !overlaps(it.rect, it.clip))))
                continue;
            const UiFill fill = text                                        ? UiFill::text
                                : it.sprite.empty() || it.sprite == "white" ? UiFill::plain
                                                                            : UiFill::sprite;
            if (fill != batch_fill || (fill == UiFill::sprite && it.sprite != batch_tex) ||
                it.clip != batch_clip) {
                flush();
                batch_fill = fill;
                if (fill == UiFill::sprite) batch_tex = it.sprite;
                batch_clip = it.clip;
            }
            if (text) {
                const float size = it.shrink_to_fit
                                       ? font->fit_size(it.text, it.font_size, it.rect.z, it.bold)
                                       : it.font_size;
                for (const GlyphQuad& g :
                     font->layout(it.text, it.rect, size, it.align_x, it.align_y, it.bold))
                    quad(g.rect, g.uv, it.color);
                continue;
            }
            const float f = std::clamp(it.fill, 0.0f, 1.0f);
            Vec4 r = it.rect, uv{0, 0, 1, 1};
            switch (it.fill_method) {
            case UiDrawItem::Fill::none:
                break;
            case UiDrawItem::Fill::horizontal:
                r.z *= f;
                uv.z = f;
                break;
            case UiDrawItem::Fill::vertical:
                r.y += r.w * (1 - f);
                r.w *= f;
                uv.y = 1 - f;
                break;
            case UiDrawItem::Fill::radial:
                if (f > 0 && r.z > 0 && r.w > 0) pie(r, f, it.color);
                continue;
            }
            if (r.z <= 0 || r.w <= 0) continue;
            quad(r, uv, it.color);
        }
        flush();
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
};

GlRenderer::FontPacking GlRenderer::pack_font(const std::filesystem::path& font_dir) {
    const std::filesystem::path dir = font_dir.empty() ? SKYWAY_FONT_DIR : font_dir;
    return std::async(std::launch::async, [dir] { return FontAtlas::load(dir); });
}

Result<std::unique_ptr<GlRenderer>> GlRenderer::create(Window& window, Settings settings,
                                                       FontPacking font) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->impl_ = std::make_unique<Impl>();
    Impl& im = *r->impl_;
    im.window = &window;
    im.settings = std::move(settings);
    if (epoxy_gl_version() < 33)
        return Error{"OpenGL 3.3 is needed, this context has " +
                     std::to_string(epoxy_gl_version())};
    // The glyph atlas takes longer to pack than the splash takes to show: a worker packs it.
    im.font_packing = font.valid() ? std::move(font) : pack_font(im.settings.font_dir);
    im.programs = std::make_unique<gl::ProgramCache>(im.settings.program_cache_dir);
    im.can_release_compiler =
        epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
    // The splash's first frame is the sky alone: its program now (a broken shader fails here),
    // the others when first drawn with or behind the first frames.
    if (!im.fixed(Fixed::sky)) return Error{"the sky's shaders do not compile or link"};
    glGenVertexArrays(1, &im.empty_vao);
    im.fx_vao = Impl::dynamic_vao(im.fx_vbo, 3, sizeof(FxVertex), offsetof(FxVertex, uv),
                                  offsetof(FxVertex, color));
    im.ui_vao = Impl::dynamic_vao(im.ui_vbo, 2, sizeof(UiVertex), offsetof(UiVertex, uv),
                                  offsetof(UiVertex, color));
    im.particle_vao = Impl::instance_vao(im.particle_vbo);
    // The frames are drawn into the window's own buffers: it must have a depth buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depth_bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth_bits);
    if (depth_bits < 16)
        return Error{"the window's OpenGL context has no depth buffer (" +
                     std::to_string(depth_bits) + " bits)"};
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return Error{"OpenGL set-up failed (error " + std::to_string(e) + ")"};
    return r;
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::finish() {
    glFinish();
}

std::string GlRenderer::gl_renderer_name() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "?";
}

size_t GlRenderer::mesh_buffer_count() const {
    return impl_->meshes.size();
}

size_t GlRenderer::lit_program_count() const {
    return impl_->lit_variants.size();
}

size_t GlRenderer::texture_count() const {
    return impl_->textures.size();
}

int GlRenderer::mesh_draws() const {
    return impl_->mesh_draws;
}

const StaticBatches& GlRenderer::static_batches() const {
    return impl_->statics;
}

void GlRenderer::scene_unloading(Scene& scene) {
    Renderer::scene_unloading(scene);
    impl_->statics.clear(); // the batches hold the scene's meshes
    impl_->drop_unused_since_last_unload();
}

Vec2 GlRenderer::current_size() const {
    return impl_->window->drawable_size();
}

GlobalTexture GlRenderer::render_shadow_map(const FrameView& v) {
    Impl& im = *impl_;
    const QualityLevel& q = quality_settings().current();
    const int size = q.shadow_resolution;
    im.ensure_shadow(size, q.soft_shadows);
    glBindFramebuffer(GL_FRAMEBUFFER, im.shadow_fbo);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The sun's view is not mirrored (the camera's is): front faces wind counter-clockwise here.
    // Only back faces go into the map, which keeps lit surfaces clear of their own shadow.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    Program* depth_program = im.fixed(Fixed::depth);
    Program& depth = depth_program ? *depth_program : im.unlinked;
    glUseProgram(depth.id);
    const uint64_t frame = im.prepare_statics(v, stats().frames + 1);
    for (const FrameView::Item& caster : v.casters) {
        if (!depth.id) break;
        const FrameView::Item* drawn = &caster;
        StaticBatches::Batch* b = im.statics.batch_of(caster);
        if (b) {
            if (b->cast_frame == frame) continue; // drawn with an earlier member
            b->cast_frame = frame;
            drawn = &b->item;
        }
        const FrameView::Item& it = *drawn;
        const Mat4 mvp = v.shadow_matrix * it.model;
        glUniformMatrix4fv(depth.u("u_mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
        const GpuMesh& g = im.mesh(it.mesh);
        if (b) StaticBatches::drop_merged_copy(*b);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, g.index_type, nullptr);
        ++im.next_mesh_draws;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    // The shadow map is the current render target right after the pass.
    return {GlobalTexture::Kind::shadow_map, im.shadow_tex};
}

void GlRenderer::draw(const FrameView& v, const UiDrawList& ui) {
    Impl& im = *impl_;
    im.drop_lapsed_meshes();
    im.bound[0] = im.bound[1] = 0;
    im.pass += 1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(v.screen.x), static_cast<GLsizei>(v.screen.y));
    const RenderSettings& rs = render_settings();
    glClearColor(rs.fog_color.r, rs.fog_color.g, rs.fog_color.b, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise about their outward normals; the view's flip of Z (the game
    // looks along +Z) makes them clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    if (v.camera) {
        im.frame_no += 1;
        im.view = &v;
        im.current_lit = nullptr;
        // The lit shaders read the sun's shadows from the global texture of that name.
        const auto shadow = global_texture(sun_shadow_texture);
        const bool has_shadow =
            v.shadows && v.sun && shadow && shadow->kind == GlobalTexture::Kind::shadow_map;
        if (has_shadow) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, shadow->id);
        }
        const int n = std::min(static_cast<int>(v.lights.size()), gl::max_lights);
        LitKey& k = im.frame_key;
        k = LitKey{};
        k.pixel_lights = std::min(n, quality_settings().pixel_light_count());
        k.vertex_lights = n - k.pixel_lights;
        k.sun = static_cast<bool>(v.sun);
        k.shadow = has_shadow;
        k.fog = rs.fog && rs.fog_density > 0;
        if (has_shadow) im.first_shadow_sample();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // llvmpipe rasterises nothing until it is flushed. Handing it the nearest quarter of
        // the opaque meshes (the biggest on screen) lets its threads draw those while the rest
        // is binned here. Each flush makes the pass after it load the colour and depth it left
        // back from memory, so there is one, and none for a handful of meshes.
        const size_t flush_after = v.opaque.size() >= 16 ? v.opaque.size() / 4 : 0;
        // Drawn again, the last frame keeps the batches it was drawn with.
        im.prepare_statics(v, im.redrawing ? stats().frames : stats().frames + 1);
        for (size_t i = 0; i < v.opaque.size(); ++i) {
            // A batched mesh is drawn with its whole batch, where the batch's nearest member
            // comes in the order.
            if (StaticBatches::Batch* b = im.statics.batch_of(v.opaque[i])) {
                if (b->drawn_frame != im.pass) {
                    b->drawn_frame = im.pass;
                    im.draw_item(b->item);
                    StaticBatches::drop_merged_copy(*b);
                }
            } else {
                im.draw_item(v.opaque[i]);
            }
            if (i + 1 == flush_after) glFlush();
        }
        im.draw_sky(v);
        if (!v.transparent.empty()) {
            im.current_lit = nullptr;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (const FrameView::Item& it : v.transparent)
                im.draw_item(it);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        im.draw_fx(v);
        im.view = nullptr;
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    im.draw_ui(ui, v.screen);
    glBindVertexArray(0);

    if (im.redrawing) {
        im.next_mesh_draws = 0; // the figures stay those of the frame itself
        return;
    }
    if (im.settings.present) im.window->swap();
    im.back_holds_frame = !im.settings.present;
    im.mesh_draws = im.next_mesh_draws;
    im.next_mesh_draws = 0;
    // Not after the first frame: it is on the screen only once this returns.
    if (stats().frames > 0) im.warm_up();
    im.drawn_frames = stats().frames + 1;
    im.release_idle_compiler();
}

Result<Image> GlRenderer::read_pixels() {
    Impl& im = *impl_;
    if (stats().frames == 0) return Error{"nothing has been rendered yet"};
    const FrameView& v = last_view();
    if (!im.back_holds_frame) {
        // The swap handed the frame to the window and left the back buffer undefined: the last
        // frame is drawn into it once more, as it was (its view, its shadow map, its UI), and
        // not shown. Nothing has moved since: no frame has run.
        im.redrawing = true;
        draw(v, last_ui());
        im.redrawing = false;
        im.back_holds_frame = true;
    }
    Image out;
    out.width = static_cast<int>(v.screen.x);
    out.height = static_cast<int>(v.screen.y);
    std::vector<uint8_t> raw(static_cast<size_t>(out.width) * out.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    out.rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(out.width) * 4;
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * row],
                    &raw[static_cast<size_t>(out.height - 1 - y) * row], row);
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    return out;
}

} // namespace sky
