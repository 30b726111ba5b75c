#pragma once
// Components: behaviour attached to a scene object.
//
// Lifecycle, as the engine calls it:
//   awake()       once, when the object is first active in the hierarchy (at scene load for
//                 objects that start active), even if the component is disabled
//   on_enable()   after awake, and whenever the component becomes active and enabled again
//   start()       once, before the component's first update (at the end of a scene load for the
//                 scene's own objects); never after the object was marked for destruction
//   fixed_update() every physics step, before the physics world steps
//   update()      every frame
//   late_update() every frame, after all updates, delayed calls and sequence steps
//   on_disable()  when it stops being active and enabled (also before destruction)
//   on_destroy()  once, when destroyed
// Disabled components and components of inactive objects get no updates.

#include "platform/core/sequence.h"
#include "platform/core/type_info.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace sky {

class Collider;
class Engine;
class GameObject;
class Transform;

/// Declares a component class: its type name is the class name, as scenes spell it.
#define SKY_COMPONENT(T)                                                                           \
public:                                                                                            \
    static constexpr const char* type_name = #T;                                                   \
                                                                                                   \
private:

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& game_object() const { return *object_; }
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    /// Enabling or disabling calls on_enable / on_disable when the object is active.
    void set_enabled(bool on);
    /// Enabled, on an object active in the hierarchy, and not marked for destruction.
    bool active_and_enabled() const;

    // Lifecycle; see the top of this file.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void fixed_update() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    /// A trigger volume was entered or left; `other` is the collider on the other side.
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}

    /// Starts a sequence owned by this component; its first step runs before this returns.
    /// Refused (with a log line) when the object is not active. Returns an id for stop_sequence.
    uint64_t start_sequence(Sequence seq, std::string name = {});
    /// Starts the sequence operation `op` of this component by name.
    uint64_t start_sequence(std::string_view op);
    void stop_sequence(uint64_t id);
    /// Stops this component's sequences started under `name`.
    void stop_sequence(std::string_view name);
    void stop_all_sequences();
    bool sequence_running(std::string_view name) const;

    /// Runs operation `op` of this component after `delay` seconds of game time (0: at the next
    /// frame's delayed calls). Fires on an inactive object too; lapses if it is destroyed.
    void invoke(std::string op, double delay);
    void cancel_invoke(std::string_view op);
    void cancel_invoke();
    bool is_invoking(std::string_view op) const;

    /// "Object/Path:Type", for log lines.
    std::string describe() const;

private:
    friend class Engine;
    friend class GameObject;
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_called_ = false; ///< on_enable ran and on_disable has not yet
    bool dying_ = false;
};

namespace detail {

/// For one type looked for, what dynamic_cast gives for each component class met so far: the
/// offset from the Component to that part of it, or `none`. Filled as classes are met; safe to
/// read while another thread adds to it.
class CastCache {
public:
    static constexpr std::ptrdiff_t none = PTRDIFF_MIN;
    /// True when `cls` has been met; its offset is then in `offset`.
    bool find(const std::type_info* cls, std::ptrdiff_t& offset) const {
        const int used = used_.load(std::memory_order_acquire);
        const int n = used < capacity ? used : capacity;
        for (int i = 0; i < n; ++i)
            if (slots_[i].cls.load(std::memory_order_acquire) == cls) {
                offset = slots_[i].offset;
                return true;
            }
        return false;
    }
    void add(const std::type_info* cls, std::ptrdiff_t offset) {
        if (used_.load(std::memory_order_relaxed) >= capacity) return; // full: the caller casts
        const int i = used_.fetch_add(1, std::memory_order_acq_rel);
        if (i >= capacity) return;
        slots_[i].offset = offset;
        slots_[i].cls.store(cls, std::memory_order_release);
    }

private:
    static constexpr int capacity = 64;
    struct Slot {
        std::atomic<const std::type_info*> cls{nullptr};
        std::ptrdiff_t offset = 0;
    };
    Slot slots_[capacity];
    std::atomic<int> used_{0};
};

} // namespace detail

/// `c` as a T (a component class, a base of some or an interface), or nullptr: what
/// dynamic_cast<T*> gives, but after the first time for each component class it is a compare of
/// the class's type_info address, so lookups on the frame path walk no class hierarchy and
/// compare no type names.
template <typename T> T* component_cast(Component* c) {
    using U = std::remove_cv_t<T>;
    if (!c) return nullptr;
    const std::type_info* cls = &typeid(*c);
    if constexpr (std::is_base_of_v<Component, U>)
        if (cls == &typeid(U)) return static_cast<U*>(c);
    static constinit detail::CastCache cache;
    std::ptrdiff_t offset = 0;
    if (!cache.find(cls, offset)) {
        U* p = dynamic_cast<U*>(c);
        offset = p ? reinterpret_cast<char*>(p) - reinterpret_cast<char*>(c) : cache.none;
        cache.add(cls, offset);
    }
    return offset == cache.none ? nullptr
                                : reinterpret_cast<U*>(reinterpret_cast<char*>(c) + offset);
}

template <typename T> const T* component_cast(const Component* c) {
    return component_cast<T>(const_cast<Component*>(c));
}

} // namespace sky
