#include "app/driver.h"

#include "app/game.h"
#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/reflect.h"
#include "platform/prefs/store.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/text.h"

#include <cmath>
#include <iostream>

namespace sky::app {

namespace {

using Json = nlohmann::json;

// Checks and binds values that the driver writes into a live scene.
class LiveContext final : public CheckContext, public BindContext {
public:
    explicit LiveContext(Engine& e) : e_(e) {}
    bool object_exists(std::string_view path) const override {
        return e_.find_path(path) != nullptr;
    }
    bool object_has_component(std::string_view path, const TypeInfo& type) const override {
        GameObject* o = e_.find_path(path);
        return o && o->get_component(type);
    }
    bool template_exists(std::string_view name) const override {
        return e_.active_scene().find_template(name) != nullptr;
    }
    GameObject* find_object(std::string_view path) const override { return e_.find_path(path); }
    std::shared_ptr<const ObjectTemplate> find_template(std::string_view name) const override {
        return e_.active_scene().find_template(name);
    }

private:
    Engine& e_;
};

Json vec(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

OpArg to_op_arg(const Json& v, ArgKind kind, Engine& e) {
    switch (kind) {
    case ArgKind::none:
        return {};
    case ArgKind::integer:
        if (!v.is_number_integer()) throw DriverError("\"arg\" must be a whole number");
        return static_cast<int>(v.get<int64_t>());
    case ArgKind::real:
        if (!v.is_number()) throw DriverError("\"arg\" must be a number");
        return v.get<float>();
    case ArgKind::text:
        if (!v.is_string()) throw DriverError("\"arg\" must be a text");
        return v.get<std::string>();
    case ArgKind::object: {
        if (v.is_null()) return Ref<GameObject>();
        if (!v.is_string()) throw DriverError("\"arg\" must be an object path");
        GameObject* o = e.find_path(v.get<std::string>());
        if (!o) throw DriverError("no object at path '" + v.get<std::string>() + "'");
        return Ref<GameObject>(o);
    }
    }
    return {};
}

} // namespace

Driver::Driver(Game& game) : game_(game) {
    add_builtin_commands();
}

void Driver::add_command(std::string name, Command c) {
    commands_[std::move(name)] = std::move(c);
}

void Driver::add_pose_extra(PoseExtra e) {
    pose_extras_.push_back(std::move(e));
}

const Json& Driver::arg(const Json& cmd, const char* key) {
    auto it = cmd.find(key);
    if (it == cmd.end()) throw DriverError(std::string("missing \"") + key + "\"");
    return *it;
}

GameObject& Driver::object_at(const Json& cmd) const {
    const Json& p = arg(cmd, "path");
    if (!p.is_string()) throw DriverError("\"path\" must be a text");
    GameObject* o = game_.engine().find_path(p.get<std::string>());
    if (!o) throw DriverError("no object at path '" + p.get<std::string>() + "'");
    return *o;
}

Component& Driver::component_at(const Json& cmd) const {
    const Json& c = arg(cmd, "component");
    if (!c.is_string()) throw DriverError("\"component\" must be a text");
    const TypeInfo* type = TypeRegistry::global().find(c.get<std::string>());
    if (!type) throw DriverError("unknown component type '" + c.get<std::string>() + "'");
    if (cmd.contains("path")) {
        GameObject& o = object_at(cmd);
        Component* comp = o.get_component(*type);
        if (!comp)
            throw DriverError("object '" + o.path() + "' has no " + type->name + " component");
        return *comp;
    }
    std::vector<Component*> all = game_.engine().find_components(*type);
    if (all.empty()) throw DriverError("no live " + type->name + " component");
    if (all.size() > 1)
        throw DriverError(std::to_string(all.size()) + " live " + type->name +
                          " components: give a \"path\"");
    return *all.front();
}

Json Driver::handle(const Json& cmd) {
    if (!cmd.is_object()) throw DriverError("a command is a JSON object with \"cmd\"");
    auto it = cmd.find("cmd");
    if (it == cmd.end() || !it->is_string()) throw DriverError("missing \"cmd\"");
    auto c = commands_.find(it->get<std::string>());
    if (c == commands_.end()) throw DriverError("unknown command '" + it->get<std::string>() + "'");
    return c->second(cmd);
}

std::string Driver::handle_line(std::string_view line) {
    Json answer;
    try {
        Json cmd = Json::parse(line);
        answer = handle(cmd);
        if (!answer.is_object()) answer = Json::object();
        answer["ok"] = true;
    } catch (const Json::parse_error& e) {
        answer = {{"ok", false}, {"error", std::string("malformed command: ") + e.what()}};
    } catch (const std::exception& e) {
        answer = {{"ok", false}, {"error", e.what()}};
    }
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

int Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << handle_line(line) << '\n' << std::flush;
    }
    return 0;
}

void Driver::add_builtin_commands() {
    Engine& e = game_.engine();

    add_command("load", [this, &e](const Json& cmd) {
        const Json& s = arg(cmd, "scene");
        const bool async = cmd.value("async", false);
        Status st;
        if (s.is_number_integer()) {
            const auto index = s.get<int64_t>();
            if (index < 0 || index > 1000)
                throw DriverError("no scene with index " + std::to_string(index));
            st = async ? e.load_scene_async(static_cast<int>(index))
                       : e.load_scene(static_cast<int>(index));
        } else if (s.is_string()) {
            if (async) throw DriverError("background loads go by scene index");
            st = game_.load_scene_by_name_or_file(s.get<std::string>());
        } else {
            throw DriverError("\"scene\" must be a scene index or name");
        }
        if (!st.ok()) throw DriverError(st.error().message);
        // Between frames is the end of the previous frame: a plain load takes effect now.
        if (!async) e.apply_scene_change();
        return Json{{"index", e.active_scene().build_index()}, {"name", e.active_scene().name()}};
    });

    add_command("step", [this, &e](const Json& cmd) {
        int64_t frames = 0;
        if (cmd.contains("frames")) {
            const Json& f = cmd["frames"];
            if (!f.is_number_integer() || f.get<int64_t>() < 0)
                throw DriverError("\"frames\" must be a whole number ≥ 0");
            frames = f.get<int64_t>();
        } else if (cmd.contains("seconds")) {
            const Json& s = cmd["seconds"];
            if (!s.is_number() || !(s.get<double>() >= 0))
                throw DriverError("\"seconds\" must be a number ≥ 0");
            frames = std::llround(s.get<double>() / game_.frame_time());
        } else {
            throw DriverError("step needs \"frames\" or \"seconds\"");
        }
        if (frames > 10'000'000) throw DriverError("at most 10000000 frames a step");
        int64_t ran = 0;
        for (; ran < frames && !e.quit_requested(); ++ran)
            game_.frame();
        return Json{{"frames", ran}, {"frame", e.clock().frame}, {"time", e.clock().game_time}};
    });

    add_command("scene", [&e](const Json&) {
        return Json{{"index", e.active_scene().build_index()}, {"name", e.active_scene().name()}};
    });

    add_command("object", [this, &e](const Json& cmd) {
        const Json& p = arg(cmd, "path");
        if (!p.is_string()) throw DriverError("\"path\" must be a text");
        GameObject* o = e.find_path(p.get<std::string>());
        if (!o) return Json{{"exists", false}, {"active", false}, {"activeInHierarchy", false}};
        return Json{{"exists", true},
                    {"active", o->active_self()},
                    {"activeInHierarchy", o->active_in_hierarchy()}};
    });

    add_command("find", [&e](const Json& cmd) {
        const Json& n = arg(cmd, "name");
        if (!n.is_string()) throw DriverError("\"name\" must be a text");
        Json paths = Json::array();
        for (GameObject* o : e.find_all_named(n.get<std::string>()))
            paths.push_back(object_path(*o));
        return Json{{"paths", paths}};
    });

    add_command("pose", [this](const Json& cmd) {
        GameObject& o = object_at(cmd);
        const Quat q = o.transform().rotation();
        Json a = {{"position", vec(o.transform().position())},
                  {"rotation", Json::array({q.x, q.y, q.z, q.w})}};
        for (auto& extra : pose_extras_)
            extra(o, a);
        return a;
    });

    // Click, press and release go through the UI's pointer input, as a mouse or finger on the
    // element would: under a canvas the pointer lands where the element is topmost.
    auto pointer = [this](Status (ui::PointerInput::*act)(GameObject&)) {
        return [this, act](const Json& cmd) {
            GameObject& o = object_at(cmd);
            ui::PointerInput& input = ui::PointerInput::current();
            const Status s = (input.*act)(o);
            if (!s.ok()) throw DriverError(s.error().message);
            Json a = Json::object();
            if (auto at = input.last_point()) a["at"] = Json::array({at->x, at->y});
            return a;
        };
    };
    add_command("click", pointer(&ui::PointerInput::click));
    add_command("press", pointer(&ui::PointerInput::press));
    add_command("release", pointer(&ui::PointerInput::release));

    add_command("text", [this](const Json& cmd) {
        GameObject& o = object_at(cmd);
        const Text* label = o.get_component<Text>();
        if (!label) throw DriverError("'" + o.path() + "' has no Text label");
        return Json{{"text", label->text}, {"visible", label->active_and_enabled()}};
    });

    // The component and declared field a field/set command names.
    auto field_at = [this](const Json& cmd) -> std::pair<Component&, const FieldInfo&> {
        Component& c = component_at(cmd);
        const Json& f = arg(cmd, "field");
        if (!f.is_string()) throw DriverError("\"field\" must be a text");
        const FieldInfo* info = c.type().find_field(f.get<std::string>());
        if (!info)
            throw DriverError("component " + c.type().name + " has no field '" +
                              f.get<std::string>() + "'");
        return {c, *info};
    };

    add_command("field", [field_at](const Json& cmd) {
        auto [c, info] = field_at(cmd);
        return Json{{"value", info.dump(c)}};
    });

    add_command("set", [this, field_at, &e](const Json& cmd) {
        auto [c, field] = field_at(cmd);
        const FieldInfo* info = &field;
        const Json& v = arg(cmd, "value");
        LiveContext ctx(e);
        const std::string err = info->check(v, ctx);
        if (!err.empty()) throw DriverError("field '" + info->name + "': " + err);
        info->assign(c, v, ctx);
        return Json{{"value", info->dump(c)}};
    });

    add_command("call", [this, &e](const Json& cmd) {
        Component& c = component_at(cmd);
        const Json& op = arg(cmd, "op");
        if (!op.is_string()) throw DriverError("\"op\" must be a text");
        const OpInfo* info = c.type().find_op(op.get<std::string>());
        if (!info)
            throw DriverError("component " + c.type().name + " has no operation '" +
                              op.get<std::string>() + "'");
        OpArg a;
        if (cmd.contains("arg"))
            a = to_op_arg(cmd["arg"], info->arg, e);
        else if (info->arg != ArgKind::none && info->arg != ArgKind::object)
            throw DriverError("operation " + info->name + " takes " +
                              std::string(arg_kind_name(info->arg)));
        std::string err;
        bool threw = false;
        guarded(&c, info->name.c_str(), [&] {
            try {
                err = call_op(c, info->name, a);
            } catch (...) {
                threw = true;
                throw;
            }
        });
        if (!err.empty()) throw DriverError(err);
        return Json{{"threw", threw}};
    });

    add_command("pref", [](const Json& cmd) {
        const Json& k = arg(cmd, "key");
        if (!k.is_string()) throw DriverError("\"key\" must be a text");
        const std::string key = k.get<std::string>();
        prefs::Store& store = prefs::current();
        if (cmd.contains("set")) {
            const std::string type = cmd.value("type", "");
            const Json& v = cmd["set"];
            if (type == "int") {
                if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN ||
                    v.get<int64_t>() > INT32_MAX)
                    throw DriverError("an int key takes a 32-bit whole number");
                store.set_int(key, static_cast<int32_t>(v.get<int64_t>()));
            } else if (type == "float") {
                if (!v.is_number()) throw DriverError("a float key takes a number");
                store.set_float(key, v.get<float>());
            } else {
                throw DriverError("writing a key needs \"type\": \"int\" or \"float\"");
            }
        }
        switch (store.type_of(key)) {
        case prefs::ValueType::integer:
            return Json{{"type", "int"}, {"value", store.get_int(key)}};
        case prefs::ValueType::real:
            return Json{{"type", "float"}, {"value", store.get_float(key)}};
        default:
            return Json{{"type", nullptr}, {"value", 0}};
        }
    });

    add_command("time", [&e](const Json& cmd) {
        Clock& c = e.clock();
        if (cmd.contains("timeScale")) {
            const Json& s = cmd["timeScale"];
            if (!s.is_number() || !(s.get<double>() >= 0) || s.get<double>() > 100)
                throw DriverError("\"timeScale\" must be a number from 0 to 100");
            c.time_scale = static_cast<float>(s.get<double>());
        }
        return Json{{"timeScale", c.time_scale},
                    {"time", c.game_time},
                    {"realTime", c.real_time},
                    {"frame", c.frame}};
    });

    add_command("quit", [this, &e](const Json&) {
        quit_ = true;
        e.quit();
        return Json::object();
    });
}

} // namespace sky::app
