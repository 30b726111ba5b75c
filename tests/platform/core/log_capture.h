#pragma once
// Captures the debug log while it exists, for tests that check what the game said.

#include "platform/core/log.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sky::test {

/// Takes over the log's sink while it exists: every line is kept with its level, and the
/// warnings and errors are also in `lines`, in order.
class LogCapture {
public:
    LogCapture() {
        log::set_sink([this](log::Level level, std::string_view text) {
            all_.emplace_back(level, std::string(text));
            if (level >= log::Level::warn) lines.emplace_back(text);
        });
    }
    ~LogCapture() { log::set_sink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Whether a warning or an error holds `part`.
    bool contains(std::string_view part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    /// The lines of exactly `level`, in order.
    std::vector<std::string> at(log::Level level) const {
        std::vector<std::string> out;
        for (const auto& [l, text] : all_)
            if (l == level) out.push_back(text);
        return out;
    }
    /// Forgets what was captured so far.
    void clear() {
        all_.clear();
        lines.clear();
    }

    std::vector<std::string> lines; ///< warnings and errors

private:
    std::vector<std::pair<log::Level, std::string>> all_;
};

} // namespace sky::test
