/*
 * Filters log lines by level and passes each to the installed sink or to standard error, holding
 * one mutex over settings and output alike, so lines from different threads do not mix and a sink
 * must not call back into this log.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace sky::log {
namespace {
std::mutex g_mutex; // the ad and analytics workers may log too
Sink g_sink;
Level g_min = Level::info;

const char* level_name(Level l) {
    switch (l) {
    case Level::debug:
        return "debug";
    case Level::info:
        return "info";
    case Level::warn:
        return "warn";
    case Level::error:
        return "error";
    }
    return "?";
}
} // namespace

void set_sink(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

void set_min_level(Level level) {
    std::lock_guard lock(g_mutex);
    g_min = level;
}

void write(Level level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    if (level < g_min) return;
    if (g_sink) {
        g_sink(level, text);
        return;
    }
    // The precision is needed because a string_view has no terminating zero.
    std::fprintf(stderr, "[%s] %.*s\n", level_name(level), static_cast<int>(text.size()),
                 text.data());
}

} // namespace sky::log
