#pragma once
// Run-time type information of component types: the declared fields that scene files and the
// driver read and write, and the operations table that buttons, delayed calls, timelines and the
// driver call by name.

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/result.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sky {

class Component;
class GameObject;
struct TypeInfo;
struct ObjectTemplate;

using Json = nlohmann::json;

/// The fixed argument an operation takes: none, an int, a float, a text, an object or a vector
/// (two or three numbers; an operation on a 2D vector takes x and y).
using OpArg = std::variant<std::monostate, int, float, std::string, Ref<GameObject>, Vec3>;
enum class ArgKind { none, integer, real, text, object, vector };
std::string_view arg_kind_name(ArgKind k);

/// What a field needs to know about a scene file while it is checked (before anything exists).
class CheckContext {
public:
    virtual ~CheckContext() = default;
    virtual bool object_exists(std::string_view path) const = 0;
    /// Whether the object at `path` has a component of `type` (or of a type derived from it).
    virtual bool object_has_component(std::string_view path, const TypeInfo& type) const = 0;
    virtual bool template_exists(std::string_view name) const = 0;
};

/// What a field needs to bind its value to live objects.
class BindContext {
public:
    virtual ~BindContext() = default;
    virtual GameObject* find_object(std::string_view path) const = 0;
    virtual std::shared_ptr<const ObjectTemplate> find_template(std::string_view name) const = 0;
};

/// One declared field: its name, and how to check, bind and show its value.
struct FieldInfo {
    std::string name;
    std::string kind; ///< what the scene file must hold, for error messages ("a number", ...)
    /// Whether `value` is acceptable, else what is wrong with it.
    std::function<Status(const Json& value, const CheckContext&)> check;
    /// Writes an already checked value into the component.
    std::function<void(Component&, const Json& value, const BindContext&)> assign;
    /// The current value as JSON (references as object paths).
    std::function<Json(const Component&)> dump;
};

/// One operation of the operations table.
struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::none;
    bool sequence = false; ///< returns a sequence, which a call starts under the operation's name
    std::function<void(Component&, const OpArg&)> call;
    /// For an operation that answers with a value (a query): runs it and gives the value. Empty
    /// for the others.
    std::function<Json(Component&, const OpArg&)> query;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    bool has_update = false, has_fixed_update = false, has_late_update = false;

    /// Looks through this type, then its bases.
    const FieldInfo* find_field(std::string_view n) const;
    const OpInfo* find_op(std::string_view n) const;
    bool is_a(const TypeInfo& other) const;
};

/// Every component type the game knows, by name. Filled at start-up on the main thread, read-only
/// afterwards (background scene loads read it from a worker).
class TypeRegistry {
public:
    static TypeRegistry& global();
    const TypeInfo* find(std::string_view name) const;
    /// Adds a type; a second type with the same name is a programming error.
    TypeInfo& add(std::unique_ptr<TypeInfo> info);
    std::vector<const TypeInfo*> all() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

/// Calls `op` on `target` with `arg`, converting the argument where that is lossless. Fails,
/// without calling anything, when there is no such operation or the argument does not fit.
Status call_op(Component& target, std::string_view op, const OpArg& arg = {});
/// As call_op, and gives what the operation answers: its value for a query, null for the others.
Result<Json> run_op(Component& target, std::string_view op, const OpArg& arg = {});

} // namespace sky
