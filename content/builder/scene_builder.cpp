#include "builder/scene_builder.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace sky::content {

namespace {
// A float as the shortest decimal that reads back as the same float: 0.1f is written 0.1, not
// 0.10000000149011612. The files get much smaller and load the same values.
double shortest(float v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}
// Writes `j` compact, as the library's dump does, but each number that holds a float as the
// shortest text that reads back as that float: 21.0 as 21, 0.15f (0.15000000596046448 as a
// double) as 0.15. The reader takes every number as a double and a float field makes it a float
// again, so the file loads the same values from about a tenth fewer bytes, and whole numbers
// without the fraction's digits read faster. A number that is no float is written in full.
void write_compact(const Json& j, std::string& out) {
    switch (j.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            if (!first) out += ',';
            first = false;
            out += Json(key).dump();
            out += ':';
            write_compact(value, out);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& e : j) {
            if (!first) out += ',';
            first = false;
            write_compact(e, out);
        }
        out += ']';
        return;
    }
    case Json::value_t::number_float: {
        const double d = j.get<double>();
        const float f = static_cast<float>(d);
        if (std::isfinite(d) && static_cast<double>(f) == d) {
            char buf[32];
            const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
            // Read back as the reader does, through a double; "-0" would read as the whole
            // number 0, without its sign.
            double back = 0;
            std::from_chars(buf, end, back);
            if (static_cast<float>(back) == f && !(f == 0 && std::signbit(f))) {
                out.append(buf, end);
                return;
            }
        }
        out += j.dump();
        return;
    }
    default:
        out += j.dump();
        return;
    }
}
} // namespace

Path Path::operator/(std::string_view name) const {
    std::string p = path_;
    p += '/';
    p += name;
    return Path(std::move(p));
}

Json ref(const Path& path) {
    return path.str();
}

Json no_ref() {
    return nullptr;
}

Json refs(const std::vector<Path>& paths) {
    Json out = Json::array();
    for (const Path& p : paths)
        out.push_back(p.str());
    return out;
}

Json template_ref(std::string_view name) {
    return std::string(name);
}

Json binding(const Path& target, std::string_view component, std::string_view op) {
    return {
        {"target", target.str()}, {"component", std::string(component)}, {"op", std::string(op)}};
}

Json binding(const Path& target, std::string_view component, std::string_view op, Json arg) {
    Json b = binding(target, component, op);
    b["arg"] = std::move(arg);
    return b;
}

ObjectBuilder::ObjectBuilder(std::string name) {
    j_["name"] = std::move(name);
}

ObjectBuilder& ObjectBuilder::name(std::string n) {
    j_["name"] = std::move(n);
    return *this;
}

ObjectBuilder& ObjectBuilder::tag(std::string t) {
    j_["tag"] = std::move(t);
    return *this;
}

ObjectBuilder& ObjectBuilder::layer(int l) {
    j_["layer"] = l;
    return *this;
}

ObjectBuilder& ObjectBuilder::active(bool a) {
    j_["active"] = a;
    return *this;
}

ObjectBuilder& ObjectBuilder::position(float x, float y, float z) {
    j_["position"] = {shortest(x), shortest(y), shortest(z)};
    return *this;
}

ObjectBuilder& ObjectBuilder::rotation(float x, float y, float z) {
    j_["rotation"] = {shortest(x), shortest(y), shortest(z)};
    return *this;
}

ObjectBuilder& ObjectBuilder::rotation(float x, float y, float z, float w) {
    j_["rotation"] = {shortest(x), shortest(y), shortest(z), shortest(w)};
    return *this;
}

ObjectBuilder& ObjectBuilder::scale(float x, float y, float z) {
    j_["scale"] = {shortest(x), shortest(y), shortest(z)};
    return *this;
}

ObjectBuilder& ObjectBuilder::component(std::string type, Json fields, bool enabled) {
    Json c = {{"type", std::move(type)}};
    // Null and an empty object both count as empty, so either way the key is left out.
    if (!fields.empty()) c["fields"] = std::move(fields);
    if (!enabled) c["enabled"] = false;
    // A missing key starts as null, which push_back turns into an array, so an object without
    // components has no such key.
    j_["components"].push_back(std::move(c));
    return *this;
}

ObjectBuilder& ObjectBuilder::child(const ObjectBuilder& c) {
    j_["children"].push_back(c.j_);
    return *this;
}

ObjectBuilder& ObjectBuilder::child(ObjectBuilder&& c) {
    j_["children"].push_back(std::move(c.j_));
    return *this;
}

ObjectBuilder& ObjectBuilder::children(const std::vector<ObjectBuilder>& cs) {
    for (const ObjectBuilder& c : cs)
        child(c);
    return *this;
}

// The const lookup inserts nothing and needs the key to exist. The constructor sets it, but a
// builder moved into a parent has lost it.
const std::string& ObjectBuilder::name() const {
    return j_["name"].get_ref<const std::string&>();
}

SceneBuilder::SceneBuilder(std::string name) {
    j_["scene"] = std::move(name);
    // Created up front, so a scene without objects still has an empty list.
    j_["objects"] = Json::array();
}

SceneBuilder& SceneBuilder::object(const ObjectBuilder& o) {
    j_["objects"].push_back(o.json());
    return *this;
}

SceneBuilder& SceneBuilder::object(ObjectBuilder&& o) {
    j_["objects"].push_back(std::move(o.j_));
    return *this;
}

SceneBuilder& SceneBuilder::templ(const ObjectBuilder& o) {
    j_["templates"].push_back(o.json());
    return *this;
}

std::string SceneBuilder::text() const {
    std::string out;
    write_compact(j_, out);
    return out;
}

const std::string& SceneBuilder::name() const {
    return j_["scene"].get_ref<const std::string&>();
}

} // namespace sky::content
