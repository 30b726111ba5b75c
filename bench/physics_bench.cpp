// One physics step of the test track ("Test Scene 1") with 1 and with 20 cars driving flat out
// down the straight: wheels, suspension, the Bullet step, pose write-back and trigger volumes.

#include "app/game.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace sky;

namespace {

constexpr float deck = 20;

struct Track {
    Engine engine;
    PhysicsWorld world;
    std::vector<CarController*> cars;
    std::vector<Vec3> starts;

    explicit Track(int count) {
        app::register_all_types(); // the track holds cameras, HUD and level parts too
        engine.add_system(&world);
        auto desc = read_scene_file(SKYWAY_SCENES_DIR "/Test Scene 1.json");
        if (!desc) {
            std::fprintf(stderr, "physics_bench: %s\n", desc.error().message.c_str());
            std::exit(1);
        }
        engine.load_scene(desc.value());
        engine.apply_scene_change();
        auto car_template = engine.active_scene().find_template("Car");
        // Four abreast, rows 10 m apart, on the straight.
        for (int i = 0; i < count; ++i) {
            starts.emplace_back(-6.0f + 4.0f * float(i % 4), deck + 0.6f, 10.0f * float(i / 4));
            GameObject* car = i == 0 ? engine.find_path("Car") : &engine.instantiate(*car_template);
            cars.push_back(car->get_component<CarController>());
        }
        reset();
    }
    ~Track() { engine.remove_system(&world); }

    // Back to the start line, at rest, settled on the wheels, gas held.
    void reset() {
        for (size_t i = 0; i < cars.size(); ++i) {
            Transform& t = cars[i]->transform();
            t.local_position = starts[i];
            t.local_rotation = Quat(1, 0, 0, 0);
            cars[i]->body()->set_velocity(Vec3(0));
            cars[i]->body()->set_angular_velocity(Vec3(0));
            cars[i]->throttleInput = 0;
        }
        for (int s = 0; s < 25; ++s)
            world.physics_step(0.02);
        for (CarController* c : cars)
            c->throttleInput = 1;
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    log::set_min_level(log::Level::warn);
    Track track(static_cast<int>(state.range(0)));
    int steps = 0;
    for (auto _ : state) {
        // Eight seconds keep every car on the straight.
        if (++steps % 400 == 0) {
            state.PauseTiming();
            track.reset();
            state.ResumeTiming();
        }
        track.world.physics_step(0.02);
    }
    state.counters["bodies"] = double(track.world.body_count());
}
BENCHMARK(BM_PhysicsStep)->ArgName("cars")->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
