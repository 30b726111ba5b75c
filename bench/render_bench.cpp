// Whole frames in a 1280x720 window, offscreen (SDL_VIDEODRIVER=offscreen, llvmpipe without a
// GPU): input, physics, the game's updates and the GL renderer with its shadow pass, sky,
// effects and UI, waited for to the last pixel. Target: a frame of the test track under 4 ms.
//
//   BM_TestTrackFrame     "Test Scene 1" as the game loads it: the car at the start, the deck
//                         ahead, its shadow, the sky, the HUD
//   BM_ShowcaseDriveFrame the driver's showcase track (tests/platform/render/scenes): the vehicle
//                         package's car on the gas down a dressed deck, shadows, fire, trails,
//                         the HUD
//   BM_DressedTrackFrame  a long track of generated pieces with pillars, rails and coins, a car,
//                         particles and a trail, built in code: a level's worth of drawing
// all_threads_ms is the CPU time of the whole process a frame, the rasteriser's threads included
// (they also spin while they wait, so it overstates the work). For the test track, frame_ms is
// the wall time of the game's frame (its updates, then the GL calls: llvmpipe bins them, waits
// for the shadow map before the first draw that samples it, and starts on the nearest meshes)
// and finish_ms the wait for the rasteriser to draw the rest; with LP_NUM_THREADS=1, all_threads_ms
// is the frame's whole work and far less noisy than the wall time. Each benchmark runs for 2 s
// at least unless --benchmark_min_time says otherwise (the build sets this program's default).

#include "app/game.h"
#include "app/window.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/set_shadow_map_as_global_texture.h"
#include "platform/render/trail_renderer.h"
#include "platform/sound/audio.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

using namespace sky;

// CPU seconds of the whole process: the renderer's own threads (llvmpipe) included.
double process_cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Bench {
    std::unique_ptr<Window> window;
    GlRenderer* gl = nullptr;
    std::unique_ptr<app::Game> game;
    bool present = false;

    bool open(benchmark::State& state, std::optional<std::string> scene) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSettings ws;
        ws.vsync = false;
        auto w = Window::open(ws);
        if (!w) {
            state.SkipWithError(w.error().message.c_str());
            return false;
        }
        window = std::move(w).value();
        GlRenderer::Settings rs;
        rs.present = present; // offscreen, as the game's window run does: nothing to show it on
        auto r = GlRenderer::create(*window, rs);
        if (!r) {
            state.SkipWithError(r.error().message.c_str());
            return false;
        }
        gl = r.value().get();
        render::install(std::move(r).value());
        sound::install(nullptr);
        app::Options o;
        o.content_dir = SKYWAY_CONTENT_DIR;
        o.data_dir = std::filesystem::temp_directory_path() /
                     ("skyway_render_bench_" + std::to_string(getpid()));
        o.scene = std::move(scene);
        if (!o.scene) o.scene = "Test Scene 1";
        game = std::make_unique<app::Game>(o);
        if (auto s = game->boot(); !s.ok()) {
            state.SkipWithError(s.error().message.c_str());
            return false;
        }
        return true;
    }
    void run(benchmark::State& state) {
        for (int i = 0; i < 30; ++i)
            game->frame(); // settle: first uploads, the car lands
        gl->finish();
        const double cpu0 = process_cpu();
        double tf = 0, tw = 0;
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            game->frame();
            auto t1 = std::chrono::steady_clock::now();
            gl->finish();
            auto t2 = std::chrono::steady_clock::now();
            tf += std::chrono::duration<double, std::milli>(t1 - t0).count();
            tw += std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
        state.counters["frame_ms"] = tf / state.iterations();
        state.counters["finish_ms"] = tw / state.iterations();
        state.counters["all_threads_ms"] =
            (process_cpu() - cpu0) * 1e3 / static_cast<double>(state.iterations());
        state.counters["drawn"] = gl->stats().drawn;
        state.counters["casters"] = gl->stats().casters;
        state.counters["draws"] = gl->mesh_draws();
    }
    ~Bench() {
        game.reset();
        render::install(nullptr); // GL objects go while their context lives
        window.reset();
    }
};

void BM_TestTrackFrame(benchmark::State& state) {
    Bench b;
    if (!b.open(state, std::nullopt)) return;
    b.run(state);
}
BENCHMARK(BM_TestTrackFrame)->Unit(benchmark::kMillisecond);

void BM_ShowcaseDriveFrame(benchmark::State& state) {
    Bench b;
    if (!b.open(state, std::string(SKYWAY_RENDER_SCENES "/showcase.json"))) return;
    input().set_key(Key::W, true);
    for (int i = 0; i < 30; ++i)
        b.game->frame();
    b.gl->finish();
    int n = 0;
    const double cpu0 = process_cpu();
    for (auto _ : state) {
        if (++n == 600) { // the end of the deck comes near: back to the start
            state.PauseTiming();
            if (auto s = b.game->load_scene_by_name_or_file(
                    std::string(SKYWAY_RENDER_SCENES "/showcase.json"));
                s.ok())
                b.game->engine().apply_scene_change();
            n = 0;
            state.ResumeTiming();
        }
        b.game->frame();
        b.gl->finish();
    }
    state.counters["all_threads_ms"] =
        (process_cpu() - cpu0) * 1e3 / static_cast<double>(state.iterations());
    state.counters["drawn"] = b.gl->stats().drawn;
    state.counters["casters"] = b.gl->stats().casters;
    input().reset();
}
BENCHMARK(BM_ShowcaseDriveFrame)->Unit(benchmark::kMillisecond);

// A track that looks like a level: 200 road, ramp and curve pieces with pillars, barriers and
// coins, the sun with shadows, a car with wheels, fire particles, a boost trail and a HUD.
void dress(Engine& e) {
    auto mesh = [&](GameObject* parent, const std::string& name, const char* kind, Vec3 size,
                    Vec3 at, const char* material, Vec4 params = {0, 0, 0, 0}) -> GameObject& {
        GameObject& o = e.create_object(name, parent);
        o.transform().local_position = at;
        auto& r = o.add_component<MeshRenderer>();
        r.mesh.value = kind;
        r.size = size;
        r.params = params;
        r.material = MaterialLibrary::global().find(material);
        return o;
    };
    GameObject& sun = e.create_object("Sun");
    sun.transform().local_rotation = math::euler(50, 30, 0);
    sun.add_component<Light>().shadows = true;
    sun.add_component<SetShadowMapAsGlobalTexture>();
    mesh(nullptr, "Ground", "quad", {2000, 1, 2000}, {0, 0, 0}, "Grass");
    GameObject& track = e.create_object("Track");
    for (int i = 0; i < 200; ++i) {
        const float z = i * 20.0f;
        const char* kind = i % 10 == 9 ? "ramp" : "road";
        mesh(&track, "Piece", kind, {16, i % 10 == 9 ? 2.0f : 1.0f, 20}, {0, 20, z},
             i % 3 ? "Road" : "RoadArrows", {1, 0, 0, 0});
        mesh(&track, "Pillar", "cylinder", {2, 20, 2}, {0, 10, z + 10}, "Pillar");
        mesh(&track, "RailL", "box", {0.5f, 1, 20}, {-8.25f, 20.5f, z + 10}, "Barrier");
        mesh(&track, "RailR", "box", {0.5f, 1, 20}, {8.25f, 20.5f, z + 10}, "Barrier");
        if (i % 2 == 0) mesh(&track, "Coin", "coin", {1, 1, 0.15f}, {0, 21.5f, z + 5}, "Coin");
    }
    GameObject& car = mesh(nullptr, "Car", "car_body", {1.8f, 1.3f, 4}, {0, 20.4f, 10}, "CarPaint");
    for (float x : {-0.85f, 0.85f})
        for (float z : {-1.35f, 1.35f})
            mesh(&car, "Wheel", "wheel", {0.3f, 0.7f, 0.7f}, {x, 0.0f, z}, "Tyre");
    mesh(&car, "Glass", "box", {1.4f, 0.3f, 1}, {0, 1.1f, -0.3f}, "Glass");
    GameObject& fire = e.create_object("Fire");
    fire.transform().local_position = {4, 20.5f, 30};
    fire.add_component<ParticleSystem>().emissionRate = 120;
    GameObject& trail = e.create_object("Trail", &car);
    trail.add_component<TrailRenderer>();
    GameObject& cam = e.create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.transform().local_position = {0, 23.5f, 2};
    cam.transform().look_at({0, 21, 14});
    cam.add_component<Camera>();
}

void BM_DressedTrackFrame(benchmark::State& state) {
    Bench b;
    const auto empty = std::filesystem::temp_directory_path() /
                       ("skyway_render_bench_empty_" + std::to_string(getpid()) + ".json");
    std::ofstream(empty) << R"({"scene":"Dressed track","objects":[]})";
    if (!b.open(state, empty.string())) return;
    std::filesystem::remove(empty);
    dress(b.game->engine());
    quality_settings().set_level(static_cast<int>(state.range(0)));
    GameObject* car = b.game->engine().find("Car");
    for (int i = 0; i < 30; ++i)
        b.game->frame();
    b.gl->finish();
    float z = 10;
    const double cpu0 = process_cpu();
    for (auto _ : state) {
        // The car drives on and the camera follows, so the trail and the shadow map move.
        z += 0.4f;
        if (z > 3800) z = 10;
        car->transform().local_position.z = z;
        GameObject* cam = b.game->engine().find("Main Camera");
        cam->transform().local_position.z = z - 8;
        b.game->frame();
        b.gl->finish();
    }
    state.counters["all_threads_ms"] =
        (process_cpu() - cpu0) * 1e3 / static_cast<double>(state.iterations());
    state.counters["drawn"] = b.gl->stats().drawn;
    state.counters["draws"] = b.gl->mesh_draws();
    quality_settings().set_level(0);
    state.counters["casters"] = b.gl->stats().casters;
}
// Quality level 0 ("Phone": shadows, two lights per pixel) and 1 ("Low": no shadows, lit per
// vertex).
BENCHMARK(BM_DressedTrackFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
