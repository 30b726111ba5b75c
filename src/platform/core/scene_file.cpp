/*
 * Turns the JSON text of a scene into a checked SceneDesc, or into a one-line Error that names the
 * file and, where it can, the place. read_scene_file loads the bytes and hands them to
 * parse_scene, where DocumentBuilder makes a depth-limited document and TreeReader moves it into
 * ObjectDescs. Only then does DescIndex record the paths and check_fields test the component
 * fields, since a field may name an object that comes later in the file. In between, faults travel
 * as a thrown Failure, which parse_scene turns back into an Error. The check functions in detail
 * must pass before their reading partners run, because those index and convert without testing.
 */
#include "platform/core/scene_file.h"

#include "platform/core/reflect.h"

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <set>
#include <span>
#include <unordered_map>

namespace sky {

namespace detail {

// The library stores 3, -3 and 3.5 as three different kinds; a message needs only one word for
// them. The default covers the kinds that JSON text cannot produce, such as binary.
std::string json_kind(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    default:
        return "something else";
    }
}

// A success passes through unchanged, so a check can be wrapped directly. Nested calls put the
// outer prefix first: "a: " around "b: " around "c" gives "a: b: c".
Status prefixed(const std::string& prefix, Status s) {
    if (s) return s;
    return Error{prefix + s.error().message};
}

// Success promises that the value can be read as a float within float's range.
Status check_number(const Json& v) {
    if (!v.is_number()) return Error{"expected a number, got " + json_kind(v)};
    const double d = v.get<double>();
    // Written as a negated range so that NaN fails too: both comparisons are false for it. A
    // number such as 1e39 fits a double but not a float, and is refused here rather than
    // converted.
    if (!(d >= -FLT_MAX && d <= FLT_MAX)) return Error{"number out of range"};
    return {};
}

// Accepts whole numbers however they are written, so 3 and 3.0 both pass while 3.5 does not.
// Success promises that the value fits an int, which the callers' casts rely on.
Status check_int(const Json& v) {
    if (!v.is_number()) return Error{"expected a whole number, got " + json_kind(v)};
    const double d = v.get<double>();
    // An infinity equals its own floor and gets past this test; the range test at the end refuses
    // it.
    if (v.is_number_float() && std::floor(d) != d)
        return Error{"expected a whole number, got " + v.dump()};
    // Compared as an integer, so this test doesn't depend on how a large unsigned value rounds as
    // a double.
    if (v.is_number_unsigned() && v.get<uint64_t>() > 2147483647u)
        return Error{"number out of range"};
    // A double holds both bounds exactly: -2147483648 passes and 2147483648 fails.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return Error{"number out of range"};
    return {};
}

// The length must match exactly, so after a success the caller may index entries 0 to n - 1.
// Checking stops at the first entry that is not a usable number, and that entry's message is
// returned.
Status check_floats(const Json& v, size_t n) {
    if (!v.is_array() || v.size() != n)
        return Error{"expected a list of " + std::to_string(n) + " numbers, got " + json_kind(v)};
    for (const Json& e : v)
        if (Status s = check_number(e); !s) return s;
    return {};
}

// The length is settled here, so check_floats gets the list's own size and is left with the
// entries only.
Status check_vector_arg(const Json& v) {
    if (v.is_array() && (v.size() == 2 || v.size() == 3)) return check_floats(v, v.size());
    return Error{"expected a vector [x, y] or [x, y, z], got " + json_kind(v)};
}

// Needs a value that passed check_vector_arg: the first two entries are read untested. A missing z
// becomes 0, so [1, 2] reads as (1, 2, 0).
Vec3 vector_arg(const Json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : 0.0f};
}

// The length alone tells the two forms apart: three entries are Euler degrees, four a quaternion.
// read_rotation decides by the same rule.
Status check_rotation(const Json& v) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) return check_floats(v, v.size());
    return Error{"expected Euler degrees [x, y, z] or a quaternion [x, y, z, w], got " +
                 json_kind(v)};
}

// Needs a value that passed check_rotation, since whatever does not have three entries is read as
// four.
Quat read_rotation(const Json& v) {
    if (v.size() == 3) return math::euler(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    // The file puts w last but the constructor takes it first, hence index 3 before 0, 1 and 2.
    Quat q(v[3].get<float>(), v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    const float len = glm::length(q);
    // A file's quaternion need not have length 1: [0, 0, 0, 2] is divided by 2 and gives the
    // identity. One of almost no length has no direction to keep and would divide by about zero,
    // so it becomes the identity as well.
    return len > 1e-6f ? q / len : Quat(1, 0, 0, 0);
}

namespace {
// Returns -1 for a character that is not a hex digit. check_color tests for that; read_color does
// not and depends on the check having run.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

// Accepts a text or a list, and each form fails with its own message. A malformed text is quoted
// back, while a value of another kind is only described.
Status check_color(const Json& v) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // The sizes count the '#': 1 + 6 digits without alpha, 1 + 8 with it.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            bool ok = true;
            for (size_t i = 1; i < s.size(); ++i)
                ok = ok && hex_digit(s[i]) >= 0;
            if (ok) return {};
        }
        return Error{"expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\""};
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Must come before the loop below, whose get<double> would throw on an entry that is not a
        // number.
        if (Status s = check_floats(v, v.size()); !s) return s;
        for (const Json& e : v)
            if (e.get<double>() < 0 || e.get<double>() > 1)
                return Error{"colour channels go from 0 to 1"};
        return {};
    }
    return Error{"expected a colour [r, g, b(, a)] or \"#rrggbb(aa)\", got " + json_kind(v)};
}

// Needs a value that passed check_color. Alpha is 1 when left out, in both forms.
Color read_color(const Json& v) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // Two digits make one channel, and i is the place of the first of them. For "#ff8000",
        // byte(1) is 255 / 255 = 1, byte(3) is 128 / 255, about 0.502, and byte(5) is 0.
        auto byte = [&](size_t i) { return (hex_digit(s[i]) * 16 + hex_digit(s[i + 1])) / 255.0f; };
        return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
            v.size() == 4 ? v[3].get<float>() : 1.0f};
}

// Null passes as "no object". A null `component` means that the object only has to exist, whatever
// it carries.
Status check_object_path(const Json& v, const CheckContext& ctx, const TypeInfo* component) {
    if (v.is_null()) return {};
    if (!v.is_string()) return Error{"expected an object path or null, got " + json_kind(v)};
    const std::string& path = v.get_ref<const std::string&>();
    if (!ctx.object_exists(path)) return Error{"no object at path '" + path + "'"};
    // read_component refuses a Transform in a component list, so searching for one would fail for
    // every object. Any existing object therefore counts as having it.
    if (component && component->name != "Transform" && !ctx.object_has_component(path, *component))
        return Error{"object '" + path + "' has no " + component->name + " component"};
    return {};
}

// Checks the shape first and the meaning second, so that the lookups below can read the three
// names as texts. After a success read_binding can index the same keys without testing them again.
Status check_binding(const Json& v, const CheckContext& ctx) {
    if (!v.is_object())
        return Error{"expected a binding {\"target\", \"component\", \"op\", \"arg\"}, got " +
                     json_kind(v)};
    // A misspelt key is refused rather than ignored; otherwise "args" would pass as a binding that
    // has no argument.
    for (auto& [k, _] : v.items())
        if (k != "target" && k != "component" && k != "op" && k != "arg")
            return Error{"unknown key '" + k + "' in a binding"};
    if (!v.contains("target") || !v["target"].is_string())
        return Error{"a binding needs a \"target\" object path"};
    if (!v.contains("component") || !v["component"].is_string())
        return Error{"a binding needs a \"component\" type"};
    if (!v.contains("op") || !v["op"].is_string()) return Error{"a binding needs an \"op\" name"};
    // Looked up before the target is checked, because the target must carry a component of this
    // type.
    const TypeInfo* type = TypeRegistry::global().find(v["component"].get<std::string>());
    if (!type)
        return Error{"unknown component type '" + v["component"].get<std::string>() +
                     "' in a binding"};
    if (Status s = check_object_path(v["target"], ctx, type); !s) return s;
    const OpInfo* op = type->find_op(v["op"].get<std::string>());
    if (!op)
        return Error{"component " + type->name + " has no operation '" +
                     v["op"].get<std::string>() + "'"};
    // An "arg" of null counts as left out, here and in read_binding.
    const bool has_arg = v.contains("arg") && !v["arg"].is_null();
    const Json arg = has_arg ? v["arg"] : Json();
    switch (op->arg) {
    case ArgKind::none:
        if (has_arg)
            return Error{"operation " + type->name + "." + op->name + " takes no argument"};
        return {};
    case ArgKind::integer:
        if (!has_arg) return Error{"operation " + op->name + " needs a whole-number \"arg\""};
        return check_int(arg);
    case ArgKind::real:
        if (!has_arg) return Error{"operation " + op->name + " needs a number \"arg\""};
        return check_number(arg);
    case ArgKind::text:
        if (!has_arg || !arg.is_string())
            return Error{"operation " + op->name + " needs a text \"arg\""};
        return {};
    case ArgKind::object:
        // The only kind that accepts a left-out argument besides `none`: it stands for no object.
        // One that is given may name any object, so no component type is asked for.
        if (!has_arg) return {};
        return check_object_path(arg, ctx, nullptr);
    case ArgKind::vector:
        if (!has_arg) return Error{"operation " + op->name + " needs a vector \"arg\""};
        return check_vector_arg(arg);
    }
    return {};
}

// Reports nothing: a name that cannot be found leaves a null behind. It expects check_binding to
// have passed, since it indexes "target", "component" and "op" directly.
Binding read_binding(const Json& v, const BindContext& ctx) {
    Binding b;
    b.target = ctx.find_object(v["target"].get<std::string>());
    b.type = TypeRegistry::global().find(v["component"].get<std::string>());
    b.op = v["op"].get<std::string>();
    // Without a known type there is no operation to ask for the argument's kind, and b.arg keeps
    // its default.
    const OpInfo* op = b.type ? b.type->find_op(b.op) : nullptr;
    if (op && v.contains("arg") && !v["arg"].is_null()) {
        const Json& a = v["arg"];
        switch (op->arg) {
        case ArgKind::integer:
            // Read as a double because the file may say 3.0. check_int has kept the value within
            // int's range, without which this cast would be undefined.
            b.arg = static_cast<int>(a.get<double>());
            break;
        case ArgKind::real:
            b.arg = a.get<float>();
            break;
        case ArgKind::text:
            b.arg = a.get<std::string>();
            break;
        case ArgKind::object:
            b.arg = Ref<GameObject>(ctx.find_object(a.get<std::string>()));
            break;
        case ArgKind::vector:
            b.arg = vector_arg(a);
            break;
        case ArgKind::none:
            break;
        }
    }
    return b;
}

// Goes by the alternative the argument holds, not by an operation's declared kind. No alternative
// matching means an empty argument, which gives null.
Json dump_op_arg(const OpArg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    // An object is written as its path, and as null when the reference is empty.
    if (auto* o = std::get_if<Ref<GameObject>>(&a))
        return o->get() ? Json(object_path(*o->get())) : Json(nullptr);
    // Three entries are written even if the file gave two, so [1, 2] comes back as [1, 2, 0].
    if (auto* v = std::get_if<Vec3>(&a)) return Json::array({v->x, v->y, v->z});
    return nullptr;
}

Json dump_binding(const Binding& b) {
    // The library makes an object, not a list, from pairs whose first entries are all texts.
    Json j = {{"target", b.target.get() ? Json(object_path(*b.target.get())) : Json(nullptr)},
              {"component", b.type ? Json(b.type->name) : Json(nullptr)},
              {"op", b.op}};
    // An empty argument leaves the key out altogether instead of writing a null.
    if (!std::holds_alternative<std::monostate>(b.arg)) j["arg"] = dump_op_arg(b.arg);
    return j;
}

} // namespace detail

namespace {

// Carries a finished message out of the recursive reading and checking in one jump. parse_scene
// catches it, so it must not be thrown outside that function's second try block.
struct Failure {
    std::string message;
};

std::string position_of(std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else
            ++col;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Builds a file's document as the library's plain parser does, in one pass, and keeps nothing of
// it once a value is nested deeper than `max_depth`: copying such values later would recurse
// that deep. (The library's parser with a callback can refuse them too, but it looks through the
// parent of every object it closes, which makes long lists of objects load in quadratic time.)
// Parsing goes on after such a value, so a syntax error later in the file is still the one
// reported. The entries of a list wait on a stack until the list closes, which then takes them
// in one allocation of its length: lists grown entry by entry (most hold three numbers) allocate
// three times and keep a quarter of their room empty.
class DocumentBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The document is written into `root` through a reference, so `root` must outlive the builder.
    DocumentBuilder(Json& root, int max_depth) : root_(root), max_depth_(max_depth) {}

    // Meaningful once parsing has ended. When it is true the root is null, not a part of the
    // document.
    bool too_deep() const { return too_deep_; }

    // The parser calls these functions, one for each value, key or bracket it meets. Returning
    // true tells it to go on, which they do even after a refusal.
    bool null() { return put(nullptr); }
    bool boolean(bool b) { return put(b); }
    bool number_integer(number_integer_t n) { return put(n); }
    bool number_unsigned(number_unsigned_t n) { return put(n); }
    bool number_float(number_float_t n, const string_t&) { return put(n); }
    bool string(string_t& s) { return put(std::move(s)); }
    bool binary(binary_t& b) { return put(Json::binary(std::move(b))); }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // The key waits on keys_ until its value is complete. An inner object's keys pile up above it
    // and are gone again by the time that object closes, so the last key is the right one. After a
    // refusal no value will come to take it, so it is dropped.
    bool key(string_t& k) {
        if (!too_deep_) keys_.push_back(std::move(k));
        return true;
    }
    // Rethrown as it is, as the plain parser does: the caller turns it into a message.
    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;
    }

private:
    struct Open {
        bool array;
        size_t base; ///< a list's first entry on the stack; an object's own place on it
    };

    // Puts a complete value where it goes: the root, the open list or the key just read.
    void place(Json v) {
        // Nothing open means that this value is the whole document.
        if (open_.empty()) {
            root_ = std::move(v);
            return;
        }
        if (open_.back().array) {
            values_.push_back(std::move(v));
            return;
        }
        // A key written twice: the last one wins.
        values_[open_.back().base].get_ref<Json::object_t&>().insert_or_assign(
            std::move(keys_.back()), std::move(v));
        // Removed only after the insertion has taken the text out of it.
        keys_.pop_back();
    }
    template <typename V> bool put(V&& v) {
        if (too_deep_) return true;
        // open_ holds the lists and objects around this value. With a max_depth of 2, the 1 in
        // [[1]] has two around it and passes, while the 1 in [[[1]]] has three and is refused.
        if (static_cast<int>(open_.size()) > max_depth_) {
            refuse();
            return true;
        }
        place(Json(std::forward<V>(v)));
        return true;
    }
    bool open(bool array) {
        if (too_deep_) return true;
        if (static_cast<int>(open_.size()) > max_depth_) {
            refuse();
            return true;
        }
        // The size is taken before an object is pushed, so `base` is the object's own index, or
        // the index where a list's first entry will land. For {"a": [1, 2]} the object gets base 0
        // and the list base 1.
        open_.push_back({array, values_.size()});
        if (!array) values_.emplace_back(Json::value_t::object);
        return true;
    }
    bool close() {
        // A refusal emptied open_, but closing brackets still arrive; without this return, back()
        // would be called on an empty vector.
        if (too_deep_) return true;
        const Open o = open_.back();
        // Taken off before place() runs, so that the finished value goes into the container around
        // it and not into itself.
        open_.pop_back();
        Json v;
        if (o.array) {
            v = Json(Json::value_t::array);
            // In {"a": [1, 2]} the stack holds the object, 1 and 2. The entries from base 1 on are
            // moved into the list, and the erase below removes the emptied places, leaving the
            // object on top for place() to fill.
            v.get_ref<Json::array_t&>().assign(
                std::make_move_iterator(values_.begin() + static_cast<ptrdiff_t>(o.base)),
                std::make_move_iterator(values_.end()));
            values_.erase(values_.begin() + static_cast<ptrdiff_t>(o.base), values_.end());
        } else {
            // The object is the last on the stack: its members went straight into it.
            v = std::move(values_.back());
            values_.pop_back();
        }
        place(std::move(v));
        return true;
    }
    // Frees what was built so far and sets a flag that is not reset. From then on the events
    // return before they touch the emptied stacks.
    void refuse() {
        too_deep_ = true;
        open_.clear();
        values_.clear();
        keys_.clear();
        root_ = Json();
    }

    Json& root_;
    const int max_depth_;
    std::vector<Open> open_;        ///< the lists and objects not closed yet, outermost first
    std::vector<Json> values_;      ///< the open objects and the entries of the open lists
    std::vector<std::string> keys_; ///< of the open objects' members being read, innermost last
    bool too_deep_ = false;
};

// Counts the entries of every list in `v` (lists in lists too) into `used`; false once they are
// more than `limit`.
bool count_list_entries(const Json& v, size_t& used, size_t limit) {
    // A list adds its own length and then that of the lists inside it: [[1, 2], [3]] adds 2 + 2 +
    // 1 = 5. Objects add nothing themselves but are searched for lists. The recursion stays
    // shallow because the document's depth was limited while parsing.
    if (v.is_array()) {
        used += v.size();
        if (used > limit) return false;
    }
    if (v.is_structured())
        for (const Json& e : v)
            if (!count_list_entries(e, used, limit)) return false;
    return true;
}

// Where a fault is, for messages: "object 'Track/Finish'".
struct ObjectWhere {
    // Refers to the caller's path without copying it, so it must not outlive that string.
    const std::string& path;
};

// Reads the object tree of a file; the component fields are checked afterwards, once every
// object a reference could name is known. The fields are moved out of the document.
class TreeReader {
public:
    // `limits` is kept by reference and must outlive the reader.
    TreeReader(std::string file, const SceneLimits& limits)
        : file_(std::move(file)), limits_(limits) {}

    // Does not return, which is what lets the code after a failed test rely on that test.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw Failure{file_ + ": " + where + ": " + what};
    }
    [[noreturn]] void fail(const ObjectWhere& where, const std::string& what) const {
        fail("object '" + where.path + "'", what);
    }

    // Recurses through "children". `kind` names the place in the file for objects that have no
    // parent; below them the parent's path serves instead. The result owns its texts and fields,
    // and `j` is used up.
    ObjectDesc read_object(Json& j, const std::string& parent_path, int depth, const char* kind) {
        // The messages' places are made only for a message: most files have none to give.
        const auto where_parent = [&] {
            return parent_path.empty() ? std::string(kind) : "object '" + parent_path + "'";
        };
        // Comes before any other work, so the recursion is bounded. A root has depth 0, and
        // max_object_depth itself is still allowed.
        if (depth > max_object_depth)
            fail(where_parent(), "objects nested deeper than " + std::to_string(max_object_depth));
        if (!j.is_object()) fail(where_parent(), "expected an object, got " + detail::json_kind(j));
        ObjectDesc d;
        if (!j.contains("name") || !j["name"].is_string())
            fail(where_parent(), "an object needs a \"name\" text");
        // Moves the text out and leaves the key in place, so the loop below has to skip "name".
        d.name = std::move(j["name"].get_ref<std::string&>());
        const std::string path = parent_path.empty() ? d.name : parent_path + "/" + d.name;
        const ObjectWhere where{path};
        // Reported at the parent, since an object without a name cannot be told from its siblings.
        if (d.name.empty()) fail(where_parent(), "an object's name must not be empty");
        // A '/' separates the levels of a path. An object named "A/B" would have the same path as
        // a child B of A.
        if (d.name.find('/') != std::string::npos)
            fail(where, "an object's name must not contain '/'");
        // Counts over the whole file, not per parent; exactly max_objects is still allowed.
        if (++objects_ > limits_.max_objects)
            fail(where,
                 "the file has more than " + std::to_string(limits_.max_objects) + " objects");
        NullContext none;
        for (auto& item : j.items()) {
            const std::string& key = item.key();
            Json& v = item.value();
            // Lets a check stand as one statement: it returns on success and throws on failure, so
            // the lines that follow may convert the value.
            auto field_error = [&](const Status& checked) {
                if (!checked) fail(where, "\"" + key + "\": " + checked.error().message);
            };
            if (key == "name") continue;
            if (key == "tag") {
                if (!v.is_string()) fail(where, "\"tag\": expected a text");
                d.tag = std::move(v.get_ref<std::string&>());
            } else if (key == "layer") {
                field_error(detail::check_int(v));
                d.layer = static_cast<int>(v.get<double>());
                if (d.layer < 0 || d.layer > 31) fail(where, "\"layer\": layers go from 0 to 31");
            } else if (key == "active") {
                if (!v.is_boolean()) fail(where, "\"active\": expected true or false");
                d.active = v.get<bool>();
            } else if (key == "position") {
                field_error(detail::check_floats(v, 3));
                FieldCodec<Vec3>::assign(d.position, v, none);
            } else if (key == "rotation") {
                field_error(detail::check_rotation(v));
                d.rotation = detail::read_rotation(v);
            } else if (key == "scale") {
                field_error(detail::check_floats(v, 3));
                FieldCodec<Vec3>::assign(d.scale, v, none);
            } else if (key == "components") {
                if (!v.is_array()) fail(where, "\"components\": expected a list");
                // Capped by the limit, so an oversized list cannot reserve room for entries that
                // will be refused anyway.
                d.components.reserve(std::min(v.size(), limits_.max_components));
                for (Json& c : v)
                    d.components.push_back(read_component(c, where));
            } else if (key == "children") {
                if (!v.is_array()) fail(where, "\"children\": expected a list");
                d.children.reserve(std::min(v.size(), limits_.max_objects));
                // Every level adds one to the depth and passes its own path down as the parent's.
                for (Json& c : v)
                    d.children.push_back(read_object(c, path, depth + 1, kind));
            } else {
                fail(where, "unknown key \"" + key + "\"");
            }
        }
        j = Json(); // read: free it now, while it is at hand, rather than in a pass at the end
        return d;
    }

    size_t objects() const { return objects_; }

private:
    // For assigning values that name no object or template, such as the vectors here: every lookup
    // answers null.
    struct NullContext final : BindContext {
        GameObject* find_object(std::string_view) const override { return nullptr; }
        std::shared_ptr<const ObjectTemplate> find_template(std::string_view) const override {
            return nullptr;
        }
    };

    // Checks everything that can be known from the component alone. Field names and values wait
    // for check_fields, except for the size of their lists.
    ComponentDesc read_component(Json& j, const ObjectWhere& where) {
        if (!j.is_object()) fail(where, "a component must be an object with a \"type\"");
        if (!j.contains("type") || !j["type"].is_string())
            fail(where, "a component needs a \"type\" text");
        // A copy, because the messages below still need it.
        const std::string type = j["type"].get<std::string>();
        ComponentDesc c;
        c.type = TypeRegistry::global().find(type);
        if (!c.type) fail(where, "unknown component type '" + type + "'");
        if (type == "Transform")
            fail(where, "every object has a Transform: set \"position\", \"rotation\" and "
                        "\"scale\" on the object");
        // A type with no `create` could be named in the file but never built from it.
        if (!c.type->create)
            fail(where, "component type '" + type + "' cannot be placed in a scene");
        if (++components_ > limits_.max_components)
            fail(where, "the file has more than " + std::to_string(limits_.max_components) +
                            " components");
        for (auto& [key, v] : j.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!v.is_boolean())
                    fail(where, "component " + type + ": \"enabled\": expected true or false");
                c.enabled = v.get<bool>();
            } else if (key == "fields") {
                if (!v.is_object())
                    fail(where, "component " + type + ": \"fields\": expected an object");
                // Must run before the fields are moved out below. The count carries on from one
                // component to the next, so many middling lists reach the limit just as one huge
                // list does.
                for (const auto& [name, value] : v.items())
                    if (!count_list_entries(value, list_entries_, limits_.max_list_entries))
                        fail(where, "component " + type + ": field '" + name +
                                        "': the file has more than " +
                                        std::to_string(limits_.max_list_entries) +
                                        " list entries in component fields");
                c.fields = std::move(v);
            } else {
                fail(where, "component " + type + ": unknown key \"" + key + "\"");
            }
        }
        return c;
    }

    std::string file_;
    const SceneLimits& limits_;
    // These three counts run for as long as the reader lives. parse_scene uses one reader for
    // roots and templates, so both draw on the same limits.
    size_t objects_ = 0;
    size_t components_ = 0;
    size_t list_entries_ = 0;
};

// Paths of a tree of descs, for checking references before anything is built. The paths' text
// is kept in one block, measured first, and the lookups take it where it is.
class DescIndex {
public:
    // Keeps pointers to the descs, so the tree must neither move nor change while the index is in
    // use.
    explicit DescIndex(std::span<const ObjectDesc> roots) {
        size_t objects = 0, bytes = 0;
        measure(roots, 0, objects, bytes);
        text_.reserve(bytes); // never grows past this: the paths point into it
        paths_.reserve(objects);
        for (const ObjectDesc& r : roots)
            add(r, {});
    }
    // A copy's views would still point into the first index's text.
    DescIndex(const DescIndex&) = delete;
    DescIndex& operator=(const DescIndex&) = delete;

    const ObjectDesc* find(std::string_view path) const {
        auto it = paths_.find(path);
        return it == paths_.end() ? nullptr : it->second;
    }

private:
    // Adds up the same lengths that add() will write, and must change together with it. For a root
    // "A" with a child "B" that is 1 + 3 = 4 bytes, the length of "A" followed by "A/B". A parent
    // length of 0 stands for no parent.
    static void measure(std::span<const ObjectDesc> objects, size_t parent, size_t& count,
                        size_t& bytes) {
        for (const ObjectDesc& d : objects) {
            const size_t length = parent ? parent + 1 + d.name.size() : d.name.size();
            ++count;
            bytes += length;
            measure(d.children, length, count, bytes);
        }
    }
    void add(const ObjectDesc& d, std::string_view parent) {
        // Each path is written in full at the end of the block, so a child's text repeats its
        // parent's. `parent` is itself a view into this block and stays valid because the reserved
        // room is enough.
        const size_t start = text_.size();
        if (!parent.empty()) {
            text_ += parent;
            text_ += '/';
        }
        text_ += d.name;
        const std::string_view path(text_.data() + start, text_.size() - start);
        paths_.emplace(path, &d); // the first of equal paths wins, as lookups find it
        for (const ObjectDesc& c : d.children)
            add(c, path);
    }

    std::string text_;
    std::unordered_map<std::string_view, const ObjectDesc*> paths_;
};

// Answers the field checks from the descs alone. `copy` is the index of a template's own tree, or
// null when the scene's objects are checked.
class DescContext final : public CheckContext {
public:
    DescContext(const DescIndex& scene, const DescIndex* copy, const SceneDesc& desc)
        : scene_(scene), copy_(copy), desc_(desc) {}
    const ObjectDesc* find(std::string_view path) const {
        // A template's own objects come first, so a path found in both means the one inside the
        // template.
        if (copy_)
            if (const ObjectDesc* d = copy_->find(path)) return d;
        return scene_.find(path);
    }
    bool object_exists(std::string_view path) const override { return find(path) != nullptr; }
    bool object_has_component(std::string_view path, const TypeInfo& type) const override {
        const ObjectDesc* d = find(path);
        if (!d) return false;
        // A component of a derived type counts too, since is_a is asked and not equality.
        for (const ComponentDesc& c : d->components)
            if (c.type->is_a(type)) return true;
        return false;
    }
    bool template_exists(std::string_view name) const override {
        return desc_.templates.count(name) != 0;
    }

private:
    const DescIndex& scene_;
    const DescIndex* copy_;
    const SceneDesc& desc_;
};

// `above` holds the objects from the root down to d's parent; d's path is made from them only
// for a message.
void check_fields(const ObjectDesc& d, std::vector<const ObjectDesc*>& above,
                  const CheckContext& ctx, const TreeReader& r) {
    // Ends in a throw, so `f` below is not null once its test has passed.
    auto fail = [&](const std::string& what) {
        std::string path;
        for (const ObjectDesc* o : above)
            path += o->name + "/";
        path += d.name;
        r.fail(ObjectWhere{path}, what);
    };
    for (const ComponentDesc& c : d.components) {
        for (auto& [name, value] : c.fields.items()) {
            const FieldInfo* f = c.type->find_field(name);
            if (!f) fail("component " + c.type->name + ": unknown field '" + name + "'");
            if (const Status checked = f->check(value, ctx); !checked)
                fail("component " + c.type->name + ": field '" + name +
                     "': " + checked.error().message);
        }
    }
    // Pushed for the children and popped after them, which leaves `above` as it was found.
    // parse_scene reuses one vector for every root and template and depends on that.
    above.push_back(&d);
    for (const ObjectDesc& ch : d.children)
        check_fields(ch, above, ctx, r);
    above.pop_back();
}

} // namespace

// `file` is used for messages, is stored in the result and gives a fallback name; nothing is
// opened here. The result is complete or there is none: the first fault ends the work.
Result<std::shared_ptr<const SceneDesc>> parse_scene(std::string_view text, std::string file,
                                                     const SceneLimits& limits) {
    Json j;
    bool too_deep = false;
    try {
        // Values nested deeper than any scene needs are refused: copying them later would recurse.
        DocumentBuilder builder(j, max_json_depth);
        // The return value can be ignored: the builder's functions return true, and syntax errors
        // arrive as exceptions.
        Json::sax_parse(text.begin(), text.end(), &builder);
        // Copied out because the builder ends with this block.
        too_deep = builder.too_deep();
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        const size_t colon = what.rfind(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
        // The library counts bytes from 1 and position_of from 0. A 0 is kept as it is, since
        // subtracting from it would wrap round to a huge offset.
        return Error{file + ": not valid JSON at " + position_of(text, e.byte ? e.byte - 1 : 0) +
                     ": " + what};
    } catch (const Json::exception& e) {
        // e.g. a number beyond every double
        std::string what = e.what();
        // Drops the library's bracketed error name and keeps the sentence after it.
        const size_t bracket = what.find("] ");
        if (bracket != std::string::npos) what = what.substr(bracket + 2);
        return Error{file + ": not valid JSON: " + what};
    }
    if (too_deep)
        return Error{file + ": values nested deeper than " + std::to_string(max_json_depth) +
                     " levels"};
    auto desc = std::make_shared<SceneDesc>();
    desc->file = file;
    TreeReader reader(file, limits);
    try {
        if (!j.is_object())
            reader.fail("top level", "a scene file holds one object with \"objects\"");
        for (auto& [key, v] : j.items()) {
            if (key == "scene") {
                if (!v.is_string())
                    reader.fail("top level", "\"scene\": expected the scene's name");
                desc->name = v.get<std::string>();
            } else if (key == "objects") {
                if (!v.is_array()) reader.fail("top level", "\"objects\": expected a list");
                desc->roots.reserve(std::min(v.size(), limits.max_objects));
                // Starts with an empty parent path and depth 0, so a root's path is just its name.
                for (Json& o : v)
                    desc->roots.push_back(reader.read_object(o, "", 0, "top level"));
            } else if (key == "templates") {
                if (!v.is_array()) reader.fail("top level", "\"templates\": expected a list");
                for (Json& o : v) {
                    auto t = std::make_shared<ObjectTemplate>();
                    t->file = file;
                    t->scene = desc;
                    t->root = reader.read_object(o, "", 0, "templates");
                    // A copy, because `t` is moved from in the next statement while the message
                    // may still need the name.
                    const std::string name = t->root.name;
                    // emplace leaves an existing entry alone and says so in `second`. Templates
                    // are found by name, so a repeat is an error, whereas objects of equal path
                    // are allowed.
                    if (!desc->templates.emplace(name, std::move(t)).second)
                        reader.fail("template '" + name + "'", "two templates have this name");
                }
            } else {
                reader.fail("top level", "unknown key \"" + key + "\"");
            }
        }
        // A missing name and an empty one are treated alike: "maps/forest.json" gives "forest".
        if (desc->name.empty()) desc->name = std::filesystem::path(file).stem().string();
        // Made only when all roots are read: a later push_back could move the descs it points to.
        const DescIndex scene_index(desc->roots);
        DescContext scene_ctx(scene_index, nullptr, *desc);
        std::vector<const ObjectDesc*> above;
        for (const ObjectDesc& r : desc->roots)
            check_fields(r, above, scene_ctx, reader);
        for (auto& [name, t] : desc->templates) {
            // A fresh index for each template, so its fields can name its own objects and the
            // scene's, but not those inside another template.
            const DescIndex copy_index(std::span(&t->root, 1));
            DescContext ctx(scene_index, &copy_index, *desc);
            check_fields(t->root, above, ctx, reader);
        }
    } catch (const Failure& f) {
        return Error{f.message};
    } catch (const Json::exception& e) {
        // A value of an unexpected type that a check let through: still the file's fault.
        return Error{file + ": " + e.what()};
    }
    // Shared as const, so the holders of the result cannot change it through this pointer.
    return std::shared_ptr<const SceneDesc>(std::move(desc));
}

// Failures to reach or open the file come back as an Error with its path, like faults in its
// contents.
Result<std::shared_ptr<const SceneDesc>> read_scene_file(const std::filesystem::path& path,
                                                         const SceneLimits& limits) {
    std::error_code ec;
    // With an error_code the call reports a missing file through `ec` instead of throwing.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Error{path.string() + ": cannot read the scene file: " + ec.message()};
    // Tested before the buffer is made, so an oversized file costs no memory.
    if (size > max_scene_file_bytes)
        return Error{path.string() + ": scene file larger than 64 MiB"};
    // Binary mode keeps the bytes as they are on disk, so they agree with the size measured above.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{path.string() + ": cannot open the scene file"};
    std::string text(size, '\0');
    // Reads no more than the measured size, even if the file has grown since.
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<size_t>(in.gcount())); // the file may have shrunk meanwhile
    return parse_scene(text, path.string(), limits);
}

} // namespace sky
