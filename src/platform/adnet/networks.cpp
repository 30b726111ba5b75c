/*
 * Holds one primary and one secondary network behind a mutex and ties them to the engine's frame.
 * The getters build a default network when none is there, install() swaps both, and the runner
 * registers a pump whose input step advances them. Event handlers called in that step can post
 * actions, which the runner's update then runs.
 */
#include "platform/adnet/networks.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"

#include <mutex>

namespace sky::adnet {
namespace {
std::mutex g_mutex;
std::unique_ptr<primary::Network> g_primary;
std::unique_ptr<secondary::Network> g_secondary;
} // namespace

primary::Network& primary_network() {
    std::lock_guard lock(g_mutex);
    if (!g_primary) {
        log::warn(
            "ad networks: none was set up; the primary network answers on the \"always\" profile");
        g_primary = std::make_unique<primary::Network>(primary::Network::Config{});
    }
    return *g_primary;
}

secondary::Network& secondary_network() {
    std::lock_guard lock(g_mutex);
    if (!g_secondary) {
        log::warn("ad networks: none was set up; the secondary network answers on the \"always\" "
                  "profile");
        g_secondary = std::make_unique<secondary::Network>(secondary::Network::Config{});
    }
    return *g_secondary;
}

void install(std::unique_ptr<primary::Network> primary,
             std::unique_ptr<secondary::Network> secondary) {
    // Declared before the lock, so the old networks are destroyed after it is released and their
    // teardown does not run under the mutex.
    std::unique_ptr<primary::Network> old_primary;
    std::unique_ptr<secondary::Network> old_secondary;
    std::lock_guard lock(g_mutex);
    old_primary = std::exchange(g_primary, std::move(primary));
    old_secondary = std::exchange(g_secondary, std::move(secondary));
}

void AdNetworkRunner::awake() {
    pump_.engine = &engine();
    engine().add_system(&pump_);
    added_ = true;
}

void AdNetworkRunner::on_destroy() {
    // The engine was given a pointer to a member of this component, so the pump must be taken out
    // before the component goes away.
    if (added_) engine().remove_system(&pump_);
    added_ = false;
}

void AdNetworkRunner::update() {
    primary_network().executor()->run_pending();
}

void AdNetworkRunner::Pump::input() {
    const double now = engine->clock().real_time;
    primary_network().advance(now);
    secondary_network().advance(now);
}

void register_adnet_types() {
    type_of<AdNetworkRunner>();
}

} // namespace sky::adnet
