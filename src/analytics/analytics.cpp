#include "analytics/analytics.h"

#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/telemetry/client.h"

#include <exception>

namespace sky::analytics {

void initialize(const SharedValue<int>& status, const SharedValue<bool>& ready) {
    telemetry::Client& client = telemetry::current();
    // Runs on the client's worker thread: it writes only the two shared values (and the client's
    // collection switch, which is thread-safe).
    client.check_dependencies([&client, status = status.share(), ready = ready.share()](int code) {
        status->store(code);
        if (code == telemetry::available) {
            client.set_collection_enabled(true);
            ready->store(true);
        }
    });
}

void log_event(std::string_view message, float memory_mb, const SharedValue<int>& status,
               const SharedValue<bool>& ready) {
    if (memory_mb < min_memory_mb) return;
    if (ready.load()) {
        try {
            telemetry::current().log_event(message);
        } catch (...) {
            // A failure to log never reaches the game.
        }
        return;
    }
    // Not ready: this event is dropped, not queued. Online, it starts another check.
    if (!device::current().internet_reachable()) return;
    try {
        initialize(status, ready);
    } catch (const std::exception& e) {
        log::warn("analytics: the dependency check could not start: {}", e.what());
    } catch (...) {
        log::warn("analytics: the dependency check could not start");
    }
}

} // namespace sky::analytics
