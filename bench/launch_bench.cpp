// Launch of the game in a window until its first frame is shown: the skyway binary is started
// and timed until it logs "first frame shown". Under an X server (run it with
// `xvfb-run -a -s "-screen 0 1280x720x24"`) the frame is on the screen; without one it runs
// with SDL_VIDEODRIVER=offscreen. Targets: the splash in 0.1 s, a level cold in 0.4 s.
//
//   BM_LaunchToSplash/cold, /warm  scene index 0 (the splash)
//   BM_LaunchToLevel/cold, /warm   "Test Scene 1"
// Cold runs start with no shader cache at all (ours and Mesa's emptied before each run); warm
// runs find both filled by an untimed run before. Take the median of several repetitions.

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Seconds from starting the game to its "first frame shown" line; negative when it never came.
double launch(const std::string& scene, const fs::path& dir) {
    const fs::path mesa = dir / "mesa";
    std::string cmd = "SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DIR='" + mesa.string() + "' ";
    if (!std::getenv("DISPLAY")) cmd += "SDL_VIDEODRIVER=offscreen ";
    cmd += std::string("'") + SKYWAY_BINARY + "' --frames 2 --data-dir '" +
           (dir / "data").string() + "' --scene '" + scene + "' 2>&1";
    const auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    double shown = -1;
    char line[1024];
    while (std::fgets(line, sizeof line, p))
        if (shown < 0 && std::string(line).find("first frame shown") != std::string::npos)
            shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    pclose(p);
    return shown;
}

void launch_bench(benchmark::State& state, const std::string& scene) {
    const bool cold = state.range(0) == 0;
    const fs::path dir =
        fs::temp_directory_path() / ("skyway_launch_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    if (!cold) launch(scene, dir); // fills the caches
    for (auto _ : state) {
        if (cold) {
            fs::remove_all(dir / "mesa");
            fs::remove_all(dir / "data" / "shader-cache");
        }
        const double s = launch(scene, dir);
        if (s < 0) {
            state.SkipWithError("the game showed no frame");
            break;
        }
        state.SetIterationTime(s);
    }
    fs::remove_all(dir);
}

void BM_LaunchToSplash(benchmark::State& state) {
    launch_bench(state, "0");
}
BENCHMARK(BM_LaunchToSplash)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_LaunchToLevel(benchmark::State& state) {
    launch_bench(state, "Test Scene 1");
}
BENCHMARK(BM_LaunchToLevel)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
