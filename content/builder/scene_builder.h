#pragma once
// Scene files in code: objects with their transforms, components and children, references by
// path, bindings and templates, written as the JSON the game loads (docs/scenes.md). The content
// generator, the tests and the benchmarks all build their scenes with it.
//
//   SceneBuilder scene("Stunt Park");
//   ObjectBuilder coin = ObjectBuilder("Coin").tag("Coins").component("Spinner", {{"speed", 90}});
//   for (int i = 0; i < 1000; ++i)
//       track.child(ObjectBuilder(coin).name("Coin" + std::to_string(i)).position(0, 21, 2.f * i));
//   scene.object(track).templ(coin);
//   hud.component("Button", {{"onClick", {binding("Game", "GameManager", "LevelComplete")}}});
//
// Builders are values: copy one to stamp out objects that differ in a name or a position. What is
// left unset is left out of the file, so the loader's defaults apply.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sky::content {

using Json = nlohmann::json;

/// The path of an object from a scene root ("Track/Finish"), as object, component and transform
/// fields and binding targets name it. Joins with `/`: `Path("UI") / "HUD" / "Timer"`.
class Path {
public:
    Path(std::string path) : path_(std::move(path)) {} // NOLINT: paths are written as text
    Path(const char* path) : path_(path) {}            // NOLINT
    /// The path of the child `name` of this object.
    Path operator/(std::string_view name) const;
    const std::string& str() const { return path_; }
    operator const std::string&() const { return path_; } // NOLINT
    bool operator==(const Path&) const = default;

private:
    std::string path_;
};

/// The value of an object, component or transform field that refers to the object at `path`
/// (for a component field, the object that has the component).
Json ref(const Path& path);
/// The value of a reference field that refers to nothing.
Json no_ref();
/// A list of references, as list fields of objects, components or transforms take them.
Json refs(const std::vector<Path>& paths);
/// The value of a template field: the name of a template of the same file.
Json template_ref(std::string_view name);

/// One binding: calls `op` of the `component` on the object at `target`, without an argument.
Json binding(const Path& target, std::string_view component, std::string_view op);
/// A binding with its fixed argument: a whole number, a number, a text, or an object path.
Json binding(const Path& target, std::string_view component, std::string_view op, Json arg);

/// One object of a scene, with its components and children.
class ObjectBuilder {
public:
    explicit ObjectBuilder(std::string name);

    /// Renames the object (for copies of one builder).
    ObjectBuilder& name(std::string n);
    ObjectBuilder& tag(std::string t);
    /// A layer from 0 to 31 (the loader refuses others).
    ObjectBuilder& layer(int l);
    ObjectBuilder& active(bool a);
    /// Shorthand for active(false).
    ObjectBuilder& inactive() { return active(false); }
    /// Relative to the parent.
    ObjectBuilder& position(float x, float y, float z);
    /// Euler angles in degrees, applied Z first, then X, then Y.
    ObjectBuilder& rotation(float x, float y, float z);
    /// A quaternion (x, y, z, w); the loader normalises it.
    ObjectBuilder& rotation(float x, float y, float z, float w);
    ObjectBuilder& scale(float x, float y, float z);
    /// Adds a component of `type` with the given fields (those left out keep the type's defaults).
    ObjectBuilder& component(std::string type, Json fields = Json::object(), bool enabled = true);
    /// Adds a component that starts switched off.
    ObjectBuilder& disabled_component(std::string type, Json fields = Json::object()) {
        return component(std::move(type), std::move(fields), false);
    }
    ObjectBuilder& child(const ObjectBuilder& c);
    ObjectBuilder& child(ObjectBuilder&& c);
    /// Adds each of `cs` as a child, in order.
    ObjectBuilder& children(const std::vector<ObjectBuilder>& cs);

    const std::string& name() const;
    const Json& json() const { return j_; }

private:
    friend class SceneBuilder;
    Json j_;
};

/// A whole scene file: its name, its root objects and its templates.
class SceneBuilder {
public:
    explicit SceneBuilder(std::string name);

    /// Adds a root object after those already there.
    SceneBuilder& object(const ObjectBuilder& o);
    SceneBuilder& object(ObjectBuilder&& o);
    /// Adds a template; its name is the template's name and must be unique in the file.
    SceneBuilder& templ(const ObjectBuilder& o);

    const std::string& name() const;
    const Json& json() const { return j_; }
    /// The file's text, as the generator writes it: compact, without indentation, and each
    /// number that holds a float in the fewest digits that read back as that float.
    std::string text() const;

private:
    Json j_;
};

} // namespace sky::content
