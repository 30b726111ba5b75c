/*
 * Finds fields and operations by name along a component type's base chain, and runs an operation
 * with an argument converted to the kind it takes. A bound call goes from Binding::invoke_with
 * through call_op to run_op, which settles the lookup and the conversion before it runs anything.
 * Up to call_op those failures travel as error results; the binding turns them into
 * MissingReference exceptions. The registry owns the types added to it and hands out plain
 * pointers.
 */
#include "platform/core/type_info.h"

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

#include <cassert>
#include <cmath>
#include <nlohmann/json.hpp>

namespace sky {

std::string_view arg_kind_name(ArgKind k) {
    switch (k) {
    case ArgKind::none:
        return "no argument";
    case ArgKind::integer:
        return "a whole number";
    case ArgKind::real:
        return "a number";
    case ArgKind::text:
        return "a text";
    case ArgKind::object:
        return "an object";
    case ArgKind::vector:
        return "a vector";
    }
    return "?";
}

const FieldInfo* TypeInfo::find_field(std::string_view n) const {
    // The most derived type is searched first, so a field declared there hides one of the same
    // name in a base.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::find_op(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OpInfo& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

bool TypeInfo::is_a(const TypeInfo& other) const {
    // Types are compared by address, not by name, and a type counts as being itself.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

TypeInfo& TypeRegistry::add(std::unique_ptr<TypeInfo> info) {
    assert(!types_.count(info->name) && "two component types with the same name");
    // The name is copied into the key before the move below empties info. The map holds pointers,
    // so the returned reference stays good when more types are added.
    auto& slot = types_[info->name];
    slot = std::move(info);
    return *slot;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& [_, t] : types_)
        out.push_back(t.get());
    return out;
}

namespace {
// Converts `arg` to what an operation takes, where no information is lost.
bool convert_arg(const OpArg& arg, ArgKind want, OpArg& out) {
    switch (want) {
    case ArgKind::none:
        out = std::monostate{};
        return true; // a fixed argument on an operation that takes none is ignored
    case ArgKind::integer:
        if (auto* i = std::get_if<int>(&arg)) {
            out = *i;
            return true;
        }
        if (auto* f = std::get_if<float>(&arg)) {
            // Floor refuses fractions, and NaN since it never equals itself; the bound refuses
            // infinities and keeps the cast within int. So 3.0 becomes 3, while 3.5 and 3e9 are
            // refused.
            if (std::floor(*f) == *f && std::abs(*f) < 2.1e9f) {
                out = static_cast<int>(*f);
                return true;
            }
        }
        return false;
    case ArgKind::real:
        if (auto* f = std::get_if<float>(&arg)) {
            out = *f;
            return true;
        }
        if (auto* i = std::get_if<int>(&arg)) {
            out = static_cast<float>(*i);
            return true;
        }
        return false;
    case ArgKind::text:
        if (auto* s = std::get_if<std::string>(&arg)) {
            out = *s;
            return true;
        }
        return false;
    case ArgKind::object:
        if (auto* o = std::get_if<Ref<GameObject>>(&arg)) {
            out = *o;
            return true;
        }
        // A missing argument becomes an empty reference here, whereas numbers, texts and vectors
        // must be given.
        if (std::holds_alternative<std::monostate>(arg)) {
            out = Ref<GameObject>();
            return true;
        }
        return false;
    case ArgKind::vector:
        if (auto* v = std::get_if<Vec3>(&arg)) {
            out = *v;
            return true;
        }
        return false;
    }
    return false;
}
} // namespace

Result<Json> run_op(Component& target, std::string_view op, const OpArg& arg) {
    const OpInfo* info = target.type().find_op(op);
    if (!info)
        return Error{"component " + target.type().name + " has no operation '" + std::string(op) +
                     "'"};
    OpArg converted;
    if (!convert_arg(arg, info->arg, converted))
        return Error{"operation " + target.type().name + "." + info->name + " takes " +
                     std::string(arg_kind_name(info->arg))};
    // An operation with a query runs that instead of its call; otherwise the answer is a null
    // Json.
    if (info->query) return info->query(target, converted);
    info->call(target, converted);
    return Json();
}

Status call_op(Component& target, std::string_view op, const OpArg& arg) {
    // A query still runs here, but its value is dropped.
    Result<Json> ran = run_op(target, op, arg);
    if (!ran) return ran.error();
    return {};
}

void Binding::invoke() const {
    invoke_with(arg);
}

void Binding::invoke_with(const OpArg& value) const {
    GameObject* obj = target.get();
    if (!obj)
        throw MissingReference("binding to " + op + ": the target object is empty or destroyed");
    // A binding without a type finds no component and ends in the exception below, with "?" as the
    // type.
    Component* c = type ? obj->get_component(*type) : nullptr;
    if (!c)
        throw MissingReference("binding to " + op + ": object '" + obj->name() + "' has no " +
                               (type ? type->name : std::string("?")) + " component");
    // Only a failed lookup or conversion is rewrapped; an exception thrown by the operation itself
    // passes through unchanged.
    if (const Status called = call_op(*c, op, value); !called)
        throw MissingReference(called.error().message);
}

} // namespace sky
