/*
 * Turns the command line into Options, or into an exit code when the program should stop at once.
 * Options with a plain default are bound straight to their field, so parsing overwrites the
 * default in place. Optional fields go through local variables and are copied after a successful
 * parse, which keeps "not given" apart from a value.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <iostream>

#ifndef SKYWAY_CONTENT_DIR
#define SKYWAY_CONTENT_DIR "content"
#endif

namespace sky::app {

ParsedOptions parse_options(int argc, const char* const* argv) {
    ParsedOptions out;
    // The parser keeps references into `out` through this alias, so `out` has to stay in place
    // until parsing is done.
    Options& o = out.options;
    o.content_dir = SKYWAY_CONTENT_DIR;
    CLI::App cli{"Skyway Stunts: a stunt-driving game.", "skyway"};
    cli.add_flag("--headless", o.headless,
                 "Run without window or sound, at a fixed frame time, as fast as possible");
    cli.add_flag(
        "--drive", o.drive,
        "Read driver commands (JSON lines) on stdin and answer on stdout (in the window too)");
    cli.add_flag("--autopilot", o.autopilot, "Drive levels along the track as a player would");
    std::string data_dir, scene, screenshot, content;
    cli.add_option("--data-dir", data_dir,
                   "Folder of saved progress (default: $XDG_DATA_HOME/skyway)");
    int memory = 0;
    auto* mem =
        cli.add_option("--device-memory-mb", memory, "Pretend the device has this much memory (MB)")
            ->check(CLI::Range(1, 1 << 24));
    cli.add_flag("--offline", o.offline, "Pretend there is no internet connection");
    // The name is not checked here: an unknown profile passes parsing and is refused when the game
    // boots.
    cli.add_option("--ads", o.ads_profile,
                   "Ad network behaviour profile (always, never, flaky, slow)");
    cli.add_option("--seed", o.seed, "Seed of the simulated networks' randomness");
    cli.add_option("--scene", scene,
                   "Start in this scene (name, scene-list index or file) instead of the splash");
    int64_t frames = 0;
    // Zero is accepted and negative counts are refused.
    auto* fr = cli.add_option("--frames", frames, "Stop after this many frames")
                   ->check(CLI::Range(int64_t{0}, INT64_MAX));
    cli.add_option("--frame-time", o.frame_time, "Headless frame time in seconds (default 1/60)")
        ->check(CLI::Range(1e-4, 1.0));
    cli.add_option("--screenshot", screenshot,
                   "Save a PNG screenshot after the last frame (with --frames)");
    cli.add_option("--content", content, "Folder of the generated scene files");
    // "info" has no branch in apply_log_level, so it leaves the log's level as it was.
    cli.add_option("--log-level", o.log_level, "debug, info, warn or error")
        ->check(CLI::IsMember({"debug", "info", "warn", "error"}));
    cli.add_option("--language", o.language,
                   "Language of the game's texts: en, pseudo (accented, padded, bracketed), or "
                   "CODE for <data>/lang/CODE.json");
    std::string settings_file;
    cli.add_option("--settings", settings_file,
                   "Settings file (JSON): ad network ids, test mode, analytics behaviour");
    std::string icon;
    cli.add_option("--write-icon", icon,
                   "Write the game's icon (a 256x256 PNG) to this file and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // cli.exit prints the help or the error and returns CLI11's own code; zero stays 0 and
        // every other code becomes 2.
        out.exit_code = cli.exit(e) == 0 ? 0 : 2;
        return out;
    }
    // For text options an empty string counts as not given, so the field stays empty or, for the
    // content folder, keeps its default.
    if (!data_dir.empty()) o.data_dir = data_dir;
    if (!scene.empty()) o.scene = scene;
    if (!screenshot.empty()) o.screenshot = screenshot;
    if (!content.empty()) o.content_dir = content;
    // Numbers have no empty value, so the option itself is asked whether it was given: --frames 0
    // sets a limit of 0, while leaving it out sets no limit.
    if (*mem) o.device_memory_mb = memory;
    if (*fr) o.frames = frames;
    if (!settings_file.empty()) o.settings_file = settings_file;
    if (!icon.empty()) o.write_icon = icon;
    return out;
}

} // namespace sky::app
