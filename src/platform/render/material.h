#pragma once
// Materials: how a surface looks. A material has a shader kind, a colour, a main texture and an
// optional detail texture, and a texture offset per named texture ("_MainTex", "_DetailTex", or
// any other name a script scrolls).
//
// Named materials live in the material library, filled at start-up (the skyboxes "Skybox_mat1" to
// "Skybox_mat3", the road, barriers, car paints...). Scene files refer to them by name, and
// every renderer naming the same one shares it: scrolling the offset of "RoadArrows" scrolls
// every road that uses it. A scene may also write a material inline as an object; that one
// belongs to the component alone:
//
//   "material": "RoadArrows"
//   "material": { "base": "CarPaint", "color": "#2060e0" }
//   "material": { "shader": "unlit", "color": [1, 0.5, 0, 1], "texture": "checker",
//                 "tiling": [4, 4], "offsets": { "_MainTex": [0.5, 0] } }

#include "platform/core/math.h"
#include "platform/core/reflect.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class ShaderKind {
    standard,    ///< lit by the sun and lights, receives shadows, fogged
    unlit,       ///< colour times texture, fogged
    transparent, ///< lit, alpha-blended, casts no shadow
    skybox,      ///< only as the sky: a gradient with an optional sun disc and stars
};

std::string_view shader_name(ShaderKind k);

class Material {
public:
    static constexpr const char* main_texture = "_MainTex";
    static constexpr const char* detail_texture = "_DetailTex";

    std::string name; ///< the library name, or empty for an inline material
    ShaderKind shader = ShaderKind::standard;
    Color color{1, 1, 1, 1};
    std::string texture; ///< generated texture name or a file under content/textures; empty: none
    std::string detail;  ///< a second texture multiplied over the first (offset "_DetailTex")
    Vec2 tiling{1, 1};   ///< texture repeats, applied to both textures
    Color emission{0, 0, 0, 1}; ///< added after lighting
    float smoothness = 0.3f;    ///< 0 dull .. 1 glossy (specular highlight of per-pixel lights)
    bool cast_shadows = true;
    // Skybox materials: the sky from the zenith to the horizon and below it, the sun disc size
    // (0: none) and star density (0: none).
    Color sky_top{0.25f, 0.45f, 0.85f, 1}, sky_horizon{0.75f, 0.85f, 0.95f, 1},
        sky_ground{0.35f, 0.35f, 0.38f, 1};
    float sun_size = 0.04f;
    float stars = 0;

    /// Sets the offset of the texture called `texture_name`. Any name is kept; the renderer
    /// reads "_MainTex" and "_DetailTex".
    void set_texture_offset(std::string_view texture_name, Vec2 offset);
    /// The offset of the texture called `texture_name`; (0, 0) when never set.
    Vec2 texture_offset(std::string_view texture_name) const;
    const std::map<std::string, Vec2, std::less<>>& texture_offsets() const { return offsets_; }

private:
    std::map<std::string, Vec2, std::less<>> offsets_;
};

using MaterialRef = std::shared_ptr<Material>;

/// The named materials of the game. Filled on the main thread at start-up and read-only for
/// scene checks afterwards (background loads check names from a worker); the materials' own
/// values may change at any time on the main thread.
class MaterialLibrary {
public:
    static MaterialLibrary& global();
    /// Adds a material under its name; the same name again replaces the values and keeps the
    /// object, so renderers that hold it see the new values.
    MaterialRef add(Material m);
    MaterialRef find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, MaterialRef, std::less<>> materials_;
};

/// Fills the library with the game's built-in materials (once).
void add_builtin_materials();
/// The Challenging and Sci-Fi tracks' materials ("DuskRoad", "SciFiRoad"...); part of the
/// built-ins.
void add_theme_materials(MaterialLibrary& lib);

namespace detail {
Status check_material(const Json& v);
MaterialRef read_material(const Json& v);
Json dump_material(const MaterialRef& m);
} // namespace detail

template <> struct FieldCodec<MaterialRef> {
    static constexpr const char* kind = "a material name, an inline material {...}, or null";
    static Status check(const Json& v, const CheckContext&) { return detail::check_material(v); }
    static void assign(MaterialRef& f, const Json& v, const BindContext&) {
        f = detail::read_material(v);
    }
    static Json dump(const MaterialRef& m) { return detail::dump_material(m); }
};

} // namespace sky
