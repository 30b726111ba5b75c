#pragma once
// Results of operations that can fail on outside input (a file, a setting, a command): the caller
// must look at them. Programmer mistakes are asserts, not results.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace sky {

/// A failure for a person to read: one line that names what and where.
struct Error {
    std::string message;
};

/// Either a value or an Error. Reading the value of an error (or the error of a value) is a bug.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & {
        assert(ok() && "check ok() before reading value()");
        return std::get<0>(v_);
    }
    const T& value() const& {
        assert(ok() && "check ok() before reading value()");
        return std::get<0>(v_);
    }
    T&& value() && {
        assert(ok() && "check ok() before reading value()");
        return std::get<0>(std::move(v_));
    }
    const Error& error() const {
        assert(!ok() && "error() of a successful result");
        return std::get<1>(v_);
    }

private:
    std::variant<T, Error> v_;
};

/// A result with no value: success, or an Error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : failed_(true), error_(std::move(error)) {}
    static Status success() { return {}; }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(failed_ && "error() of a successful status");
        return error_;
    }

private:
    bool failed_ = false;
    Error error_;
};

} // namespace sky
