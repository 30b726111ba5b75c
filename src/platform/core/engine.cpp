// The engine itself: the one instance of the process, its two standing scenes and its systems.

#include "platform/core/engine.h"

#include "platform/core/scheduler.h"

#include <algorithm>
#include <cassert>

namespace sky {

namespace {
Engine* g_current = nullptr;
} // namespace

Engine::Engine() {
    assert(!g_current && "only one Engine may exist at a time");
    g_current = this;
    active_ = std::make_unique<Scene>();
    active_->name_ = "Empty";
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = persistent_root;
}

Engine::~Engine() {
    for (auto& p : pending_)
        if (p.future.valid()) p.future.wait();
    destroy_now(active_->roots_);
    destroy_now(persistent_->roots_);
    scheduler_.clear();
    g_current = nullptr;
}

Engine& Engine::current() {
    assert(g_current && "no Engine exists");
    return *g_current;
}

Engine* Engine::current_or_null() {
    return g_current;
}

void Engine::remove_system(System* s) {
    std::erase(systems_, s);
}

} // namespace sky
