// The autopilot through every level headless, as `skyway --headless --autopilot` plays them: from
// a fresh install, "Mode1" at level 0, each next level through the completion panel's Next, at the
// fixed frame time of 1/60 s. Target: 1,500 game seconds per wall second in every level.
//
//   BM_AutopilotLevels  the whole run, levels 0 to 45. game_x is game seconds per wall second
//                       over the run, slowest_level_x that of the slowest level (from its scene's
//                       first frame to the next level's, the load of the next included), levels
//                       the levels completed, in_level_x game seconds per wall second over the
//                       frames that load no scene (the levels' own frames), vm_rss_mb and
//                       rss_anon_mb the most resident memory of the whole process (VmRSS) and
//                       of its anonymous part (RssAnon), looked at every ten game seconds (the
//                       frames that load a scene too), level_vm_rss_mb and level_rss_anon_mb the
//                       same over the levels' own frames alone, looked at every ten of their
//                       game seconds,
//                       slowest_in_level_x the in-level figure of the slowest level's own frames,
//                       in_level_cpu_x the in-level figure over the main thread's own CPU time
//                       (what the frames cost when other programs share the core).
//                       It prints each level's game seconds per wall second after the run: with
//                       the next load (game_x), over its own frames alone (in_level_x), and over
//                       their CPU time (in_level_cpu_x).
//
// The gameplay scene is the generated "Mode1" when it holds the levels, otherwise the gameplay
// test scene with every level's layout, as the every-level test plays it.

#include "app/autopilot.h"
#include "app/autopilot_scene.h"
#include "app/game.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace sky;
namespace fs = std::filesystem;

// A figure of /proc/self/status in MB ("RssAnon", "VmRSS"); 0 when it is not there.
double status_mb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    return 0;
}

// The CPU time of the calling thread, in seconds.
double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The content folder to play: the shipped one, or a copy with the test scene as "Mode1".
fs::path content_with_levels(const fs::path& scratch) {
    const fs::path shipped = fs::path(SKYWAY_CONTENT_DIR);
    std::ifstream in(shipped / "scenes" / "Mode1.json");
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("\"GameManager\"") != std::string::npos) return shipped;
    fs::create_directories(scratch / "scenes");
    for (const char* f : {"Splash.json", "MainMenu.json"})
        fs::copy_file(shipped / "scenes" / f, scratch / "scenes" / f,
                      fs::copy_options::overwrite_existing);
    std::ofstream(scratch / "scenes" / "Mode1.json") << test::levels_test_scene().dump();
    return scratch;
}

void BM_AutopilotLevels(benchmark::State& state) {
    const fs::path scratch =
        fs::temp_directory_path() / ("skyway_autopilot_bench_" + std::to_string(getpid()));
    const fs::path content = content_with_levels(scratch / "content");
    double wall = 0, game_seconds = 0, slowest = 1e30;
    double in_level_wall = 0, in_level_game = 0; // frames that load no scene
    int completed = 0;
    double vm_rss = 0, rss_anon = 0;
    double level_vm_rss = 0, level_rss_anon = 0; // over the frames that load no scene
    std::vector<double> level_x(content::levels::level_count, 0); // the last run's, per level
    // Each level's own frames (the last run's): wall and game seconds of the frames that load no
    // scene while the autopilot is in that level.
    std::vector<double> own_wall(content::levels::level_count, 0);
    std::vector<double> own_game(content::levels::level_count, 0);
    std::vector<double> own_cpu(content::levels::level_count, 0);
    double in_level_cpu = 0;
    auto note_level = [&](int lv, double x) {
        slowest = std::min(slowest, x);
        if (lv >= 0 && lv < int(level_x.size())) level_x[lv] = x;
    };
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        fs::remove_all(scratch / "data"); // a fresh install every run
        std::fill(own_wall.begin(), own_wall.end(), 0.0);
        std::fill(own_game.begin(), own_game.end(), 0.0);
        std::fill(own_cpu.begin(), own_cpu.end(), 0.0);
        app::Options o;
        o.headless = true;
        o.autopilot = true;
        o.content_dir = content;
        o.data_dir = scratch / "data";
        app::Game game(o);
        if (auto s = game.boot(); !s.ok()) {
            state.SkipWithError(s.error().message.c_str());
            break;
        }
        app::Autopilot* pilot = app::Autopilot::current();
        const auto t0 = clock::now();
        auto level_start = t0;
        int64_t frames = 0, level_frames = 0, own_frames = 0;
        int level = -1;
        // Ten game minutes a level at most.
        const int64_t limit = int64_t(600 * 60) * content::levels::level_count;
        for (; !pilot->finished && frames < limit; ++frames, ++level_frames) {
            const Scene* before = &game.engine().active_scene();
            const auto f0 = clock::now();
            const double c0 = thread_cpu_seconds();
            game.frame();
            const double cpu = thread_cpu_seconds() - c0;
            if (frames % 600 == 0) {
                vm_rss = std::max(vm_rss, status_mb("VmRSS"));
                rss_anon = std::max(rss_anon, status_mb("RssAnon"));
            }
            if (&game.engine().active_scene() == before) {
                const double f = std::chrono::duration<double>(clock::now() - f0).count();
                in_level_wall += f;
                in_level_game += game.frame_time();
                in_level_cpu += cpu;
                if (++own_frames % 600 == 0) {
                    level_vm_rss = std::max(level_vm_rss, status_mb("VmRSS"));
                    level_rss_anon = std::max(level_rss_anon, status_mb("RssAnon"));
                }
                if (level >= 0 && level < int(own_wall.size())) {
                    own_wall[size_t(level)] += f;
                    own_cpu[size_t(level)] += cpu;
                    own_game[size_t(level)] += game.frame_time();
                }
            }
            if (pilot->level >= 0 && pilot->level != level) {
                const auto now = clock::now();
                if (level >= 0) {
                    const double s = std::chrono::duration<double>(now - level_start).count();
                    if (s > 0) note_level(level, double(level_frames) * game.frame_time() / s);
                }
                level = pilot->level;
                level_start = now;
                level_frames = 0;
            }
        }
        const double s = std::chrono::duration<double>(clock::now() - t0).count();
        if (s > 0 && level_frames > 0)
            note_level(level,
                       double(level_frames) * game.frame_time() /
                           std::chrono::duration<double>(clock::now() - level_start).count());
        state.SetIterationTime(s);
        wall += s;
        game_seconds += double(frames) * game.frame_time();
        completed = 0;
        for (const app::LevelRecord& r : pilot->records())
            completed += r.completed ? 1 : 0;
    }
    fs::remove_all(scratch);
    if (wall <= 0) return;
    // Each level's game seconds per wall second, for the table of levels.
    double slowest_own = 1e30;
    int slowest_own_level = -1;
    std::printf("level   game_x  in_level_x  in_level_cpu_x\n");
    for (size_t i = 0; i < level_x.size(); ++i) {
        const double own = own_wall[i] > 0 ? own_game[i] / own_wall[i] : 0;
        const double own_c = own_cpu[i] > 0 ? own_game[i] / own_cpu[i] : 0;
        std::printf("%5zu  %7.0f  %10.0f  %14.0f\n", i, level_x[i], own, own_c);
        if (own_wall[i] > 0 && own < slowest_own) {
            slowest_own = own;
            slowest_own_level = int(i);
        }
    }
    if (slowest_own_level >= 0)
        std::printf("slowest in level: %d at %.0f\n", slowest_own_level, slowest_own);
    state.counters["game_x"] = game_seconds / wall;
    state.counters["slowest_level_x"] = slowest;
    if (in_level_wall > 0) state.counters["in_level_x"] = in_level_game / in_level_wall;
    if (in_level_cpu > 0) state.counters["in_level_cpu_x"] = in_level_game / in_level_cpu;
    if (slowest_own_level >= 0) {
        state.counters["slowest_in_level_x"] = slowest_own;
        state.counters["slowest_in_level"] = slowest_own_level;
    }
    state.counters["levels"] = completed;
    state.counters["vm_rss_mb"] = vm_rss;
    state.counters["rss_anon_mb"] = rss_anon;
    state.counters["level_vm_rss_mb"] = level_vm_rss;
    state.counters["level_rss_anon_mb"] = level_rss_anon;
}
BENCHMARK(BM_AutopilotLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
