#pragma once
// What the game asks of the machine it runs on: how much memory it has, whether the internet is
// reachable, opening a web page, and quitting.

#include "platform/device/launcher.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace sky::device {

/// The app's command-line choices about the device.
struct Settings {
    std::optional<int> memory_mb; ///< --device-memory-mb: reported instead of the real amount
    bool offline = false;         ///< --offline: the internet reads as unreachable
};

class Device {
public:
    /// A device that starts programs through LAUNCHER (which must not be null).
    explicit Device(std::unique_ptr<Launcher> launcher, Settings settings = {});

    /// Total memory in MB: the override if one was given, else the machine's (0 if unknown).
    int system_memory_mb() const;
    /// Whether the internet counts as reachable: true unless the app runs offline.
    bool internet_reachable() const { return !settings_.offline; }
    /// Opens URL in the desktop's browser if it is a well-formed http or https URL; anything
    /// else is refused with a logged line. Returns whether the opener was started.
    bool open_url(std::string_view url);
    /// Asks the main loop to quit; runs the quit hook on the first request only.
    void quit();
    /// Whether quit() was called; the main loop reads this once a frame.
    bool quit_requested() const { return quit_requested_.load(); }
    /// Sets what quit() runs besides raising the flag (the app's shutdown); set it before the
    /// first frame.
    void set_quit_hook(std::function<void()> hook) { quit_hook_ = std::move(hook); }

private:
    std::unique_ptr<Launcher> launcher_;
    Settings settings_;
    int measured_mb_ = 0;
    std::atomic<bool> quit_requested_{false};
    std::function<void()> quit_hook_;
};

/// Whether URL is a well-formed http or https URL with a host and nothing a browser or opener
/// could misread (controls, spaces, non-ASCII, user info).
bool is_openable_url(std::string_view url);

/// Total memory in MB from a /proc/meminfo text (its MemTotal line); nullopt if it has none.
std::optional<int> parse_meminfo_total_mb(std::string_view meminfo);
/// This machine's total memory in MB, from /proc/meminfo or else sysconf; nullopt if unknown.
std::optional<int> read_system_memory_mb();

/// The device the game uses. Installs one that launches nothing (with a warning) if the app
/// installed none. Hold the reference no longer than until the next install().
Device& current();
/// Makes DEVICE the current one. nullptr uninstalls (tests only).
void install(std::unique_ptr<Device> device);

} // namespace sky::device
