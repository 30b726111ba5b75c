#pragma once
// Handles and checked references.
//
// Every scene object and component is an Object with a handle {index, generation} in one
// process-wide table. A Ref<T> stores only the handle, so a reference to something that has been
// destroyed reads as empty instead of dangling. Using an empty Ref throws MissingReference; the
// runtime catches it around every callback, logs it, and moves on.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace sky {

/// Index 0 is never used, so a zero handle is the empty handle.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

/// Thrown when a handler uses a reference that is empty (never set, or destroyed).
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

/// Base of everything a Ref can point at. Not copyable: identity is the handle.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    /// The live object behind a handle, or nullptr once it is destroyed.
    static Object* resolve(Handle h);
    /// Number of live Objects (for leak checks in tests).
    static size_t live_count();

private:
    Handle handle_;
};

/// A checked reference to a live Object of type T.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The object, or nullptr when the reference is empty.
    T* get() const { return static_cast<T*>(Object::resolve(h_)); }
    /// The object; throws MissingReference when the reference is empty.
    T& operator*() const { return *checked(); }
    T* operator->() const { return checked(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    Handle handle() const { return h_; }

private:
    T* checked() const {
        T* p = get();
        if (!p)
            throw MissingReference(
                "missing reference: the referenced object is empty or destroyed");
        return p;
    }
    Handle h_;
};

} // namespace sky
