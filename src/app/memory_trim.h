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
    /// With `engine`, it also trims after a frame that destroyed many objects (a level starting
    /// in the gameplay scene destroys the other levels: megabytes freed at once, which would stay
    /// resident until the next period). Headless runs pass none: their levels follow each other
    /// faster than the pages would be of use to anyone else.
    explicit MemoryTrim(const Engine* engine = nullptr) : engine_(engine) {}
    /// Objects destroyed since the last trim that make the next frame trim.
    static constexpr uint64_t many_destroyed = 1000;

    /// Wall time between two trims while a scene runs (headless frames run faster than real
    /// time: a trim every few frames would cost them).
    static constexpr std::chrono::seconds period{2};

    /// A scene was loaded (the engine has just trimmed): the period starts again.
    void scene_loaded(Scene&) override;
    /// At most once a `period`, after the frame (and its uploads) is drawn, and after a frame that
    /// destroyed `many_destroyed` objects.
    void render() override;
    /// Trims now; false where the allocator cannot.
    static bool trim();
    /// Trims made so far in this process.
    static int count();

private:
    void trimmed(std::chrono::steady_clock::time_point now);

    const Engine* engine_;
    uint64_t destroyed_at_trim_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

} // namespace sky::app
