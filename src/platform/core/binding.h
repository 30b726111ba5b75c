#pragma once
// A binding: an operation of a component on some object, with a fixed argument, kept as scene
// data. Buttons, sliders, timelines and animation events call through bindings.

#include "platform/core/object.h"
#include "platform/core/type_info.h"

#include <string>

namespace sky {

struct Binding {
    Ref<GameObject> target;
    const TypeInfo* type = nullptr;
    std::string op;
    OpArg arg;

    /// Calls the operation. Throws MissingReference when the target is gone or lacks the
    /// component; the caller's handler stops there.
    void invoke() const;
    /// Calls it with `value` in place of the fixed argument (sliders pass their value).
    void invoke_with(const OpArg& value) const;
};

} // namespace sky
