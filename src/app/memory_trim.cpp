#include "app/memory_trim.h"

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

void MemoryTrim::trimmed(std::chrono::steady_clock::time_point now) {
    last_ = now;
    if (engine_) destroyed_at_trim_ = engine_->objects_destroyed();
}

void MemoryTrim::scene_loaded(Scene&) {
    trimmed(std::chrono::steady_clock::now());
}

void MemoryTrim::render() {
    const auto now = std::chrono::steady_clock::now();
    const bool many_gone =
        engine_ && engine_->objects_destroyed() - destroyed_at_trim_ >= many_destroyed;
    if (now - last_ < period && !many_gone) return;
    trimmed(now);
    trim();
}

} // namespace sky::app
