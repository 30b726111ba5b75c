// The menu after the splash: from the splash's LoadScene to the menu's first frame, as a player's
// run has it (the shipped splash and menu scenes, headless, the fixed frame time of 1/60 s).
// Target: the menu runs within 0.2 s of LoadScene.
//
//   BM_SplashToMenu  wall time from LoadScene to the end of the menu's first frame: reading the
//                    menu's file, building its objects, their start-up and one frame
//
// Counters: menu_ms the wall time; cover_s the game seconds until the menu's loading cover is
// down and its buttons take presses (the cover is part of the menu's start-up and lifts 1.6 s
// after it, by the menu's own rules). Take the median of several repetitions.

#include "app/driver.h"
#include "app/game.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

using namespace sky;

void BM_SplashToMenu(benchmark::State& state) {
    const auto data =
        std::filesystem::temp_directory_path() / ("skyway_menu_bench_" + std::to_string(getpid()));
    double wall = 0, cover = 0;
    int runs = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        app::Options o;
        o.headless = true;
        o.drive = true;
        o.content_dir = SKYWAY_CONTENT_DIR;
        o.data_dir = data;
        o.device_memory_mb = 1024; // no ad network: nothing else ends the splash
        auto game = std::make_unique<app::Game>(o);
        if (auto s = game->boot(); !s.ok()) {
            state.SkipWithError(s.error().message.c_str());
            break;
        }
        app::Driver driver(*game);
        Engine& e = game->engine();
        game->frame();
        const auto t0 = std::chrono::steady_clock::now();
        const auto answer = nlohmann::json::parse(
            driver.handle_line(R"({"cmd":"call","component":"Splash","op":"LoadScene"})"));
        if (!answer.value("ok", false)) {
            state.SkipWithError(answer.dump().c_str());
            break;
        }
        int frames = 0;
        while (e.active_scene().build_index() != 1 && frames < 600) {
            game->frame();
            ++frames;
        }
        game->frame(); // the menu's first whole frame
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (e.active_scene().build_index() != 1) {
            state.SkipWithError("the menu never replaced the splash");
            break;
        }
        state.SetIterationTime(s);
        wall += s;
        // Game time until the loading cover is down: the menu then takes presses.
        const double start = e.clock().game_time;
        GameObject* panel = e.find_path("Canvas/LoadingPanel");
        for (int i = 0; panel && panel->active_in_hierarchy() && i < 600; ++i)
            game->frame();
        cover += e.clock().game_time - start;
        ++runs;
        game.reset();
    }
    std::filesystem::remove_all(data);
    if (runs == 0) return;
    state.counters["menu_ms"] = wall * 1e3 / runs;
    state.counters["cover_s"] = cover / runs;
}
BENCHMARK(BM_SplashToMenu)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
