// Every level of "Mode1" in a 1280x720 window at its busiest stretch, with the follow camera, as
// the autopilot drives it.
//
//   BM_LevelBusiest/L  level L. A first run drives the level from the objective panel's play
//                      button to its completion without drawing, and finds the frame whose view
//                      holds the most meshes (in view and in the shadow map). A second run drives
//                      the same way to a second and a half before that frame, then draws every
//                      frame from there: 30 frames that make the uploads, then the 180 timed ones
//                      around the busiest frame.
//
// Counters:
//   fps          frames per wall second over the timed frames
//   worst_ms     the longest timed frame
//   cpu_ms       the whole process's CPU time a frame, the rasteriser's threads included (the
//                machine is shared: compare this before the wall figures)
//   trims        heap trims made in the timed frames (each a few milliseconds of its frame)
//   peak_meshes  meshes in view and shadow casters at the busiest frame of the first run
//   drawn        meshes drawn in the last timed frame
//   rss_anon_mb  the process's anonymous resident memory (RssAnon) after the timed frames: the
//                game's own memory, without the GL driver's code
//   vm_rss_mb    the whole resident memory (VmRSS) then
// and where the anonymous memory comes from, in MB of RssAnon at each step of the level's second
// drive (the largest over the iterations):
//   anon_start   before the window opened (the process, its libraries, the benchmark's own)
//   anon_window  with the window, its GL context and the renderer made (the GL driver's state,
//                the window's buffers, which the frames are drawn into)
//   anon_scene   the level loaded and driven, not yet drawn
//   anon_warm    after the first drawn frames: the meshes, textures and shader variants uploaded
//   heap_mb      what malloc has handed out after the timed frames, from its arenas and in
//                mappings of their own (the rest of the heap's resident pages are free blocks it
//                keeps)
//
// Two cores as window_bench takes them: SKYWAY_BENCH_CPUS=2,3 (LP_NUM_THREADS follows). Without
// DISPLAY the window is SDL's offscreen one. A few levels:
// --benchmark_filter='BM_LevelBusiest/(3|17|30)/'. SKYWAY_BENCH_SHOTS=DIR saves each level's last
// timed frame (a second and a half past its busiest) there as level-L.png, untimed, to compare
// how a change looks. The renderer compiles its shaders as at the game's first launch;
// SKYWAY_BENCH_PROGRAM_CACHE=DIR keeps the linked programs in DIR as the game keeps them in its
// data folder, so that a second run measures the game from its second launch on (the GL
// driver's shader compiler, about 6 MB, is then never started).

#include "app/autopilot.h"
#include "app/game.h"
#include "app/memory_trim.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/prefs/store.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/window.h"
#include "platform/sound/audio.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace sky;
namespace fs = std::filesystem;

constexpr int level_count = 46;
constexpr int warm_frames = 30;
constexpr int timed_frames = 180;
constexpr int lead_frames = 90;               // timed frames before the busiest one
constexpr int64_t frame_limit = 60 * 60 * 10; // ten game minutes a level at most

double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A figure of /proc/self/status in MB ("RssAnon", "VmRSS"); -1 when it is not there.
double status_mb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    return -1;
}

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

// The window and its renderer, opened once for every level.
struct WindowRun {
    std::unique_ptr<Window> window;
    GlRenderer* gl = nullptr;
    std::string error;
    double anon_start = 0, anon_window = 0; // RssAnon before the window and with it

    WindowRun() {
        anon_start = status_mb("RssAnon");
        if (error = pin_from_environment(); !error.empty()) return;
        app::MemoryTrim::set_up_for_window_run(); // as the game's window run does
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSettings ws;
        ws.vsync = false;
        auto w = Window::open(ws);
        if (!w) {
            error = w.error().message;
            return;
        }
        window = std::move(w).value();
        GlRenderer::Settings rs;
        rs.present = window->driver() != "offscreen";
        if (const char* dir = std::getenv("SKYWAY_BENCH_PROGRAM_CACHE"); dir && *dir)
            rs.program_cache_dir = dir;
        auto r = GlRenderer::create(*window, rs);
        if (!r) {
            error = r.error().message;
            return;
        }
        gl = r.value().get();
        render::install(std::move(r).value());
        sound::install(nullptr);
        anon_window = status_mb("RssAnon");
    }
    ~WindowRun() {
        render::install(nullptr); // GL objects go while their context lives
        window.reset();
    }
};

WindowRun& window_run() {
    static WindowRun w;
    return w;
}

// One drive of LEVEL by the autopilot from a fresh install, in the window's renderer.
struct LevelDrive {
    fs::path data;
    std::unique_ptr<app::Game> game;
    app::Autopilot* pilot = nullptr;
    bool drawing = true;

    Status start(int level) {
        data = fs::temp_directory_path() / ("skyway_level_bench_" + std::to_string(getpid()));
        fs::remove_all(data);
        {
            auto store = prefs::Store::open(data);
            if (!store) return store.error();
            store.value()->set_int("LevelToLoad", level);
        }
        app::Options o;
        o.autopilot = true;
        o.content_dir = SKYWAY_CONTENT_DIR;
        o.data_dir = data;
        game = std::make_unique<app::Game>(o);
        if (Status s = game->boot(); !s.ok()) return s;
        pilot = app::Autopilot::current();
        if (!pilot) return Error{"the autopilot did not start"};
        pilot->lastLevel = level;
        return {};
    }
    // Draws the frames from now on, or stops drawing them.
    void draw(bool on) {
        if (on == drawing) return;
        Renderer& r = render::current();
        if (on)
            game->engine().add_system(&r);
        else
            game->engine().remove_system(&r);
        drawing = on;
    }
    bool over() const {
        return pilot->finished || pilot->phase == "completed" || pilot->phase == "failed";
    }
    ~LevelDrive() {
        draw(true); // the engine hands the renderer back as it found it
        game.reset();
        fs::remove_all(data);
    }
};

void BM_LevelBusiest(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    WindowRun& w = window_run();
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    double wall = 0, cpu = 0, worst = 0, rss_anon = 0, vm_rss = 0, anon_scene = 0, anon_warm = 0,
           heap = 0;
    int64_t total = 0;
    int peak = 0, trims = 0;
    for (auto _ : state) {
        // The first drive finds the busiest frame, drawing nothing.
        int64_t busiest = -1;
        {
            LevelDrive d;
            if (Status s = d.start(level); !s.ok()) {
                state.SkipWithError(s.error().message.c_str());
                break;
            }
            d.draw(false);
            for (int64_t f = 0; f < frame_limit && !d.over(); ++f) {
                d.game->frame();
                if (d.pilot->phase != "driving") continue;
                const FrameView v = Renderer::collect(render::current().screen_size());
                const int meshes =
                    static_cast<int>(v.opaque.size() + v.transparent.size() + v.casters.size());
                if (meshes > peak) {
                    peak = meshes;
                    busiest = f;
                }
            }
        }
        if (busiest < 0) {
            state.SkipWithError("the autopilot never drove the level");
            break;
        }
        // The second drive draws the stretch around it.
        LevelDrive d;
        if (Status s = d.start(level); !s.ok()) {
            state.SkipWithError(s.error().message.c_str());
            break;
        }
        d.draw(false);
        const int64_t first = std::max<int64_t>(0, busiest - lead_frames - warm_frames);
        for (int64_t f = 0; f < first; ++f)
            d.game->frame();
        anon_scene = std::max(anon_scene, status_mb("RssAnon"));
        d.draw(true);
        for (int i = 0; i < warm_frames; ++i)
            d.game->frame();
        w.gl->finish();
        anon_warm = std::max(anon_warm, status_mb("RssAnon"));
        const int trims0 = app::MemoryTrim::count();
        const double cpu0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto t0 = std::chrono::steady_clock::now();
        auto last = t0;
        for (int i = 0; i < timed_frames; ++i) {
            d.game->frame();
            w.gl->finish();
            const auto now = std::chrono::steady_clock::now();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        const double s = std::chrono::duration<double>(last - t0).count();
        state.SetIterationTime(s);
        wall += s;
        cpu += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        trims += app::MemoryTrim::count() - trims0;
        if (const char* shots = std::getenv("SKYWAY_BENCH_SHOTS"); shots && *shots) {
            // The last timed frame, a second and a half past the busiest one: not timed itself.
            const fs::path file = fs::path(shots) / ("level-" + std::to_string(level) + ".png");
            if (Status st = render::current().screenshot(file); !st.ok())
                state.SkipWithError(st.error().message.c_str());
        }
        total += timed_frames;
        rss_anon = std::max(rss_anon, status_mb("RssAnon"));
        vm_rss = std::max(vm_rss, status_mb("VmRSS"));
        const struct mallinfo2 m = mallinfo2();
        heap = std::max(heap, static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0));
    }
    if (total == 0 || wall <= 0) return;
    const auto n = static_cast<double>(total);
    state.counters["fps"] = n / wall;
    state.counters["worst_ms"] = worst;
    state.counters["cpu_ms"] = cpu * 1e3 / n;
    state.counters["trims"] = trims;
    state.counters["peak_meshes"] = peak;
    state.counters["drawn"] = w.gl->stats().drawn;
    state.counters["rss_anon_mb"] = rss_anon;
    state.counters["vm_rss_mb"] = vm_rss;
    state.counters["anon_start"] = w.anon_start;
    state.counters["anon_window"] = w.anon_window;
    state.counters["anon_scene"] = anon_scene;
    state.counters["anon_warm"] = anon_warm;
    state.counters["heap_mb"] = heap;
}
BENCHMARK(BM_LevelBusiest)
    ->DenseRange(0, level_count - 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
