#pragma once
// A small builder for scene files: objects, components and fields in code, written as the JSON
// the game loads.

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace sky::content {

using Json = nlohmann::json;

/// One object of a scene, with its components and children.
class ObjectBuilder {
public:
    explicit ObjectBuilder(std::string name) { j_["name"] = std::move(name); }
    ObjectBuilder& tag(std::string t) {
        j_["tag"] = std::move(t);
        return *this;
    }
    ObjectBuilder& layer(int l) {
        j_["layer"] = l;
        return *this;
    }
    ObjectBuilder& active(bool a) {
        j_["active"] = a;
        return *this;
    }
    ObjectBuilder& position(float x, float y, float z) {
        j_["position"] = {x, y, z};
        return *this;
    }
    ObjectBuilder& rotation(float x, float y, float z) {
        j_["rotation"] = {x, y, z};
        return *this;
    }
    ObjectBuilder& scale(float x, float y, float z) {
        j_["scale"] = {x, y, z};
        return *this;
    }
    /// Adds a component of `type` with the given fields.
    ObjectBuilder& component(std::string type, Json fields = Json::object(), bool enabled = true) {
        Json c = {{"type", std::move(type)}};
        if (!fields.empty()) c["fields"] = std::move(fields);
        if (!enabled) c["enabled"] = false;
        j_["components"].push_back(std::move(c));
        return *this;
    }
    ObjectBuilder& child(ObjectBuilder c) {
        j_["children"].push_back(std::move(c.j_));
        return *this;
    }
    const Json& json() const { return j_; }

private:
    Json j_;
};

/// A whole scene file.
class SceneBuilder {
public:
    explicit SceneBuilder(std::string name) {
        j_["scene"] = std::move(name);
        j_["objects"] = Json::array();
    }
    SceneBuilder& object(const ObjectBuilder& o) {
        j_["objects"].push_back(o.json());
        return *this;
    }
    SceneBuilder& templ(const ObjectBuilder& o) {
        j_["templates"].push_back(o.json());
        return *this;
    }
    const std::string& name() const { return j_["scene"].get_ref<const std::string&>(); }
    const Json& json() const { return j_; }

private:
    Json j_;
};

} // namespace sky::content
