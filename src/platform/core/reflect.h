/*
 * Describes component types to the runtime as type-erased closures, so values can be checked, set
 * and shown as JSON, and operations called, with nothing but a Component and a name. The first
 * call of type_of<T>() builds a TypeInfo, lets T::declare fill it through a TypeBuilder, and hands
 * it to the global TypeRegistry. Each field() takes its check, assign and dump from the FieldCodec
 * of the member's type. The codecs' assign functions do not repeat the tests of check, so a value
 * has to pass check before it is assigned. Operations get their argument kind from the signature
 * of the member function.
 */
#pragma once
// Declaring component types: fields, operations, and how each field type reads from and shows as
// JSON. Include this where a component type is declared (its .cpp) or added by type.
//
//   void GameManager::declare(TypeBuilder<GameManager>& t) {
//       t.field("timer", &GameManager::timer)
//        .field("followCamera", &GameManager::followCamera)
//        .op("LevelComplete", &GameManager::LevelComplete)
//        .op("CutScenes", &GameManager::CutScenes);   // a sequence, started by name
//   }

#include "platform/core/binding.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_file.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>

namespace sky {

// Declared ahead because the Ref codec and TypeBuilder::base() call it before its definition at
// the end.
template <typename T> const TypeInfo& type_of();

/// An object template named in the same scene file.
struct TemplateRef {
    // Shared ownership: a field that holds a template keeps it alive. Null means no template was
    // named.
    std::shared_ptr<const ObjectTemplate> t;
    explicit operator bool() const { return static_cast<bool>(t); }
};

/// Path of a live object for dumps: "Root/Child", or "Persistent/Root/..." when it survives loads.
std::string object_path(const GameObject& obj);

/// How a field type is checked, bound and shown. Specialise for new field types.
template <typename T, typename Enable = void> struct FieldCodec;

namespace detail {
// The checks of a value read from a file or a command: success, or what is wrong with it.
Status check_number(const Json& v);
Status check_int(const Json& v);
Status check_floats(const Json& v, size_t n);
Status check_color(const Json& v);
Status check_rotation(const Json& v);
/// A vector argument of an operation: [x, y] or [x, y, z].
Status check_vector_arg(const Json& v);
Vec3 vector_arg(const Json& v);
Status check_object_path(const Json& v, const CheckContext& ctx, const TypeInfo* component);
Status check_binding(const Json& v, const CheckContext& ctx);
/// `s` with `prefix` before its message ("[2]: ", "\"time\": "); a success stays one.
Status prefixed(const std::string& prefix, Status s);
Color read_color(const Json& v);
Quat read_rotation(const Json& v);
Binding read_binding(const Json& v, const BindContext& ctx);
Json dump_binding(const Binding& b);
Json dump_op_arg(const OpArg& a);
std::string json_kind(const Json& v);

// Compile-time tests on the exact type: const Ref<T> or a reference to a vector does not match.
template <typename T> inline constexpr bool is_ref = false;
template <typename T> inline constexpr bool is_ref<Ref<T>> = true;
template <typename T> inline constexpr bool is_vector = false;
template <typename T> inline constexpr bool is_vector<std::vector<T>> = true;
} // namespace detail

template <> struct FieldCodec<bool> {
    static constexpr const char* kind = "true or false";
    // Strict: 0, 1 and "true" are refused, only JSON's own true and false pass.
    static Status check(const Json& v, const CheckContext&) {
        if (v.is_boolean()) return {};
        return Error{"expected true or false, got " + detail::json_kind(v)};
    }
    static void assign(bool& f, const Json& v, const BindContext&) { f = v.get<bool>(); }
    static Json dump(const bool& f) { return f; }
};

template <> struct FieldCodec<int> {
    static constexpr const char* kind = "a whole number";
    static Status check(const Json& v, const CheckContext&) { return detail::check_int(v); }
    static void assign(int& f, const Json& v, const BindContext&) {
        // Going through double accepts 3 and 3.0 alike, both giving 3. The cast would cut 2.5 to 2
        // without a word and is undefined outside the range of int, so it depends on check having
        // run.
        f = static_cast<int>(v.get<double>());
    }
    static Json dump(const int& f) { return f; }
};

template <typename F> struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr const char* kind = "a number";
    static Status check(const Json& v, const CheckContext&) { return detail::check_number(v); }
    static void assign(F& f, const Json& v, const BindContext&) {
        f = static_cast<F>(v.get<double>());
    }
    // JSON has no NaN or infinity, so a field holding one shows as null.
    static Json dump(const F& f) { return std::isfinite(f) ? Json(f) : Json(nullptr); }
};

template <> struct FieldCodec<std::string> {
    static constexpr const char* kind = "a text";
    static Status check(const Json& v, const CheckContext&) {
        if (v.is_string()) return {};
        return Error{"expected a text, got " + detail::json_kind(v)};
    }
    static void assign(std::string& f, const Json& v, const BindContext&) {
        f = v.get<std::string>();
    }
    static Json dump(const std::string& f) { return f; }
};

// Shared by the three vector types, which add only their kind text. The number of components N
// fixes both the length that check asks for and the loops below.
template <int N> struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static Status check(const Json& v, const CheckContext&) { return detail::check_floats(v, N); }
    // Reads exactly N elements with no length test: indexing a const JSON array past its end is
    // undefined, so a shorter list must have been refused by check.
    static void assign(V& f, const Json& v, const BindContext&) {
        for (int i = 0; i < N; ++i)
            f[i] = v[i].get<float>();
    }
    static Json dump(const V& f) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i)
            a.push_back(f[i]);
        return a;
    }
};
template <> struct FieldCodec<Vec2> : VecCodec<2> { static constexpr const char* kind = "[x, y]"; };
template <> struct FieldCodec<Vec3> : VecCodec<3> {
    static constexpr const char* kind = "[x, y, z]";
};
template <> struct FieldCodec<Vec4> : VecCodec<4> {
    static constexpr const char* kind = "[x, y, z, w]";
};

template <> struct FieldCodec<Quat> {
    static constexpr const char* kind = "Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
    static Status check(const Json& v, const CheckContext&) { return detail::check_rotation(v); }
    static void assign(Quat& f, const Json& v, const BindContext&) { f = detail::read_rotation(v); }
    // Shows the quaternion form even when the value was written as Euler degrees, with w last: no
    // rotation is [0, 0, 0, 1].
    static Json dump(const Quat& q) { return Json::array({q.x, q.y, q.z, q.w}); }
};

template <> struct FieldCodec<Color> {
    static constexpr const char* kind = "a colour [r, g, b(, a)] or \"#rrggbb(aa)\"";
    static Status check(const Json& v, const CheckContext&) { return detail::check_color(v); }
    static void assign(Color& f, const Json& v, const BindContext&) { f = detail::read_color(v); }
    // Alpha is written too, and a colour given as text comes back as four numbers.
    static Json dump(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <typename T> struct FieldCodec<Ref<T>> {
    static constexpr const char* kind = "an object path or null";
    // The component the named object is looked up for; nullptr for a plain object reference, which
    // needs none. It runs when a value is checked, not while fields are declared. Two components
    // that refer to each other can thus be declared without type_of() re-entering its own static
    // initialisation, which is undefined.
    static const TypeInfo* component_type() {
        if constexpr (std::is_same_v<T, GameObject>)
            return nullptr;
        else
            return &type_of<T>();
    }
    static Status check(const Json& v, const CheckContext& ctx) {
        return detail::check_object_path(v, ctx, component_type());
    }
    static void assign(Ref<T>& f, const Json& v, const BindContext& ctx) {
        // Emptied first, so null or a path that finds no object leaves the reference empty instead
        // of keeping its old target.
        f = nullptr;
        if (!v.is_string()) return;
        GameObject* obj = ctx.find_object(v.get<std::string>());
        if (!obj) return;
        if constexpr (std::is_same_v<T, GameObject>)
            f = obj;
        else if constexpr (std::is_same_v<T, Transform>)
            f = &obj->transform();
        else
            f = obj->get_component<T>();
    }
    // A destroyed target resolves to nullptr and shows as null, like a reference never set. A
    // component shows as the path of its object; which component is meant follows from the field's
    // type.
    static Json dump(const Ref<T>& r) {
        T* p = r.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return object_path(*p);
        else
            return object_path(p->game_object());
    }
};

template <> struct FieldCodec<Binding> {
    static constexpr const char* kind = "a binding {\"target\", \"component\", \"op\", \"arg\"}";
    static Status check(const Json& v, const CheckContext& ctx) {
        return detail::check_binding(v, ctx);
    }
    static void assign(Binding& f, const Json& v, const BindContext& ctx) {
        f = detail::read_binding(v, ctx);
    }
    static Json dump(const Binding& b) { return detail::dump_binding(b); }
};

template <> struct FieldCodec<TemplateRef> {
    static constexpr const char* kind = "the name of a template of this file, or null";
    static Status check(const Json& v, const CheckContext& ctx) {
        if (v.is_null()) return {};
        if (!v.is_string())
            return Error{std::string("expected ") + kind + ", got " + detail::json_kind(v)};
        // The name is looked up through the context, so the same text can pass in one file and
        // fail in another.
        if (!ctx.template_exists(v.get<std::string>()))
            return Error{"no template named '" + v.get<std::string>() + "' in this file"};
        return {};
    }
    static void assign(TemplateRef& f, const Json& v, const BindContext& ctx) {
        // Anything but a text clears the field, so null takes away a template set earlier.
        f.t = v.is_string() ? ctx.find_template(v.get<std::string>()) : nullptr;
    }
    static Json dump(const TemplateRef& r) { return r.t ? Json(r.t->root.name) : Json(nullptr); }
};

template <typename E> struct FieldCodec<std::vector<E>> {
    static constexpr const char* kind = "a list";
    // Stops at the first bad element and puts its index before the message: a wrong third element
    // reads "[2]: ...". In a list of lists the prefixes add up from the outside in, as "[1]: [2]:
    // ...".
    static Status check(const Json& v, const CheckContext& ctx) {
        if (!v.is_array()) return Error{"expected a list, got " + detail::json_kind(v)};
        for (size_t i = 0; i < v.size(); ++i)
            if (Status s = FieldCodec<E>::check(v[i], ctx); !s)
                return detail::prefixed("[" + std::to_string(i) + "]: ", std::move(s));
        return {};
    }
    static void assign(std::vector<E>& f, const Json& v, const BindContext& ctx) {
        // Clearing before resizing makes every element start from its default, so nothing of the
        // old list shows through and the new length is that of the JSON list.
        f.clear();
        f.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            FieldCodec<E>::assign(f[i], v[i], ctx);
    }
    static Json dump(const std::vector<E>& f) {
        Json a = Json::array();
        for (const E& e : f)
            a.push_back(FieldCodec<E>::dump(e));
        return a;
    }
};

/// A value that may not be there yet: null in a file or a dump while it is empty.
template <typename T> struct FieldCodec<std::optional<T>> {
    static constexpr const char* kind = FieldCodec<T>::kind;
    static Status check(const Json& v, const CheckContext& ctx) {
        // Null is settled here and does not reach the codec of T, which may refuse it.
        if (v.is_null()) return {};
        return FieldCodec<T>::check(v, ctx);
    }
    static void assign(std::optional<T>& f, const Json& v, const BindContext& ctx) {
        if (v.is_null()) {
            f.reset();
            return;
        }
        // The codec writes into an existing T, and an empty optional has none, so the value is
        // built aside and then moved in. T must be default-constructible. If reading throws, the
        // field keeps its old value.
        T value{};
        FieldCodec<T>::assign(value, v, ctx);
        f = std::move(value);
    }
    // A held value that itself dumps as null, such as a NaN, looks the same as an empty optional.
    static Json dump(const std::optional<T>& f) { return f ? FieldCodec<T>::dump(*f) : nullptr; }
};

/// Declares the fields and operations of component type T.
template <typename T> class TypeBuilder {
public:
    // Keeps a reference, so the TypeInfo must outlive the builder.
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // C may be a base of T: a pointer to an inherited member has the base's type, and the
    // assertion accepts it. Fields are appended in the order of the calls, with no test for a name
    // already used.
    template <typename C, typename M> TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must be a member of the type or a base");
        using Codec = FieldCodec<M>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Codec::kind;
        // Needs neither the member nor a component, so a value can be checked before any instance
        // exists.
        f.check = [](const Json& v, const CheckContext& ctx) { return Codec::check(v, ctx); };
        // The cast to T is not checked at run time: the caller must pass a component that really
        // is a T or derives from it. The same holds for dump and for the operations below.
        f.assign = [member](Component& c, const Json& v, const BindContext& ctx) {
            Codec::assign(static_cast<T&>(c).*member, v, ctx);
        };
        f.dump = [member](const Component& c) {
            return Codec::dump(static_cast<const T&>(c).*member);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // The overloads of op() are chosen by the member function's signature, which sets the ArgKind
    // and the type read from the OpArg. The two must agree: std::get throws when the argument
    // holds another type. A void function without parameters is ArgKind::none and ignores its
    // argument.
    template <typename C> TypeBuilder& op(std::string name, void (C::*fn)()) {
        return add_op(std::move(name), ArgKind::none, false,
                      [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <typename C> TypeBuilder& op(std::string name, void (C::*fn)(int)) {
        return add_op(std::move(name), ArgKind::integer, false, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<int>(a));
        });
    }
    template <typename C> TypeBuilder& op(std::string name, void (C::*fn)(float)) {
        return add_op(std::move(name), ArgKind::real, false, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<float>(a));
        });
    }
    template <typename C> TypeBuilder& op(std::string name, void (C::*fn)(const std::string&)) {
        return add_op(std::move(name), ArgKind::text, false, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    // The reference is resolved at the moment of the call, and get() does not throw: the operation
    // receives nullptr when the object is empty or destroyed and must cope with it.
    template <typename C> TypeBuilder& op(std::string name, void (C::*fn)(GameObject*)) {
        return add_op(std::move(name), ArgKind::object, false, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<Ref<GameObject>>(a).get());
        });
    }
    template <typename C> TypeBuilder& op(std::string name, void (C::*fn)(Vec2)) {
        return add_op(std::move(name), ArgKind::vector, false, [fn](Component& c, const OpArg& a) {
            // Vector arguments travel as a Vec3 whatever the function takes; z is dropped here, so
            // (3, 4, 5) arrives as (3, 4).
            const Vec3& v = std::get<Vec3>(a);
            (static_cast<T&>(c).*fn)(Vec2(v.x, v.y));
        });
    }
    template <typename C> TypeBuilder& op(std::string name, void (C::*fn)(const Vec3&)) {
        return add_op(std::move(name), ArgKind::vector, false, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<Vec3>(a));
        });
    }
    /// A query: calling it runs it for nothing, the driver's `call` answers with its value.
    template <typename C> TypeBuilder& op(std::string name, float (C::*fn)(const Vec3&) const) {
        auto query = [fn](Component& c, const OpArg& a) -> Json {
            return (static_cast<const T&>(c).*fn)(std::get<Vec3>(a));
        };
        add_op(std::move(name), ArgKind::vector, false,
               [query](Component& c, const OpArg& a) { (void)query(c, a); });
        // add_op has just appended this operation, so back() is the right entry; nothing may be
        // added in between.
        info_.ops.back().query = query;
        return *this;
    }
    template <typename C> TypeBuilder& op(std::string name, Sequence (C::*fn)()) {
        // Copied first because name is moved from in the next statement, where the order in which
        // the arguments are evaluated is not fixed.
        std::string n = name;
        return add_op(std::move(name), ArgKind::none, true, [fn, n](Component& c, const OpArg&) {
            c.start_sequence((static_cast<T&>(c).*fn)(), n);
        });
    }
    /// Fields and operations of B are found through T too; a reference to a B accepts a T.
    template <typename B> TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        // Registers B first if it is not yet known. There is one base per type: a second call
        // replaces the first, and more distant bases are reached through B's own declaration.
        info_.base = &type_of<B>();
        return *this;
    }

private:
    // Appends the operation with an empty query, which only the query overload of op() fills in
    // afterwards.
    TypeBuilder& add_op(std::string name, ArgKind arg, bool seq,
                        std::function<void(Component&, const OpArg&)> call) {
        info_.ops.push_back(OpInfo{std::move(name), arg, seq, std::move(call), {}});
        return *this;
    }
    TypeInfo& info_;
};

namespace detail {
template <typename T> const TypeInfo& make_type() {
    static_assert(std::is_base_of_v<Component, T>, "components derive from sky::Component");
    auto info = std::make_unique<TypeInfo>();
    info->name = T::type_name;
    // An abstract type, or one without a default constructor, gets no create function but can
    // still serve as a base or as the type of a reference.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    using Plain = void (Component::*)();
    // Finds overrides without an instance: if T merely inherits update(), the type of &T::update
    // is still void (Component::*)(); once T or a base between declares it, the class in that type
    // changes. The three functions must be accessible here and not overloaded, or the expression
    // does not compile.
    info->has_update = !std::is_same_v<decltype(&T::update), Plain>;
    info->has_fixed_update = !std::is_same_v<decltype(&T::fixed_update), Plain>;
    info->has_late_update = !std::is_same_v<decltype(&T::late_update), Plain>;
    TypeBuilder<T> builder(*info);
    // declare is optional. One that is private or takes another builder type also counts as
    // absent, without a compile error, and the type then has no fields or operations of its own. A
    // declare inherited from a base that takes the base's builder is skipped in the same way.
    if constexpr (requires { T::declare(builder); }) T::declare(builder);
    // Handed over last, when the description is complete; the registry takes ownership.
    return TypeRegistry::global().add(std::move(info));
}
} // namespace detail

/// The registered type of T, registering it on first use.
template <typename T> const TypeInfo& type_of() {
    // Initialised once for each T, even with several threads calling. The reference is kept for
    // the rest of the run, so the registered TypeInfo must stay at its address.
    static const TypeInfo& info = detail::make_type<T>();
    return info;
}

template <typename T> T& GameObject::add_component() {
    return static_cast<T&>(add_component(type_of<T>()));
}

} // namespace sky
