#include "app/memory_trim.h"

#include <cstdio>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sky::app {

namespace {
int trims = 0;
} // namespace

bool MemoryTrim::trim() {
#if defined(__GLIBC__)
    malloc_trim(0);
    ++trims;
    return true;
#else
    return false;
#endif
}

int MemoryTrim::count() {
    return trims;
}

bool MemoryTrim::set_up_for_window_run() {
#if defined(__GLIBC__)
    return mallopt(M_MMAP_THRESHOLD, static_cast<int>(own_mapping_from)) == 1 &&
           mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept_top)) == 1;
#else
    return false;
#endif
}

std::optional<int64_t> MemoryTrim::resident_not_in_use() {
#if defined(__GLIBC__)
    // statm: size, resident, shared (file and shared memory pages), in pages. Resident less
    // shared is the anonymous memory.
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return std::nullopt;
    long size = 0, resident = 0, shared = 0;
    const int read = std::fscanf(f, "%ld %ld %ld", &size, &resident, &shared);
    std::fclose(f);
    if (read != 3) return std::nullopt;
    const struct mallinfo2 m = mallinfo2();
    const int64_t anon = static_cast<int64_t>(resident - shared) * sysconf(_SC_PAGESIZE);
    return anon - static_cast<int64_t>(m.uordblks + m.hblkhd);
#else
    return std::nullopt;
#endif
}

void MemoryTrim::trimmed(std::chrono::steady_clock::time_point now) {
    last_ = looked_ = now;
    settled_.reset();
    retried_ = false;
    if (engine_) destroyed_at_trim_ = engine_->objects_destroyed();
}

void MemoryTrim::scene_loaded(Scene&) {
    trimmed(std::chrono::steady_clock::now());
}

void MemoryTrim::render() {
    const auto now = std::chrono::steady_clock::now();
    auto trim_now = [&](bool retry) {
        trimmed(now);
        trim();
        retried_ = retry;
        if (const std::optional<int64_t> after = resident_not_in_use(); after && engine_)
            floor_ = floor_ ? std::min(*floor_, *after) : *after;
    };
    if (!engine_) {
        if (now - last_ >= period) trim_now(false);
        return;
    }
    if (engine_->objects_destroyed() - destroyed_at_trim_ >= many_destroyed) {
        trim_now(false);
        return;
    }
    if (now - looked_ < look_period) return;
    looked_ = now;
    const std::optional<int64_t> kept = resident_not_in_use();
    if (!kept) {
        // Nothing to go by: once a period.
        if (now - last_ >= period) trim_now(false);
        return;
    }
    if (!floor_) floor_ = kept;
    if (!settled_) {
        // The first look after a trim (the engine's after a load included). Much more kept than
        // the floor is either what the frames take again or memory freed since: one more trim
        // tells which.
        if (*kept - *floor_ >= worth_trimming && !retried_) {
            trim_now(true);
            return;
        }
        settled_ = *kept;
        return;
    }
    if (*kept - *settled_ >= worth_trimming) trim_now(false);
}

} // namespace sky::app
