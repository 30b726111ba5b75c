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

void MemoryTrim::scene_loaded(Scene&) {
    last_ = std::chrono::steady_clock::now();
}

void MemoryTrim::render() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < period) return;
    last_ = now;
    trim();
}

} // namespace sky::app
