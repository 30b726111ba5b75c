#pragma once
// Gives the heap's free pages back to the system while a scene runs. The engine trims once a
// scene is loaded; what is freed later (the GL driver's work memory after building shader
// variants and uploads in the first drawn frames, the ads' and panels' passing allocations)
// stays in malloc's free lists otherwise: resident, and counted as the game's memory.

#include "platform/core/engine.h"

#include <chrono>

namespace sky::app {

class MemoryTrim final : public System {
public:
    /// Wall time between two trims while a scene runs (headless frames run faster than real
    /// time: a trim every few frames would cost them).
    static constexpr std::chrono::seconds period{2};

    /// A scene was loaded (the engine has just trimmed): the period starts again.
    void scene_loaded(Scene&) override;
    /// At most once a `period`, after the frame (and its uploads) is drawn.
    void render() override;
    /// Trims now; false where the allocator cannot.
    static bool trim();
    /// Trims made so far in this process.
    static int count();

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

} // namespace sky::app
