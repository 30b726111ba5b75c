// skyway: the game. See --help.

#include "app/driver.h"
#include "app/game.h"
#include "app/options.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    using namespace sky::app;
    ParsedOptions parsed = parse_options(argc, argv);
    if (parsed.exit_code) return *parsed.exit_code;
    const Options& o = parsed.options;

    if (!o.headless) {
        std::fprintf(stderr, "skyway: this build has no window yet; run it with --headless (see --help)\n");
        return 2;
    }
    if (o.autopilot) {
        std::fprintf(stderr, "skyway: --autopilot is not available in this build yet\n");
        return 2;
    }
    if (o.screenshot) {
        std::fprintf(stderr, "skyway: --screenshot needs the window build (headless runs draw nothing)\n");
        return 2;
    }

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);

    Game game(o);
    if (auto s = game.boot(); !s.ok()) {
        std::fprintf(stderr, "skyway: %s\n", s.error().message.c_str());
        return 1;
    }
    if (o.drive) {
        Driver driver(game);
        return driver.run(std::cin, std::cout);
    }
    for (int64_t n = 0; !g_stop && !game.engine().quit_requested() && (!o.frames || n < *o.frames); ++n) game.frame();
    return 0;
}
