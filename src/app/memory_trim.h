#pragma once
// Gives the heap's free pages back to the system while a scene runs. The engine trims once a
// scene is loaded; what is freed later (the GL driver's work memory after building shader
// variants and uploads in the first drawn frames, its shader compiler once let go, the ads' and
// panels' passing allocations) stays in malloc's free lists otherwise: resident, and counted as
// the game's memory.
//
// A trim walks every malloc arena (the GL driver's rasteriser threads have theirs) and hands
// back each free block of a page or more, resident or not: a few milliseconds of the frame that
// makes it, more on a busy machine. A window run therefore trims when it pays. It looks at how
// much of its resident memory malloc holds free, and trims once that has grown by
// `worth_trimming`. What the frames free and take again every frame (the driver's per-frame
// work memory) comes back right after a trim: when a look after a trim finds it back, one more
// trim tells it from memory that was freed since, and if it is back again it is the level the
// next trim is measured against.

#include "platform/core/engine.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace sky::app {

class MemoryTrim final : public System {
public:
    /// With `engine` (a window run), it trims when the heap holds enough freed memory resident,
    /// and after a frame that destroyed many objects (a level starting in the gameplay scene
    /// destroys the other levels: megabytes freed at once). Headless runs pass none and trim
    /// once a `period`: their levels follow each other faster than the pages would be of use to
    /// anyone else.
    explicit MemoryTrim(const Engine* engine = nullptr) : engine_(engine) {}
    /// Objects destroyed since the last trim that make the next frame trim.
    static constexpr uint64_t many_destroyed = 1000;

    /// Wall time between two trims of a headless run (its frames run faster than real time: a
    /// trim every few frames would cost them).
    static constexpr std::chrono::seconds period{2};
    /// Wall time between two looks of a window run at the memory malloc keeps free.
    static constexpr std::chrono::milliseconds look_period{250};
    /// Bytes of freed memory kept resident, over what the frames take again after a trim, that
    /// make a window run trim.
    static constexpr int64_t worth_trimming = 2 << 20;

    /// A scene was loaded (the engine trims right after): the period starts again.
    void scene_loaded(Scene&) override;
    /// After the frame (and its uploads) is drawn: trims when it is time to (see above).
    void render() override;
    /// Trims now; false where the allocator cannot.
    static bool trim();
    /// Trims made so far in this process.
    static int count();
    /// Sets malloc up for a window run, before the GL driver starts; false where the allocator
    /// cannot be set. By default glibc raises its threshold for giving a block its own mapping
    /// to the size of each large block freed (up to 32 MB), and the size of an arena's free top
    /// that it keeps to twice that: once the driver has freed a few buffers of megabytes (vertex
    /// data, textures, the window's), blocks that large come from the heap, leave holes there,
    /// and free tops of several megabytes stay resident in every arena. Fixed thresholds give
    /// back an arena's free top beyond 1 MB when a block is freed, and give a block of 128 KB or
    /// more that the free blocks and the top cannot hold (so every block over a megabyte) a
    /// mapping of its own, unmapped when freed.
    static bool set_up_for_window_run();
    static constexpr size_t own_mapping_from = 128 << 10;
    static constexpr size_t kept_top = 1 << 20;
    /// The process's anonymous resident memory less what malloc has handed out, in bytes: the
    /// freed heap kept resident, plus what no trim gives back (the libraries' relocated pages,
    /// the window's buffers, partly used pages). Empty where the system cannot tell.
    static std::optional<int64_t> resident_not_in_use();

private:
    void trimmed(std::chrono::steady_clock::time_point now);

    const Engine* engine_;
    uint64_t destroyed_at_trim_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point looked_ = last_;
    // resident_not_in_use() right after the trims: the least is what no trim gives back.
    std::optional<int64_t> floor_;
    // What the frames take again after a trim, over the floor; empty until a look after the
    // last trim has found it.
    std::optional<int64_t> settled_;
    bool retried_ = false; // the last trim was made because the one before seemed not to hold
};

} // namespace sky::app
