#pragma once
// The command line of the skyway executable.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sky::app {

struct Options {
    bool headless = false;
    bool drive = false;
    bool autopilot = false;
    std::optional<std::filesystem::path> data_dir;
    std::optional<int> device_memory_mb;
    bool offline = false;
    std::string ads_profile = "always";
    uint64_t seed = 1;
    std::optional<std::string> scene; ///< name, index or file; default: the splash
    std::optional<int64_t> frames;    ///< stop after this many frames
    double frame_time = 1.0 / 60.0;   ///< headless fixed frame time
    std::optional<std::filesystem::path> screenshot;
    std::filesystem::path content_dir;
    std::string log_level = "info";
    std::string language = "en"; ///< "en", "pseudo", or a file <data>/lang/<code>.json
    std::optional<std::filesystem::path> settings_file; ///< ad network ids, test mode, analytics
    std::optional<std::filesystem::path> write_icon;    ///< write the desktop icon there and exit
};

/// Parsed options, or the exit code to leave with (help printed: 0; bad options: 2, after a
/// message on stderr).
struct ParsedOptions {
    Options options;
    std::optional<int> exit_code;
};

ParsedOptions parse_options(int argc, const char* const* argv);

} // namespace sky::app
