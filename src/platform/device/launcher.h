#pragma once
// Starting other programs (the desktop's URL opener) without a shell and without waiting for them.

#include <mutex>
#include <string>
#include <vector>

namespace sky::device {

/// Starts a program on the device's behalf. Implementations must not run a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    /// Starts ARGV[0] (looked up in PATH) with ARGV as its argument vector and returns at once;
    /// false (and a logged line) when it could not be started.
    [[nodiscard]] virtual bool start(const std::vector<std::string>& argv) = 0;
};

/// The real launcher: posix_spawnp, with the finished program reaped in the background so no
/// zombie is left behind.
class SpawnLauncher final : public Launcher {
public:
    /// See Launcher::start.
    [[nodiscard]] bool start(const std::vector<std::string>& argv) override;
};

/// Launches nothing and remembers what it was asked to start: for tests and headless runs.
class RecordingLauncher final : public Launcher {
public:
    /// Records ARGV and reports success.
    [[nodiscard]] bool start(const std::vector<std::string>& argv) override;
    /// Every argument vector asked for so far, oldest first.
    std::vector<std::vector<std::string>> started() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> started_;
};

} // namespace sky::device
