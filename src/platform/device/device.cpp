/*
 * Answers the game's questions about its machine and carries out its requests to open a page or
 * quit. Memory is settled once at construction, from the override or a measurement, so later reads
 * touch no files. One process-wide device sits behind a mutex that guards replacing and fetching
 * it, not the calls made on it.
 */
#include "platform/device/device.h"

#include "platform/core/log.h"

#include <cassert>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace sky::device {
namespace {

constexpr const char* kOpener = "xdg-open";

int clamp_mb(unsigned long long mb) {
    // Saturates at the largest int, since a plain cast of a bigger count would give a meaningless
    // number.
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<int>::max());
    return static_cast<int>(mb < kMax ? mb : kMax);
}

} // namespace

Device::Device(std::unique_ptr<Launcher> launcher, Settings settings)
    : launcher_(std::move(launcher)), settings_(settings) {
    assert(launcher_ && "a device needs a launcher");
    if (!settings_.memory_mb) {
        // On failure measured_mb_ keeps its initial 0, which callers read as unknown.
        if (auto mb = read_system_memory_mb()) {
            measured_mb_ = *mb;
        } else {
            log::warn("device: could not find out how much memory this machine has");
        }
    }
}

int Device::system_memory_mb() const {
    return settings_.memory_mb.value_or(measured_mb_);
}

bool Device::open_url(std::string_view url) {
    if (!is_openable_url(url)) {
        log::warn("device: refused to open {:?}: not a well-formed http or https URL", url);
        return false;
    }
    // The URL goes over as one argument of its own: no shell ever sees it.
    return launcher_->start({kOpener, std::string(url)});
}

void Device::quit() {
    // The exchange returns the old value, so one of several simultaneous callers gets past it. The
    // flag is already up when the hook runs, so a hook that calls quit() again returns at once.
    if (quit_requested_.exchange(true)) return;
    if (quit_hook_) quit_hook_();
}

std::optional<int> parse_meminfo_total_mb(std::string_view meminfo) {
    constexpr std::string_view kLabel = "MemTotal:";
    std::size_t at = 0;
    while (at < meminfo.size()) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kLabel)) continue;
        line.remove_prefix(kLabel.size());
        // from_chars does not skip leading blanks, so the padding after the label has to go first.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        unsigned long long kb = 0;
        const auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), kb);
        // Anything but a number followed by exactly " kB" is rejected. "MemTotal:  16384256 kB"
        // leaves 16384256, and dividing by 1024 rounds down to 16000 MB.
        if (ec != std::errc() || std::string_view(rest, line.data() + line.size()) != " kB") {
            return std::nullopt;
        }
        return clamp_mb(kb / 1024);
    }
    return std::nullopt;
}

std::optional<int> read_system_memory_mb() {
    std::ifstream in("/proc/meminfo");
    if (in) {
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        if (auto mb = parse_meminfo_total_mb(text)) return mb;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::nullopt;
    // Widened before multiplying, because the byte count can overflow a 32-bit long. 4194304 pages
    // of 4096 bytes give 16384 MB.
    return clamp_mb(static_cast<unsigned long long>(pages) *
                    static_cast<unsigned long long>(page_size) / (1024ull * 1024ull));
}

namespace {
std::mutex g_mutex;
std::unique_ptr<Device> g_device;
} // namespace

Device& current() {
    // Held across both the test and the creation, so two first callers cannot each make a device.
    std::lock_guard lock(g_mutex);
    if (!g_device) {
        log::warn("device: no device was set up; web pages will not open");
        g_device = std::make_unique<Device>(std::make_unique<RecordingLauncher>());
    }
    return *g_device;
}

void install(std::unique_ptr<Device> device) {
    // Declared before the lock so that it is destroyed after it: the old device's destructor then
    // runs with the mutex released and cannot deadlock by calling current().
    std::unique_ptr<Device> previous;
    std::lock_guard lock(g_mutex);
    previous = std::exchange(g_device, std::move(device));
}

} // namespace sky::device
