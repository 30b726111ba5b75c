// Loading scene files: reading, parsing and checking a file (read_scene_file), then building its
// objects in the engine (load_scene, apply_scene_change), as the game and the driver's `load` do.
// Target: a file of 100,000 objects in under 0.5 s, and the time growing in step with the file.
//
//   BM_LoadGeneratedScene/N  N objects: N/2 roots with one child each, every eighth root with a
//                            component whose fields hold a number, three numbers and a
//                            reference to an object further up the file (the file is written
//                            once, into the temporary folder, and removed at the end)
//   BM_LoadLongList          one component whose field is a list of a million numbers
//   BM_LoadMode1             the game's own "Mode1", as the build generates it
//
// read_ms is the time of read_scene_file, build_ms that of building the objects; file_MB the
// size of the file. The generated scenes of a million objects are above the loader's default
// limits, so these loads raise them.

#include "app/game.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_file.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace {

using namespace sky;
namespace fs = std::filesystem;

class Marker : public Component {
    SKY_COMPONENT(Marker)
public:
    float speed = 0;
    Vec3 offset{0, 0, 0};
    Ref<GameObject> next;
    std::vector<float> values;

    static void declare(TypeBuilder<Marker>& t) {
        t.field("speed", &Marker::speed)
            .field("offset", &Marker::offset)
            .field("next", &Marker::next)
            .field("values", &Marker::values);
    }
};

// The generated files, written once each and removed when the program ends.
class Files {
public:
    ~Files() {
        std::error_code ec;
        for (auto& [_, path] : paths_)
            fs::remove(path, ec);
    }
    /// The file of `key`, written with `make(n)` the first time; empty if it cannot be written.
    fs::path get(const std::string& key, std::string (*make)(int), int n) {
        auto it = paths_.find(key);
        if (it != paths_.end()) return it->second;
        std::error_code ec;
        const fs::path dir = fs::temp_directory_path(ec);
        if (ec) return {};
        const fs::path path =
            dir / ("skyway_scene_bench_" + std::to_string(getpid()) + "_" + key + ".json");
        std::ofstream out(path, std::ios::binary);
        out << make(n);
        if (!out.flush()) return {};
        return paths_.emplace(key, path).first->second;
    }

private:
    std::map<std::string, fs::path> paths_;
};

Files& files() {
    static Files f;
    return f;
}

std::string generated_scene(int objects) {
    std::string s = R"({"scene": "Generated", "objects": [)";
    s.reserve(static_cast<size_t>(objects) * 48);
    const int roots = objects / 2;
    for (int i = 0; i < roots; ++i) {
        const std::string name = "P" + std::to_string(i);
        if (i) s += ",\n";
        s += R"({"name": ")" + name + R"(", "position": [)" + std::to_string(i % 1000) + ", 20, " +
             std::to_string(i / 1000) + "]";
        if (i % 8 == 0)
            s +=
                R"(, "components": [{"type": "Marker", "fields": {"speed": 1.5, "offset": [0, 1, 0], "next": "P)" +
                std::to_string(i / 2) + R"(/C"}}])";
        s += R"(, "children": [{"name": "C", "rotation": [0, 90, 0]}]})";
    }
    return s + "]}";
}

std::string long_list(int entries) {
    std::string s =
        R"({"objects": [{"name": "Sequence", "components": [{"type": "Marker", "fields": {"values": [)";
    s.reserve(static_cast<size_t>(entries) * 6);
    for (int i = 0; i < entries; ++i) {
        if (i) s += ", ";
        s += std::to_string(i % 997) + ".5";
    }
    return s + "]}}]}]}";
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Loads `path` once an iteration into a fresh engine, which is torn down outside the timing.
void load(benchmark::State& state, const fs::path& path, const SceneLimits& limits = {}) {
    log::set_min_level(log::Level::warn);
    if (path.empty()) {
        state.SkipWithError("cannot write the scene file into the temporary folder");
        return;
    }
    double read_ms = 0, build_ms = 0;
    for (auto _ : state) {
        auto engine = std::make_unique<Engine>();
        auto t0 = std::chrono::steady_clock::now();
        auto desc = read_scene_file(path, limits);
        read_ms += ms_since(t0);
        if (!desc) {
            state.SkipWithError(desc.error().message.c_str());
            return;
        }
        t0 = std::chrono::steady_clock::now();
        engine->load_scene(std::move(desc).value());
        engine->apply_scene_change();
        build_ms += ms_since(t0);
        state.PauseTiming();
        benchmark::DoNotOptimize(engine->object_count());
        engine.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = read_ms / n;
    state.counters["build_ms"] = build_ms / n;
    std::error_code ec;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path, ec)) / (1 << 20);
}

void BM_LoadGeneratedScene(benchmark::State& state) {
    type_of<Marker>();
    const int n = static_cast<int>(state.range(0));
    const fs::path path = files().get("objects" + std::to_string(n), generated_scene, n);
    SceneLimits limits;
    limits.max_objects = 2 * static_cast<size_t>(n);
    load(state, path, limits);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadGeneratedScene)
    ->ArgName("objects")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

void BM_LoadLongList(benchmark::State& state) {
    type_of<Marker>();
    load(state, files().get("list", long_list, 1'000'000));
}
BENCHMARK(BM_LoadLongList)->Unit(benchmark::kMillisecond);

void BM_LoadMode1(benchmark::State& state) {
    app::register_all_types();
    load(state, SKYWAY_SCENES_DIR "/Mode1.json");
}
BENCHMARK(BM_LoadMode1)->Unit(benchmark::kMillisecond);

} // namespace
