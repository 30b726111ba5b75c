// The game in a window of 1280x720 as a player runs it: "Test Scene 1" from the start with the gas
// held, the GL renderer presenting every frame, each frame waited for to its last pixel.
//
//   BM_WindowDrive/1200  the deck driven from the start, 1,200 frames (20 game seconds)
//   BM_WindowDrive/60    the first second of it (the suite's run)
//
// Counters, over all runs:
//   fps       frames per wall second
//   worst_ms  the longest frame's wall time
//   cpu_ms    the whole process's CPU time a frame: the rasteriser's threads included, so it shows
//             the work of a frame where the wall time shows what the shared machine let it have
//   main_ms   the main thread's share of cpu_ms (the game's updates, binning the GL calls)
//   drawn     meshes in view the last frame; draws: the mesh draws it made, view and shadow map
//             (fewer than drawn + casters where static meshes are drawn merged)
//
// Under X (DISPLAY set; `xvfb-run -s "-screen 0 1280x720x24"`) the window is real and each frame
// is copied to it; without a display it is SDL's offscreen window, drawn and not shown.
//
// Two cores as a low-end machine has them: SKYWAY_BENCH_CPUS=0,1 pins the process to those cores
// before the window opens, and LP_NUM_THREADS (the rasteriser's threads) defaults to their count.
// `taskset -c 0,1` and LP_NUM_THREADS=2 do the same from outside.
//
// Each run boots the game afresh (not timed) and times its frames alone, after 30 frames that make
// the first uploads and land the car. The machine is shared: take the median of several
// repetitions (--benchmark_repetitions=5) and compare cpu_ms before wall figures.

#include "app/game.h"
#include "platform/input/input.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/window.h"
#include "platform/sound/audio.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sched.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace sky;

double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Pins the process to the cores of SKYWAY_BENCH_CPUS ("0,1"); threads made later (the
// rasteriser's) inherit it. Returns an error message, empty when all went well.
std::string pin_from_environment() {
    const char* list = std::getenv("SKYWAY_BENCH_CPUS");
    if (!list || !*list) return {};
    cpu_set_t set;
    CPU_ZERO(&set);
    std::stringstream in(list);
    std::string item;
    int count = 0;
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        const long cpu = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end || cpu < 0 || cpu >= CPU_SETSIZE)
            return "SKYWAY_BENCH_CPUS: '" + std::string(list) + "' is not a list of core numbers";
        CPU_SET(static_cast<int>(cpu), &set);
        ++count;
    }
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        return "SKYWAY_BENCH_CPUS: cannot run on cores " + std::string(list);
    setenv("LP_NUM_THREADS", std::to_string(count).c_str(), 0);
    return {};
}

struct WindowRun {
    std::unique_ptr<Window> window;
    GlRenderer* gl = nullptr;

    bool open(benchmark::State& state) {
        if (const std::string e = pin_from_environment(); !e.empty()) {
            state.SkipWithError(e.c_str());
            return false;
        }
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSettings ws;
        ws.vsync = false;
        auto w = Window::open(ws);
        if (!w) {
            state.SkipWithError(w.error().message.c_str());
            return false;
        }
        window = std::move(w).value();
        GlRenderer::Settings rs;
        rs.present = window->driver() != "offscreen";
        auto r = GlRenderer::create(*window, rs);
        if (!r) {
            state.SkipWithError(r.error().message.c_str());
            return false;
        }
        gl = r.value().get();
        render::install(std::move(r).value());
        sound::install(nullptr);
        state.SetLabel(window->driver() + ", " + gl->gl_renderer_name());
        return true;
    }
    ~WindowRun() {
        render::install(nullptr); // GL objects go while their context lives
        window.reset();
    }
};

void BM_WindowDrive(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    WindowRun w;
    if (!w.open(state)) return;
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_window_bench_" + std::to_string(getpid()));
    double wall = 0, cpu = 0, main = 0, worst = 0;
    int64_t total = 0;
    for (auto _ : state) {
        app::Options o;
        o.content_dir = SKYWAY_CONTENT_DIR;
        o.data_dir = data;
        o.scene = "Test Scene 1";
        app::Game game(o);
        if (auto s = game.boot(); !s.ok()) {
            state.SkipWithError(s.error().message.c_str());
            break;
        }
        input().set_key(Key::W, true);
        for (int i = 0; i < 30; ++i)
            game.frame();
        w.gl->finish();
        const double cpu0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double main0 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        const auto t0 = std::chrono::steady_clock::now();
        auto last = t0;
        for (int i = 0; i < frames; ++i) {
            game.frame();
            w.gl->finish();
            const auto now = std::chrono::steady_clock::now();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        const double s = std::chrono::duration<double>(last - t0).count();
        state.SetIterationTime(s);
        wall += s;
        cpu += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        main += cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - main0;
        total += frames;
        input().set_key(Key::W, false);
    }
    std::filesystem::remove_all(data);
    if (total == 0 || wall <= 0) return;
    const auto n = static_cast<double>(total);
    state.counters["fps"] = n / wall;
    state.counters["worst_ms"] = worst;
    state.counters["cpu_ms"] = cpu * 1e3 / n;
    state.counters["main_ms"] = main * 1e3 / n;
    state.counters["drawn"] = w.gl->stats().drawn;
    state.counters["draws"] = w.gl->mesh_draws();
}
BENCHMARK(BM_WindowDrive)->Arg(1200)->Arg(60)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
