/*
 * Keeps the shared library of named materials, fills it with the built-in ones, and turns scene
 * JSON into materials and back. Scene data passes through check_material first, which reports the
 * first problem as a message, and then through read_material, which relies on that check and
 * converts values without testing them again. A JSON string stands for the library's own shared
 * object, while a JSON object builds a separate material that can start as a copy of a library
 * one. Names are looked up when the data is checked and read, so the materials they mention must
 * have been added by then.
 */
#include "platform/render/material.h"

#include "platform/render/texture.h"

namespace sky {

// These words are also the ones check_inline accepts and read_material compares against, so a new
// kind has to be added in all three places.
std::string_view shader_name(ShaderKind k) {
    switch (k) {
    case ShaderKind::standard:
        return "standard";
    case ShaderKind::unlit:
        return "unlit";
    case ShaderKind::transparent:
        return "transparent";
    case ShaderKind::skybox:
        return "skybox";
    }
    // Reached only by a value outside the listed kinds. Leaving default out of the switch lets the
    // compiler warn when a new enumerator is not handled.
    return "standard";
}

// Searches with the view itself, so a string for the key is built only the first time a texture's
// offset is set; later calls overwrite the stored value.
void Material::set_texture_offset(std::string_view texture_name, Vec2 offset) {
    auto it = offsets_.find(texture_name);
    if (it == offsets_.end())
        offsets_.emplace(std::string(texture_name), offset);
    else
        it->second = offset;
}

// A texture whose offset was never set reads as zero, and asking does not create an entry.
Vec2 Material::texture_offset(std::string_view texture_name) const {
    auto it = offsets_.find(texture_name);
    return it == offsets_.end() ? Vec2{0, 0} : it->second;
}

// Built on the first call, so code that runs during static initialisation can already use it.
MaterialLibrary& MaterialLibrary::global() {
    static MaterialLibrary lib;
    return lib;
}

// Adding a name twice keeps the first object and replaces its contents. Whoever already holds the
// reference sees the new values, and identity comparisons such as the one in dump_material stay
// true.
MaterialRef MaterialLibrary::add(Material m) {
    auto it = materials_.find(m.name);
    if (it != materials_.end()) {
        *it->second = std::move(m);
        return it->second;
    }
    // The name is read back through ref because m has been moved from by then. The key is thus
    // equal to the material's own name.
    auto ref = std::make_shared<Material>(std::move(m));
    materials_.emplace(ref->name, ref);
    return ref;
}

// Hands out the shared object, not a copy: changing it changes the material for every holder. An
// unknown name gives null.
MaterialRef MaterialLibrary::find(std::string_view name) const {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

std::vector<std::string> MaterialLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [n, m] : materials_)
        out.push_back(n);
    return out;
}

namespace {

Material lit(std::string name, Color c, std::string texture = {}, Vec2 tiling = {1, 1},
             float smooth = 0.3f) {
    Material m;
    m.name = std::move(name);
    m.color = c;
    m.texture = std::move(texture);
    m.tiling = tiling;
    m.smoothness = smooth;
    return m;
}

Material sky(std::string name, Color top, Color horizon, Color ground, float sun, float stars) {
    Material m;
    m.name = std::move(name);
    m.shader = ShaderKind::skybox;
    m.cast_shadows = false;
    m.sky_top = top;
    m.sky_horizon = horizon;
    m.sky_ground = ground;
    m.sun_size = sun;
    m.stars = stars;
    m.color = top;
    return m;
}

} // namespace

// Fills the library once. Later calls return at once, so they do not undo changes made to a
// built-in material since. Run it before checking scene data that refers to these names.
void add_builtin_materials() {
    static bool done = false;
    if (done) return;
    done = true;
    MaterialLibrary& lib = MaterialLibrary::global();
    // The three skies: a clear day (Classic), a warm dusk (Challenging), space (Sci-Fi).
    lib.add(sky("Skybox_mat1", {0.18f, 0.42f, 0.86f, 1}, {0.72f, 0.86f, 0.98f, 1},
                {0.36f, 0.40f, 0.36f, 1}, 0.035f, 0));
    lib.add(sky("Skybox_mat2", {0.30f, 0.16f, 0.42f, 1}, {0.98f, 0.56f, 0.26f, 1},
                {0.22f, 0.14f, 0.14f, 1}, 0.06f, 0));
    lib.add(sky("Skybox_mat3", {0.02f, 0.01f, 0.08f, 1}, {0.20f, 0.08f, 0.36f, 1},
                {0.02f, 0.02f, 0.05f, 1}, 0.02f, 1));

    lib.add(lit("Default", {0.8f, 0.8f, 0.8f, 1}));
    lib.add(lit("Road", {1, 1, 1, 1}, "road", {1, 1}, 0.15f));
    // add takes its argument by value, so a named local like this one is copied into the library;
    // set its fields before the call, as later changes would not reach the stored material.
    Material arrows = lit("RoadArrows", {1, 1, 1, 1}, "road", {1, 1}, 0.15f);
    arrows.detail = "arrows";
    lib.add(arrows);
    lib.add(lit("Ramp", {1.0f, 0.78f, 0.2f, 1}, "stripes", {1, 0.5f}, 0.2f));
    lib.add(lit("Barrier", {0.95f, 0.95f, 0.95f, 1}, "stripes", {2, 1}, 0.4f));
    lib.add(lit("Pillar", {0.62f, 0.62f, 0.66f, 1}, "concrete", {1, 2}, 0.1f));
    // The ground below everything casts no shadow: there is nothing under it to fall on.
    Material grass = lit("Grass", {0.45f, 0.75f, 0.35f, 1}, "grass", {40, 40}, 0.05f);
    grass.cast_shadows = false;
    lib.add(grass);
    Material ground = lit("Ground", {0.55f, 0.5f, 0.42f, 1}, "concrete", {30, 30}, 0.05f);
    ground.cast_shadows = false;
    lib.add(ground);
    lib.add(lit("Checker", {1, 1, 1, 1}, "checker", {4, 4}, 0.2f));
    lib.add(lit("Crate", {0.72f, 0.5f, 0.28f, 1}, "grid", {1, 1}, 0.1f));
    lib.add(lit("CarPaint", {0.85f, 0.08f, 0.08f, 1}, {}, {1, 1}, 0.9f));
    lib.add(lit("CarPaintBlue", {0.1f, 0.3f, 0.9f, 1}, {}, {1, 1}, 0.9f));
    lib.add(lit("CarPaintYellow", {0.95f, 0.8f, 0.1f, 1}, {}, {1, 1}, 0.9f));
    lib.add(lit("Tyre", {0.08f, 0.08f, 0.09f, 1}, "tyre", {1, 1}, 0.05f));
    Material glass = lit("Glass", {0.15f, 0.2f, 0.28f, 0.85f}, {}, {1, 1}, 1.0f);
    glass.shader = ShaderKind::transparent;
    glass.cast_shadows = false;
    lib.add(glass);
    Material coin = lit("Coin", {1.0f, 0.8f, 0.15f, 1}, {}, {1, 1}, 1.0f);
    coin.emission = {0.25f, 0.18f, 0.0f, 1};
    lib.add(coin);
    Material check = lit("Checkpoint", {0.2f, 0.9f, 0.4f, 0.45f}, {}, {1, 1}, 0.5f);
    check.shader = ShaderKind::transparent;
    check.cast_shadows = false;
    lib.add(check);
    Material finish = lit("Finish", {1, 1, 1, 1}, "checker", {8, 1}, 0.2f);
    lib.add(finish);
    lib.add(lit("Metal", {0.7f, 0.72f, 0.75f, 1}, "metal", {1, 1}, 0.8f));
    Material lamp = lit("Lamp", {1, 0.95f, 0.7f, 1});
    lamp.shader = ShaderKind::unlit;
    lib.add(lamp);
    // Comes last, so a theme material added under a name used above would overwrite that built-in
    // one.
    add_theme_materials(lib);
}

// ---- scene data ----

namespace detail {

namespace {
// Every key an inline material may have. Each needs a branch in read_material too, except "base",
// which is applied there before the loop.
const char* const material_keys[] = {"base",       "name",          "shader",      "color",
                                     "texture",    "detailTexture", "tiling",      "offsets",
                                     "emission",   "smoothness",    "castShadows", "skyTop",
                                     "skyHorizon", "skyGround",     "sunSize",     "stars"};

// Stops at the first bad property. Unknown keys are errors, so a misspelling such as "colour" is
// reported instead of being silently ignored.
Status check_inline(const Json& v) {
    for (auto& [key, value] : v.items()) {
        bool known = false;
        for (const char* k : material_keys)
            known = known || key == k;
        if (!known) return Error{"unknown material property '" + key + "'"};
        Status err;
        if (key == "base" || key == "name" || key == "texture" || key == "detailTexture") {
            // The type test comes first because the get calls in the following branches throw on a
            // value that is not a string.
            if (!value.is_string())
                err = Error{"expected a text, got " + json_kind(value)};
            else if (key == "base" && !MaterialLibrary::global().find(value.get<std::string>()))
                err = Error{"no material named '" + value.get<std::string>() + "' to start from"};
            else if ((key == "texture" || key == "detailTexture") &&
                     !texture_name_valid(value.get<std::string>()))
                err = Error{"no texture named '" + value.get<std::string>() + "'"};
        } else if (key == "shader") {
            const std::string s = value.is_string() ? value.get<std::string>() : "";
            if (s != "standard" && s != "unlit" && s != "transparent" && s != "skybox")
                err = Error{"expected \"standard\", \"unlit\", \"transparent\" or \"skybox\""};
        } else if (key == "color" || key == "emission" || key == "skyTop" || key == "skyHorizon" ||
                   key == "skyGround") {
            err = check_color(value);
        } else if (key == "tiling") {
            err = check_floats(value, 2);
        } else if (key == "offsets") {
            if (!value.is_object())
                err = Error{"expected {\"_MainTex\": [x, y], ...}, got " + json_kind(value)};
            else
                for (auto& [tex, off] : value.items())
                    if (Status e = check_floats(off, 2); !e) {
                        err = prefixed("'" + tex + "': ", std::move(e));
                        break;
                    }
        } else if (key == "castShadows") {
            if (!value.is_boolean()) err = Error{"expected true or false, got " + json_kind(value)};
        } else {
            // What is left is "smoothness", "sunSize" and "stars". A key newly added to
            // material_keys also lands here and is checked as a number until it gets its own
            // branch.
            err = check_number(value);
        }
        if (!err) return prefixed("material property '" + key + "': ", std::move(err));
    }
    return {};
}
} // namespace

Status check_material(const Json& v) {
    // Null is valid and means no material: read_material returns a null reference for it.
    if (v.is_null()) return {};
    if (v.is_string()) {
        if (MaterialLibrary::global().find(v.get<std::string>())) return {};
        return Error{"no material named '" + v.get<std::string>() + "' in the material library"};
    }
    if (v.is_object()) return check_inline(v);
    return Error{"expected a material name or an inline material {...}, got " + json_kind(v)};
}

// Expects JSON that check_material accepted, since the conversions below throw on wrong types. A
// string yields the library's shared object; an object always yields a new one that is not added
// to the library, even if it has a name.
MaterialRef read_material(const Json& v) {
    if (v.is_string()) return MaterialLibrary::global().find(v.get<std::string>());
    if (!v.is_object()) return nullptr;
    Material m;
    // The base is copied before the loop, so it never overwrites other properties, wherever "base"
    // stands in the object. {"base": "Road", "smoothness": 0.9} keeps Road's texture and colour
    // but replaces its 0.15 smoothness.
    if (auto it = v.find("base"); it != v.end())
        if (auto b = MaterialLibrary::global().find(it->get<std::string>())) m = *b;
    // The copy must not pass for its base, so it stays unnamed unless the data has a "name".
    m.name.clear();
    for (auto& [key, value] : v.items()) {
        if (key == "shader") {
            const std::string s = value.get<std::string>();
            m.shader = s == "unlit"         ? ShaderKind::unlit
                       : s == "transparent" ? ShaderKind::transparent
                       : s == "skybox"      ? ShaderKind::skybox
                                            : ShaderKind::standard;
        } else if (key == "name")
            m.name = value.get<std::string>();
        else if (key == "color")
            m.color = read_color(value);
        else if (key == "texture")
            m.texture = value.get<std::string>();
        else if (key == "detailTexture")
            m.detail = value.get<std::string>();
        else if (key == "tiling")
            m.tiling = {value[0].get<float>(), value[1].get<float>()};
        else if (key == "offsets")
            for (auto& [tex, off] : value.items())
                m.set_texture_offset(tex, {off[0].get<float>(), off[1].get<float>()});
        else if (key == "emission")
            m.emission = read_color(value);
        else if (key == "smoothness")
            m.smoothness = value.get<float>();
        else if (key == "castShadows")
            m.cast_shadows = value.get<bool>();
        else if (key == "skyTop")
            m.sky_top = read_color(value);
        else if (key == "skyHorizon")
            m.sky_horizon = read_color(value);
        else if (key == "skyGround")
            m.sky_ground = read_color(value);
        else if (key == "sunSize")
            m.sun_size = value.get<float>();
        else if (key == "stars")
            m.stars = value.get<float>();
    }
    return std::make_shared<Material>(std::move(m));
}

Json dump_material(const MaterialRef& m) {
    if (!m) return nullptr;
    // Compares objects, not just names. An inline material that calls itself "Road" is a different
    // object from the library's Road, so it is written out as an object; the bare name would refer
    // to the library's.
    if (!m->name.empty() && MaterialLibrary::global().find(m->name) == m) return m->name;
    auto col = [](const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); };
    Json j = {{"shader", shader_name(m->shader)}, {"color", col(m->color)}};
    if (!m->name.empty()) j["name"] = m->name;
    if (!m->texture.empty()) j["texture"] = m->texture;
    if (!m->detail.empty()) j["detailTexture"] = m->detail;
    j["tiling"] = Json::array({m->tiling.x, m->tiling.y});
    if (!m->texture_offsets().empty()) {
        Json o = Json::object();
        for (auto& [n, off] : m->texture_offsets())
            o[n] = Json::array({off.x, off.y});
        j["offsets"] = o;
    }
    return j;
}

} // namespace detail
} // namespace sky
