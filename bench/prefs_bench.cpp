// Saving a level completion's keys: the coin balance (read, add, write back) and the next level's
// status. One transaction and one wait for the disk per key, against both keys in one batch.
// Target: under 1 ms for the whole group, still on the disk when it returns. The store lives in
// the system temp folder: run on a disk (not a tmpfs), or the syncs cost nothing.

#include "platform/core/log.h"
#include "platform/prefs/store.h"
#include "progress/progress.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ScratchStore {
    fs::path dir;
    std::unique_ptr<sky::prefs::Store> store;
    explicit ScratchStore(benchmark::State& state) {
        std::string pattern = fs::temp_directory_path() / "skyway-prefs-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            state.SkipWithError("mkdtemp failed");
            return;
        }
        dir = pattern;
        auto opened = sky::prefs::Store::open(dir);
        if (!opened) {
            state.SkipWithError(opened.error().message.c_str());
            return;
        }
        store = std::move(opened).value();
    }
    ~ScratchStore() {
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void complete_level(sky::prefs::Store& s, int level) {
    sky::progress::change_coin_balance(250, s);
    sky::progress::unlock_level(level % 45 + 1, s);
}

void BM_LevelCompletionWritesOneByOne(benchmark::State& state) {
    ScratchStore scratch(state);
    if (!scratch.store) return;
    int level = 0;
    for (auto _ : state)
        complete_level(*scratch.store, level++);
    if (!scratch.store->last_write().ok()) state.SkipWithError("a write was not saved");
}
BENCHMARK(BM_LevelCompletionWritesOneByOne)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LevelCompletionWritesAsOneBatch(benchmark::State& state) {
    ScratchStore scratch(state);
    if (!scratch.store) return;
    int level = 0;
    for (auto _ : state) {
        sky::prefs::Store::Batch batch(*scratch.store);
        complete_level(*scratch.store, level++);
        if (!batch.commit().ok()) state.SkipWithError("the batch was not saved");
    }
}
BENCHMARK(BM_LevelCompletionWritesAsOneBatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
