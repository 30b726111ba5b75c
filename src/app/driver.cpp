/*
 * Runs a game from a stream of JSON commands, one object a line, and writes one JSON answer for
 * each line that is not blank. A line goes from the read loop through the parser to a table of
 * named commands, and whatever the command returns goes back with "ok" added. Helpers check each
 * argument before it is used and throw on a bad one; the line handler turns the exception into an
 * answer with "ok" false, so a bad command does not end the run. Commands work on the engine's
 * live scene between frames, and the scene moves on only when a command runs frames. Objects and
 * components are looked up afresh by path or type in each command, because a load or a step may
 * have replaced them.
 */
#include "app/driver.h"

#include "app/game.h"
#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/reflect.h"
#include "platform/prefs/store.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace sky::app {

namespace {

using Json = nlohmann::json;

// Checks and binds values that the driver writes into a live scene.
class LiveContext final : public CheckContext, public BindContext {
public:
    // Keeps only a reference to the engine, so the lookups see the scene as it is at the moment of
    // the call. The commands make one on the stack for each use.
    explicit LiveContext(Engine& e) : e_(e) {}
    bool object_exists(std::string_view path) const override {
        return e_.find_path(path) != nullptr;
    }
    // A missing object and an object without the component both give false, so a caller cannot
    // tell the two apart from this answer.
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

// The argument of a `call`, checked as the argument of a scene file's binding is. An "arg" of
// null counts as none.
OpArg to_op_arg(const Json& cmd, const TypeInfo& type, const OpInfo& op, const CheckContext& ctx,
                Engine& e) {
    // Folds a missing "arg" and an explicit null into one case, so the branches below test a
    // single flag.
    const bool given = cmd.contains("arg") && !cmd["arg"].is_null();
    const Json v = given ? cmd["arg"] : Json();
    // Turns a failed check into the command's error, naming "arg" as the place. The object and
    // vector cases call it before they convert, so the conversion only sees a value that passed.
    auto check = [](const Status& checked) {
        if (!checked) throw DriverError("\"arg\": " + checked.error().message);
    };
    switch (op.arg) {
    case ArgKind::none:
        // An argument that the operation would not use is refused and not dropped, so a caller who
        // picked the wrong operation hears of it.
        if (given)
            throw DriverError("operation " + type.name + "." + op.name + " takes no argument");
        return {};
    case ArgKind::integer:
        if (!given) throw DriverError("operation " + op.name + " needs a whole-number \"arg\"");
        return Driver::int_value(v, "arg");
    case ArgKind::real:
        if (!given) throw DriverError("operation " + op.name + " needs a number \"arg\"");
        return Driver::float_value(v, "arg");
    case ArgKind::text:
        if (!given) throw DriverError("operation " + op.name + " needs a text \"arg\"");
        return Driver::text_arg(cmd, "arg");
    case ArgKind::object:
        // The one kind whose argument may be left out: the operation then gets an empty reference,
        // where a number, text or vector would be an error.
        if (!given) return Ref<GameObject>();
        check(detail::check_object_path(v, ctx, nullptr));
        return Ref<GameObject>(e.find_path(v.get<std::string>()));
    case ArgKind::vector:
        if (!given) throw DriverError("operation " + op.name + " needs a vector \"arg\"");
        check(detail::check_vector_arg(v));
        return detail::vector_arg(v);
    }
    return {};
}

// The library's text for a line that is not JSON, without its own prefixes:
// "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..." becomes
// "syntax error ...".
std::string parse_message(const std::string& what) {
    // Stays 0 when neither marker is found, and then the whole text is returned. The position is
    // looked for first, since a parse error holds the bracket too and would otherwise keep its
    // "parse error at line" part. A text without a position, such as
    // "[json.exception.out_of_range.406] number overflow parsing '1e999'", is cut after the
    // bracket and leaves "number overflow parsing '1e999'".
    size_t from = 0;
    if (const size_t at = what.find(", column "); at != std::string::npos) {
        if (const size_t colon = what.find(": ", at); colon != std::string::npos) from = colon + 2;
    } else if (const size_t bracket = what.find("] "); bracket != std::string::npos) {
        from = bracket + 2;
    }
    return what.substr(from);
}

} // namespace

// The built-in commands go in first, so a later add_command with the same name replaces a built-in
// one.
Driver::Driver(Game& game) : game_(game) {
    add_builtin_commands();
}

void Driver::add_command(std::string name, std::string help, Command c) {
    // A name already known keeps its slot: the new help and function overwrite the old ones there,
    // the index stays right and the command keeps its place in the help list.
    if (auto it = index_.find(name); it != index_.end()) {
        commands_[it->second] = {std::move(name), std::move(help), std::move(c)};
        return;
    }
    // The size before the push is the slot that the new entry will take. The name is copied here
    // because the next line moves it away.
    index_.emplace(name, commands_.size());
    commands_.push_back({std::move(name), std::move(help), std::move(c)});
}

// Extras run in the order they were added, each on the answer that already holds the position and
// rotation and the additions of those before it.
void Driver::add_pose_extra(PoseExtra e) {
    pose_extras_.push_back(std::move(e));
}

// The reference points into the command itself, so it must not outlive it. A key that is present
// with null counts as given; the caller's own check of the kind has to refuse it.
const Json& Driver::arg(const Json& cmd, const char* key) {
    auto it = cmd.find(key);
    if (it == cmd.end()) throw DriverError(std::string("missing \"") + key + "\"");
    return *it;
}

namespace {
// Marked as never returning, so callers can use it as a guard and go on below as if the value were
// good.
[[noreturn]] void bad(const char* key, const std::string& what) {
    throw DriverError(std::string("\"") + key + "\": " + what);
}
} // namespace

std::string Driver::text_arg(const Json& cmd, const char* key, const char* what) {
    const Json& v = arg(cmd, key);
    if (!v.is_string()) bad(key, std::string("expected ") + what + ", got " + detail::json_kind(v));
    const std::string& s = v.get_ref<const std::string&>();
    // A file name or key would end at the NUL on its way to the system or the store.
    if (s.find('\0') != std::string::npos) bad(key, "a text must not hold a NUL character");
    return s;
}

// Only a missing key gives the fallback. A null, a 0 or a text is an error and is not read as
// false.
bool Driver::bool_arg(const Json& cmd, const char* key, bool fallback) {
    auto it = cmd.find(key);
    if (it == cmd.end()) return fallback;
    if (!it->is_boolean()) bad(key, "expected true or false, got " + detail::json_kind(*it));
    return it->get<bool>();
}

// Takes any JSON number without a fraction, however it is written: 3, 3.0 and 3e0 all give 3,
// while 2.5 is refused.
int64_t Driver::whole_value(const Json& v, const char* key) {
    if (!v.is_number()) bad(key, "expected a whole number, got " + detail::json_kind(v));
    // The library also calls unsigned numbers integers, so this test has to come before the signed
    // one. 9223372036854775808, one above the largest signed value, would otherwise wrap to a
    // negative number.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(INT64_MAX)) bad(key, "number out of range");
        return static_cast<int64_t>(v.get<uint64_t>());
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    const double d = v.get<double>();
    if (std::floor(d) != d) bad(key, "expected a whole number, got " + v.dump());
    // An infinity passes the test for a fraction and is stopped here. The limit lies a little
    // under 2 to the power 63, about 9.22e18, so the cast below stays within what the type holds;
    // outside it the cast would be undefined.
    if (!(d >= -9.2e18 && d <= 9.2e18)) bad(key, "number out of range");
    return static_cast<int64_t>(d);
}

int Driver::int_value(const Json& v, const char* key) {
    if (Status s = detail::check_int(v); !s) bad(key, s.error().message);
    // Read as a double because a whole number may have been written with a decimal point; a double
    // holds each 32-bit whole number exactly.
    return static_cast<int>(v.get<double>());
}

float Driver::float_value(const Json& v, const char* key) {
    if (Status s = detail::check_number(v); !s) bad(key, s.error().message);
    return v.get<float>();
}

Vec3 Driver::vec3_arg(const Json& cmd, const char* key) {
    const Json& v = arg(cmd, key);
    if (!v.is_array() || v.size() != 3)
        bad(key,
            "expected [x, y, z], got " +
                (v.is_array() ? "a list of " + std::to_string(v.size()) : detail::json_kind(v)));
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        // Names the element in the error, so a bad second number is reported at "[1]".
        const std::string at = "[" + std::to_string(i) + "]: ";
        if (Status s = detail::check_number(v[i]); !s) bad(key, at + s.error().message);
        // Positions and forces beyond this break the physics long before floats run out.
        if (std::abs(v[i].get<double>()) > 1e9) bad(key, at + "numbers go up to 1e9 in size");
        out[i] = v[i].get<float>();
    }
    return out;
}

// For commands that cannot go on without the object: a missing one ends the command with an error.
// Use the reference within the same command only, as the scene owns the object and a later load or
// frame may destroy it.
GameObject& Driver::object_at(const Json& cmd) const {
    const std::string p = text_arg(cmd, "path", "an object path");
    GameObject* o = game_.engine().find_path(p);
    if (!o) throw DriverError("no object at path '" + p + "'");
    return *o;
}

// Finds the component in one of two ways: on the object at "path" when that is given, or else as
// the single live one of its type.
Component& Driver::component_at(const Json& cmd) const {
    const std::string name = text_arg(cmd, "component", "a component type");
    const TypeInfo* type = TypeRegistry::global().find(name);
    if (!type) throw DriverError("unknown component type '" + name + "'");
    if (cmd.contains("path")) {
        GameObject& o = object_at(cmd);
        Component* comp = o.get_component(*type);
        if (!comp)
            throw DriverError("object '" + o.path() + "' has no " + type->name + " component");
        return *comp;
    }
    // Without a path the type must name exactly one component. With three live ones the command is
    // refused and the count reported, since picking the first would depend on the scene's order.
    std::vector<Component*> all = game_.engine().find_components(*type);
    if (all.empty()) throw DriverError("no live " + type->name + " component");
    if (all.size() > 1)
        throw DriverError(std::to_string(all.size()) + " live " + type->name +
                          " components: give a \"path\"");
    return *all.front();
}

// Runs one parsed command and lets its exceptions through, so a direct caller has to catch them;
// handle_line does that for text input.
Json Driver::handle(const Json& cmd) {
    if (!cmd.is_object()) throw DriverError("a command is a JSON object with \"cmd\"");
    const std::string name = text_arg(cmd, "cmd", "a command name");
    auto c = index_.find(name);
    if (c == index_.end()) throw DriverError("unknown command '" + name + "'");
    return commands_[c->second].run(cmd);
}

// Two layers of try: the inner one words the parser's errors, and the DriverError it throws is
// then caught by the outer one like an error from the command itself.
std::string Driver::handle_line(std::string_view line) {
    Json answer;
    try {
        // The JSON reader would take a NUL byte for the end of the line and run what came before.
        if (const size_t nul = line.find('\0'); nul != std::string_view::npos)
            throw DriverError("malformed command: a NUL byte at column " + std::to_string(nul + 1));
        Json cmd;
        try {
            cmd = Json::parse(line);
        } catch (const Json::parse_error& e) {
            // The library counts bytes from 1 and may give 0 when it has no position; the maximum
            // keeps the reported column at 1 or more.
            throw DriverError("malformed command: not valid JSON at column " +
                              std::to_string(std::max<size_t>(e.byte, 1)) + ": " +
                              parse_message(e.what()));
        } catch (const Json::exception& e) {
            // e.g. a number beyond every double
            throw DriverError("malformed command: not valid JSON: " + parse_message(e.what()));
        }
        answer = handle(cmd);
        // A command with nothing to say may return a value that is not an object; it becomes an
        // empty one, because "ok" can only be set on an object. "ok" is written last, so a
        // command's own value under that key is overwritten.
        if (!answer.is_object()) answer = Json::object();
        answer["ok"] = true;
    } catch (const Json::exception& e) {
        // A value of a kind that no check expected: still the command's fault, said plainly.
        answer = {{"ok", false}, {"error", "bad value in the command: " + parse_message(e.what())}};
    } catch (const std::exception& e) {
        answer = {{"ok", false}, {"error", e.what()}};
    }
    // Written without indentation, and line breaks inside texts come out escaped, so the answer
    // stays on one line. Bytes that are not valid UTF-8, for instance in an object's name, are
    // replaced; by default the library would throw on them, and here no handler is left to catch
    // it.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

int Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    // The quit flag is tested before reading, so after a quit command the loop ends without
    // waiting for another line.
    while (!quit_ && std::getline(in, line)) {
        // Blank lines get no answer, so a sender that pairs answers with lines must not count
        // them.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Flushed after each answer, because a program at the other end of a pipe may wait for it
        // before it sends the next command.
        out << handle_line(line) << '\n' << std::flush;
    }
    return 0;
}

void Driver::add_builtin_commands() {
    // The commands capture this by reference and are run long after this function has returned.
    // That holds because a captured reference refers to the engine itself and not to this local
    // name.
    Engine& e = game_.engine();

    add_command("load", "loads a scene by \"scene\" index, name or file (\"async\" by index)",
                [this, &e](const Json& cmd) {
                    const Json& s = arg(cmd, "scene");
                    const bool async = bool_arg(cmd, "async", false);
                    Status st;
                    if (s.is_number()) {
                        const int64_t index = whole_value(s, "scene");
                        // Checked while still 64 bits wide, so the narrowing to int below cannot
                        // turn a huge index into a small, valid one.
                        if (index < 0 || index > 1000)
                            throw DriverError("no scene with index " + std::to_string(index));
                        st = async ? e.load_scene_async(static_cast<int>(index))
                                   : e.load_scene(static_cast<int>(index));
                    } else if (s.is_string()) {
                        if (async) throw DriverError("background loads go by scene index");
                        st = game_.load_scene_by_name_or_file(text_arg(cmd, "scene"));
                    } else {
                        throw DriverError("\"scene\": expected a scene index or name, got " +
                                          detail::json_kind(s));
                    }
                    if (!st.ok()) throw DriverError(st.error().message);
                    // Between frames is the end of the previous frame: a plain load takes effect
                    // now.
                    if (!async) e.apply_scene_change();
                    // After a plain load this names the new scene. A background load is not
                    // applied here, so the answer describes the scene that is active at that
                    // moment.
                    return Json{{"index", e.active_scene().build_index()},
                                {"name", e.active_scene().name()}};
                });

    add_command(
        "step", "runs \"frames\" frames, or \"seconds\" of them, at the fixed frame time",
        [this, &e](const Json& cmd) {
            constexpr int64_t max_frames = 10'000'000;
            const std::string too_many = "at most " + std::to_string(max_frames) + " frames a step";
            int64_t frames = 0;
            // "frames" wins when both are given, and "seconds" is then not looked at.
            if (cmd.contains("frames")) {
                frames = whole_value(cmd["frames"], "frames");
                if (frames < 0) throw DriverError("\"frames\": cannot be negative");
            } else if (cmd.contains("seconds")) {
                // Called for its check alone. The value is read again as a double, so that the
                // division below does not start from a number rounded to a float.
                float_value(cmd["seconds"], "seconds");
                const double s = cmd["seconds"].get<double>();
                if (s < 0) throw DriverError("\"seconds\": cannot be negative");
                // Counted in doubles: the count may be far beyond what a whole number holds.
                const double n = std::round(s / game_.frame_time());
                // Written as a negated comparison so that a result that is not a number is refused
                // as well; the cast below is then always in range.
                if (!(n <= static_cast<double>(max_frames))) throw DriverError(too_many);
                frames = static_cast<int64_t>(n);
            } else {
                throw DriverError("step needs \"frames\" or \"seconds\"");
            }
            if (frames > max_frames) throw DriverError(too_many);
            int64_t ran = 0;
            // A quit asked for during a frame stops the loop early, so the "frames" in the answer
            // may be lower than the number requested.
            for (; ran < frames && !e.quit_requested(); ++ran)
                game_.frame();
            return Json{{"frames", ran}, {"frame", e.clock().frame}, {"time", e.clock().game_time}};
        });

    add_command("scene", "the scene's build \"index\" and \"name\"", [&e](const Json&) {
        return Json{{"index", e.active_scene().build_index()}, {"name", e.active_scene().name()}};
    });

    add_command(
        "object", "whether the object at \"path\" exists and is active", [&e](const Json& cmd) {
            // Looks the path up directly and not through object_at, since a missing object is a
            // valid answer here and not an error.
            GameObject* o = e.find_path(text_arg(cmd, "path", "an object path"));
            if (!o) return Json{{"exists", false}, {"active", false}, {"activeInHierarchy", false}};
            return Json{{"exists", true},
                        {"active", o->active_self()},
                        {"activeInHierarchy", o->active_in_hierarchy()}};
        });

    // A name that no object has gives an empty list, not an error.
    add_command("find", "the paths of every object of that \"name\"", [&e](const Json& cmd) {
        Json paths = Json::array();
        for (GameObject* o : e.find_all_named(text_arg(cmd, "name", "an object name")))
            paths.push_back(object_path(*o));
        return Json{{"paths", paths}};
    });

    add_command("pose", "world position and rotation of the object at \"path\"",
                [this](const Json& cmd) {
                    GameObject& o = object_at(cmd);
                    const Quat q = o.transform().rotation();
                    Json a = {{"position", vec(o.transform().position())},
                              {"rotation", Json::array({q.x, q.y, q.z, q.w})}};
                    // Runs last, so an extra can read or replace the position and rotation already
                    // in the answer.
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
            // "at" is left out when the input has no last point, so a reader must not rely on it.
            if (auto at = input.last_point()) a["at"] = Json::array({at->x, at->y});
            return a;
        };
    };
    add_command("click", "a pointer down and up on the UI element at \"path\"",
                pointer(&ui::PointerInput::click));
    add_command("press", "a pointer down on the UI element at \"path\"",
                pointer(&ui::PointerInput::press));
    add_command("release", "lifts the pointer that a press put on \"path\"",
                pointer(&ui::PointerInput::release));

    add_command("text", "the \"text\" of the label at \"path\" and whether it is visible",
                [this](const Json& cmd) {
                    GameObject& o = object_at(cmd);
                    const Text* label = o.get_component<Text>();
                    if (!label) throw DriverError("'" + o.path() + "' has no Text label");
                    // The text is given even while the label is hidden; "visible" is false when
                    // the label is disabled or its object is inactive.
                    return Json{{"text", label->text}, {"visible", label->active_and_enabled()}};
                });

    // The component and declared field a field/set command names.
    auto field_at = [this](const Json& cmd) -> std::pair<Component&, const FieldInfo&> {
        Component& c = component_at(cmd);
        const std::string f = text_arg(cmd, "field", "a field name");
        const FieldInfo* info = c.type().find_field(f);
        if (!info) throw DriverError("component " + c.type().name + " has no field '" + f + "'");
        return {c, *info};
    };

    add_command("field", "the \"value\" of a declared \"field\" of a \"component\"",
                [field_at](const Json& cmd) {
                    auto [c, info] = field_at(cmd);
                    return Json{{"value", info.dump(c)}};
                });

    add_command("set", "writes \"value\" into a declared field, checked as a scene file's",
                [field_at, &e](const Json& cmd) {
                    auto [c, field] = field_at(cmd);
                    const FieldInfo* info = &field;
                    const Json& v = arg(cmd, "value");
                    LiveContext ctx(e);
                    // Checked before anything is assigned, so a refused value never reaches the
                    // component.
                    if (const Status checked = info->check(v, ctx); !checked)
                        throw DriverError("field '" + info->name + "': " + checked.error().message);
                    info->assign(c, v, ctx);
                    // Read back from the component, so the answer shows what the field holds now,
                    // which need not be written the way the command wrote it.
                    return Json{{"value", info->dump(c)}};
                });

    add_command("call", "runs operation \"op\" of a \"component\", with \"arg\" when it takes one",
                [this, &e](const Json& cmd) {
                    Component& c = component_at(cmd);
                    const std::string op = text_arg(cmd, "op", "an operation name");
                    const OpInfo* info = c.type().find_op(op);
                    if (!info)
                        throw DriverError("component " + c.type().name + " has no operation '" +
                                          op + "'");
                    LiveContext ctx(e);
                    const OpArg a = to_op_arg(cmd, c.type(), *info, ctx, e);
                    // Starts as a success with a null value. If the operation throws, it is never
                    // assigned, so the error test below passes and the command answers with
                    // "threw" true. "ok" therefore means that the operation was run, not that it
                    // ended well.
                    Result<Json> called = Json();
                    bool threw = false;
                    guarded(&c, info->name.c_str(), [&] {
                        try {
                            called = run_op(c, info->name, a);
                        } catch (...) {
                            // Only notes the exception and passes it on, so guarded still gets to
                            // handle it.
                            threw = true;
                            throw;
                        }
                    });
                    // An error returned by run_op fails the whole command, unlike an exception
                    // thrown inside the operation.
                    if (!called) throw DriverError(called.error().message);
                    Json out{{"threw", threw}};
                    // A query answers with what it found.
                    if (info->query && !threw) out["value"] = called.value();
                    return out;
                });

    add_command("pref", "reads a saved \"key\"; with \"type\" and \"set\" writes it first",
                [](const Json& cmd) {
                    const std::string key = text_arg(cmd, "key", "a key name");
                    prefs::Store& store = prefs::current();
                    // The write comes first and the read below follows in any case, so a "set" is
                    // answered with what the store then holds.
                    if (cmd.contains("set")) {
                        const Json& v = cmd["set"];
                        if (!cmd.contains("type"))
                            throw DriverError("writing a key needs \"type\": \"int\" or \"float\"");
                        const Json& t = cmd["type"];
                        const std::string type = t.is_string() ? t.get<std::string>() : "";
                        if (type == "int") {
                            const int value = int_value(v, "set");
                            store.set_int(key, static_cast<int32_t>(value));
                        } else if (type == "float") {
                            const float value = float_value(v, "set");
                            store.set_float(key, value);
                        } else {
                            throw DriverError("\"type\": expected \"int\" or \"float\", got " +
                                              (t.is_string() ? t.dump() : detail::json_kind(t)));
                        }
                        // The setters' results are not used here, so a failed write shows only in
                        // the store's last status. It has to be asked before anything else is
                        // written.
                        if (Status saved = store.last_write(); !saved.ok())
                            throw DriverError(saved.error().message);
                    }
                    // Goes by the type the store has for the key, not by "type" in the command,
                    // which counts only when writing. A key of neither kind is answered with a
                    // null type and the value 0.
                    switch (store.type_of(key)) {
                    case prefs::ValueType::integer:
                        return Json{{"type", "int"}, {"value", store.get_int(key)}};
                    case prefs::ValueType::real:
                        return Json{{"type", "float"}, {"value", store.get_float(key)}};
                    default:
                        return Json{{"type", nullptr}, {"value", 0}};
                    }
                });

    add_command("time", "the clocks and the time scale; sets \"timeScale\" when given",
                [&e](const Json& cmd) {
                    Clock& c = e.clock();
                    if (cmd.contains("timeScale")) {
                        const float s = float_value(cmd["timeScale"], "timeScale");
                        // Both ends are allowed, and 0 is a valid scale. The new scale is set
                        // before the answer is built, so the answer already shows it.
                        if (!(s >= 0 && s <= 100))
                            throw DriverError("\"timeScale\": goes from 0 to 100");
                        c.set_time_scale(s);
                    }
                    return Json{{"timeScale", c.time_scale},
                                {"time", c.game_time},
                                {"realTime", c.real_time},
                                {"frame", c.frame}};
                });

    add_command("help", "every command's name and help line, in \"commands\"", [this](const Json&) {
        Json list = Json::array();
        // The table is read when the command runs, so commands added after the built-in ones are
        // listed too, in the order their names were first added.
        for (const CommandInfo& c : commands_)
            list.push_back({{"name", c.name}, {"help", c.help}});
        return Json{{"commands", list}};
    });

    add_command("quit", "ends the run; nothing more is read", [this, &e](const Json&) {
        // Two things have to stop: this flag ends the read loop, and the engine's own quit ends a
        // step's frame loop. The answer to this command is still written, as the loop tests the
        // flag only before the next line.
        quit_ = true;
        e.quit();
        return Json::object();
    });
}

} // namespace sky::app
