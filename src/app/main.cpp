// skyway: the game. See --help.

#include "app/autopilot.h"
#include "app/driver.h"
#include "app/game.h"
#include "app/options.h"
#include "app/window_module.h"
#include "settings/desktop_icon.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace {
// The handler does nothing but store to a volatile sig_atomic_t, which a signal handler may
// portably write. The headless loop reads it between frames, so a frame under way is finished
// first.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv) {
    using namespace sky::app;
    ParsedOptions parsed = parse_options(argc, argv);
    if (parsed.exit_code) return *parsed.exit_code;
    const Options& o = parsed.options;

    // Handled before a Game exists, so writing the icon takes no data folder and loads no scene.
    if (o.write_icon) {
        if (sky::Status s = sky::write_png(*o.write_icon, sky::settings::desktop_icon()); !s) {
            std::fprintf(stderr, "skyway: no icon: %s\n", s.error().message.c_str());
            return 1;
        }
        return 0;
    }
    if (o.screenshot && o.headless) {
        std::fprintf(stderr, "skyway: --screenshot needs the window (headless runs draw nothing): "
                             "run without --headless\n");
        return 2;
    }

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);

    // Shared by window and headless runs; what the driver returns becomes the exit code of a
    // headless driven run.
    auto drive = [](Game& game) {
        Driver driver(game);
        add_subsystem_commands(driver);
        return driver.run(std::cin, std::cout);
    };
    if (!o.headless) return run_window_module(window_module_path(), o, g_stop, drive);

    Game game(o);
    // Exit code 1 means a run that could not start, such as a data folder held by another game; 2
    // is kept for bad options.
    if (auto s = game.boot(); !s.ok()) {
        std::fprintf(stderr, "skyway: %s\n", s.error().message.c_str());
        return 1;
    }
    if (o.drive) return drive(game);
    const auto start = std::chrono::steady_clock::now();
    int64_t n = 0;
    // The autopilot's run ends when it stops: after the last level, or a level it gave up on.
    const Autopilot* pilot = o.autopilot ? Autopilot::current() : nullptr;
    // The conditions are tested before each frame and n grows after it, so n counts finished
    // frames and --frames 0 runs none.
    for (; !g_stop && !game.engine().quit_requested() && (!o.frames || n < *o.frames) &&
           !(pilot && pilot->finished);
         ++n)
        game.frame();
    if (pilot) std::printf("%s", pilot->table().c_str());
    // How fast headless runs go: simulated seconds (frames at the fixed frame time) a wall second.
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 600 frames at 1/60 s are 10 game seconds; done in 0.5 wall seconds, they print as 20 game
    // seconds per wall second.
    const double simulated = static_cast<double>(n) * game.frame_time();
    std::printf("skyway: %lld frames, %.1f game seconds in %.3f wall seconds: %.0f game seconds "
                "per wall second\n",
                static_cast<long long>(n), simulated, wall, wall > 0 ? simulated / wall : 0.0);
    return 0;
}
