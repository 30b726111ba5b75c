/*
 * Holds the process-wide store behind a mutex, with a memory-only fallback made on first use, and
 * derives the default data folder from the environment.
 */
#include "platform/core/log.h"
#include "platform/prefs/store.h"

#include <cstdlib>
#include <utility>

namespace sky::prefs {
namespace {
std::mutex g_mutex;
std::unique_ptr<Store> g_store;
} // namespace

// The reference outlives the lock, so callers must not keep it across install(), which destroys
// the store it refers to.
Store& current() {
    std::lock_guard lock(g_mutex);
    if (!g_store) {
        log::warn("prefs: no store was set up; progress is kept in memory for this run only");
        g_store = Store::in_memory();
    }
    return *g_store;
}

// Installing null empties the slot, and the next current() then makes a memory-only store.
void install(std::unique_ptr<Store> store) {
    std::unique_ptr<Store> previous;
    {
        std::lock_guard lock(g_mutex);
        previous = std::exchange(g_store, std::move(store));
    }
    // Closed outside the lock: closing flushes the file and may log.
}

Result<std::filesystem::path> default_data_dir() {
    const auto absolute = [](const char* value) {
        // Unset, empty and relative values all fail: XDG_DATA_HOME=data falls through to HOME, and
        // HOME=/home/u gives /home/u/.local/share/skyway.
        return value && *value && std::filesystem::path(value).is_absolute();
    };
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); absolute(xdg)) {
        return std::filesystem::path(xdg) / "skyway";
    }
    if (const char* home = std::getenv("HOME"); absolute(home)) {
        return std::filesystem::path(home) / ".local" / "share" / "skyway";
    }
    return Error{"no data folder: neither XDG_DATA_HOME nor HOME is an absolute path; pass "
                 "--data-dir DIR"};
}

} // namespace sky::prefs
