#pragma once
// The rules of event logging, as the ad service's LogEvent and AnalyticsInitialization apply
// them: the memory gate, the one-way ready flag set by the client's dependency check, dropping
// events until then, and starting a new check on each dropped event while online.

#include "platform/core/reflect.h"

#include <atomic>
#include <memory>
#include <string_view>

namespace sky::analytics {

/// A value that the dependency check's continuation writes on a worker thread and the main
/// thread reads. The continuation holds its own share, so one that finishes after the owner is
/// gone writes into nothing that was freed.
template <typename T> class SharedValue {
public:
    explicit SharedValue(T initial = T{}) : p_(std::make_shared<std::atomic<T>>(initial)) {}
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;

    T load() const { return p_->load(); }
    void store(T v) { p_->store(v); }
    operator T() const { return load(); }
    std::shared_ptr<std::atomic<T>> share() const { return p_; }

private:
    std::shared_ptr<std::atomic<T>> p_;
};

/// Below this much device memory (MB) no event is ever sent.
inline constexpr float min_memory_mb = 1024;

/// Starts the client's dependency check. Its continuation stores the status code and, for 0,
/// enables collection and then sets `ready` (never reset). Throws what the client throws.
void initialize(const SharedValue<int>& status, const SharedValue<bool>& ready);

/// Logs `message` when the device has memory_mb >= 1024 and the client is ready. Before that the
/// event is dropped, and a check is started if the device is online. Never throws.
void log_event(std::string_view message, float memory_mb, const SharedValue<int>& status,
               const SharedValue<bool>& ready);

} // namespace sky::analytics

namespace sky {
/// A shared value reads and shows in scene files and the driver as the value itself.
template <typename T> struct FieldCodec<analytics::SharedValue<T>, void> {
    static constexpr const char* kind = FieldCodec<T>::kind;
    static Status check(const Json& v, const CheckContext& ctx) {
        return FieldCodec<T>::check(v, ctx);
    }
    static void assign(analytics::SharedValue<T>& f, const Json& v, const BindContext& ctx) {
        T value{};
        FieldCodec<T>::assign(value, v, ctx);
        f.store(value);
    }
    static Json dump(const analytics::SharedValue<T>& f) { return FieldCodec<T>::dump(f.load()); }
};
} // namespace sky
