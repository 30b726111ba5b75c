// One frame of the runtime with many updating objects. Target: 10,000 objects with one update
// component each in under 1 ms a frame.

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public sky::Component {
    SKY_COMPONENT(Spinner)
public:
    float angle = 0;
    // The step scales with the frame's delta: at 1/60 s it adds 1.5.
    void update() override { angle += 90.0f * static_cast<float>(engine().clock().delta); }
};

class Waiter : public sky::Component {
    SKY_COMPONENT(Waiter)
public:
    void start() override { start_sequence(Loop(), "Loop"); }
    // Never returns, so each object keeps one sequence alive for the whole run; 0.05 s spans three
    // frames of 1/60 s, so most frames leave it waiting.
    sky::Sequence Loop() {
        for (;;)
            co_await sky::wait(0.05);
    }
};

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    sky::Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        engine.create_object("Spinner").add_component<Spinner>();
    engine.frame(1.0 / 60); // start everything
    for (auto _ : state)
        engine.frame(1.0 / 60);
    // Counts object updates, not frames: 100 iterations with 1,000 objects give 100,000 items.
    state.SetItemsProcessed(state.iterations() * n);
}
// In microseconds, the 10,000-object target reads as under 1000.
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithWaitingSequences(benchmark::State& state) {
    sky::Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        engine.create_object("Waiter").add_component<Waiter>();
    // Untimed, so starting the sequences stays out of the measurement.
    engine.frame(1.0 / 60);
    for (auto _ : state)
        engine.frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithWaitingSequences)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
