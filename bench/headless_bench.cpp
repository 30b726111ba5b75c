// Headless frames as `skyway --headless` runs them: the null renderer, no sound, the fixed frame
// time of 1/60 s, on "Test Scene 1". Target: 2,000 game seconds per wall second (8.3 µs a frame).
//
//   BM_HeadlessDriving  from the start with the gas held for 1,200 frames (20 game seconds): the
//                       car drives the deck to its end, the busiest stretch of physics
//   BM_HeadlessLongRun  60,000 frames (1,000 game seconds) with the gas held: the car reaches the
//                       end of the deck in the first 25 s and rests there
//
// Each run boots the game afresh (not timed) and times its frames alone. game_x is game seconds per
// wall second over all runs, us_per_frame the wall time of one frame. Take the median of several
// repetitions (--benchmark_repetitions=5): the machine is shared.

#include "app/game.h"
#include "platform/input/input.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace sky;

void headless_run(benchmark::State& state, int frames) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_headless_bench_" + std::to_string(getpid()));
    double wall = 0;
    int64_t total = 0;
    double frame_time = 0;
    for (auto _ : state) {
        app::Options o;
        o.headless = true;
        o.content_dir = SKYWAY_CONTENT_DIR;
        o.data_dir = data;
        o.scene = "Test Scene 1";
        app::Game game(o);
        if (auto s = game.boot(); !s.ok()) {
            state.SkipWithError(s.error().message.c_str());
            break;
        }
        frame_time = game.frame_time();
        input().set_key(Key::W, true);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            game.frame();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        wall += s;
        total += frames;
        input().set_key(Key::W, false);
    }
    std::filesystem::remove_all(data);
    if (wall <= 0) return;
    state.counters["game_x"] = static_cast<double>(total) * frame_time / wall;
    state.counters["us_per_frame"] = wall * 1e6 / static_cast<double>(total);
}

void BM_HeadlessDriving(benchmark::State& state) {
    headless_run(state, 1200);
}
BENCHMARK(BM_HeadlessDriving)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HeadlessLongRun(benchmark::State& state) {
    headless_run(state, 60000);
}
BENCHMARK(BM_HeadlessLongRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
