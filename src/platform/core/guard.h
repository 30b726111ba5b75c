#pragma once
// The runtime's guard around game callbacks: a missing reference (or any other exception) stops
// that one handler, is logged, and the frame goes on.

#include "platform/core/object.h"

#include <exception>
#include <string>

namespace sky {

class Component;

void report_exception(std::exception_ptr e, const Component* where, const std::string& what);

template <typename Fn> void guarded(const Component* where, const char* what, Fn&& fn) noexcept {
    try {
        fn();
    } catch (...) {
        report_exception(std::current_exception(), where, what);
    }
}

} // namespace sky
