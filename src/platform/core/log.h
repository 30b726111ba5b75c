#pragma once
// The debug log: free-text lines for developers, written to standard error.
// The texts are not an interface; nothing may parse them.

#include <fmt/format.h>
#include <functional>
#include <string_view>

namespace sky::log {

enum class Level { debug, info, warn, error };

/// Where log lines go. The default sink writes "[level] text" to stderr. Tests may install a
/// capturing sink; pass nullptr to restore the default.
using Sink = std::function<void(Level, std::string_view)>;
void set_sink(Sink sink);
/// Lines below this level are dropped (default: info).
void set_min_level(Level level);
void write(Level level, std::string_view text);

template <typename... Args> void debug(fmt::format_string<Args...> f, Args&&... args) {
    write(Level::debug, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args> void info(fmt::format_string<Args...> f, Args&&... args) {
    write(Level::info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args> void warn(fmt::format_string<Args...> f, Args&&... args) {
    write(Level::warn, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args> void error(fmt::format_string<Args...> f, Args&&... args) {
    write(Level::error, fmt::format(f, std::forward<Args>(args)...));
}

} // namespace sky::log
