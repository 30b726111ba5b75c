// The trim hands freed heap pages back to the system: the game's resident memory shrinks by what
// a scene or the GL driver freed, which malloc would otherwise keep.

#include "app/memory_trim.h"
#include "platform/core/game_object.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sky::app {
namespace {

double rss_anon_mb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::strtod(line.c_str() + 8, nullptr) / 1024;
    return -1;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool own_malloc = false; // the sanitizer's allocator keeps freed memory its own way
#else
constexpr bool own_malloc = true;
#endif
#if defined(__GLIBC__)
constexpr bool can_trim = true;
#else
constexpr bool can_trim = false;
#endif

TEST(MemoryTrim, GivesBackFreedPagesBelowBlocksInUse) {
    if (!own_malloc || !can_trim || rss_anon_mb() < 0)
        GTEST_SKIP() << "needs glibc's malloc and /proc";
    // 64 MB in small blocks, freed but for one above them all: malloc only shrinks the heap
    // from its top by itself, so these pages stay resident until trimmed.
    constexpr size_t block = 4000, count = 16384;
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        blocks.emplace_back(new char[block]);
        std::memset(blocks.back().get(), 1, block);
    }
    auto above = std::make_unique<char[]>(block);
    std::memset(above.get(), 1, block);
    blocks.clear();
    const double before = rss_anon_mb();
    const int trims = MemoryTrim::count();
    ASSERT_TRUE(MemoryTrim::trim());
    EXPECT_EQ(MemoryTrim::count(), trims + 1);
    EXPECT_LT(rss_anon_mb(), before - 40) << "of " << before << " MB";
}

TEST(MemoryTrim, AWindowRunGivesLargeBlocksBackWhenFreedAfterLargerOnes) {
    if (!own_malloc || !can_trim) GTEST_SKIP() << "needs glibc's malloc";
    ASSERT_TRUE(MemoryTrim::set_up_for_window_run());
    auto mapped = [] { return mallinfo2().hblkhd; };
    // A block of 8 MB freed would make glibc take the next ones up to that size from the heap,
    // where they stay resident once freed.
    // Blocks larger than the arena's top that it keeps are never served from the heap.
    for (const size_t size : {size_t{8} << 20, size_t{2} << 20, MemoryTrim::kept_top * 3 / 2}) {
        const size_t before = mapped();
        auto block = std::make_unique<char[]>(size);
        std::memset(block.get(), 1, size);
        EXPECT_GE(mapped(), before + size) << size << " bytes";
        block.reset();
        EXPECT_EQ(mapped(), before) << size << " bytes: unmapped when freed";
    }
}

TEST(MemoryTrim, WaitsAPeriodBetweenTrims) {
    MemoryTrim t;
    const int trims = MemoryTrim::count();
    t.render(); // the frame right after it started, or after a scene was loaded: too soon
    Scene scene;
    t.scene_loaded(scene);
    t.render();
    EXPECT_EQ(MemoryTrim::count(), trims);
}

TEST(MemoryTrim, TrimsAfterAFrameThatDestroyedManyObjects) {
    Engine engine;
    MemoryTrim t(&engine);
    Scene scene;
    t.scene_loaded(scene);
    const int trims = MemoryTrim::count();
    // One tree a frame, destroyed whole: the trim waits for the frame that makes `many_destroyed`.
    auto destroy_tree = [&](size_t objects, MemoryTrim& trim) {
        GameObject& root = engine.create_object("Level");
        for (size_t i = 1; i < objects; ++i)
            engine.create_object("Piece", &root);
        engine.destroy(root);
        engine.frame(1.0 / 60);
        trim.render();
    };
    destroy_tree(MemoryTrim::many_destroyed / 2, t);
    EXPECT_EQ(MemoryTrim::count(), trims) << "half as many are not enough";
    destroy_tree(MemoryTrim::many_destroyed / 2, t);
    EXPECT_EQ(MemoryTrim::count(), trims + 1) << "the two frames' objects together are";
    destroy_tree(MemoryTrim::many_destroyed / 2, t);
    EXPECT_EQ(MemoryTrim::count(), trims + 1) << "counted again from the trim";
    // What went with the last scene (the engine trims after a load itself) counts for nothing.
    destroy_tree(MemoryTrim::many_destroyed / 4, t);
    t.scene_loaded(scene);
    destroy_tree(MemoryTrim::many_destroyed / 2, t);
    EXPECT_EQ(MemoryTrim::count(), trims + 1);
    // Headless runs give no engine: only the period trims.
    MemoryTrim headless;
    headless.scene_loaded(scene);
    destroy_tree(MemoryTrim::many_destroyed * 2, headless);
    EXPECT_EQ(MemoryTrim::count(), trims + 1);
}

TEST(MemoryTrim, AWindowRunTrimsOnceTheHeapKeepsEnoughFreedMemory) {
    if (!own_malloc || !can_trim || !MemoryTrim::resident_not_in_use())
        GTEST_SKIP() << "needs glibc's malloc and /proc";
    Engine engine;
    MemoryTrim t(&engine);
    Scene scene;
    t.scene_loaded(scene);
    const int trims = MemoryTrim::count();
    auto looked = std::chrono::steady_clock::now();
    auto look = [&] {
        std::this_thread::sleep_for(MemoryTrim::look_period + std::chrono::milliseconds(20));
        t.render();
        looked = std::chrono::steady_clock::now();
    };
    // Frames that free nothing are left alone, however many looks pass.
    for (int i = 0; i < 3; ++i)
        look();
    EXPECT_EQ(MemoryTrim::count(), trims);
    // 16 MB touched and freed below a block still in use: resident, and free.
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 4096; ++i) {
            blocks.emplace_back(new char[4000]);
            std::memset(blocks.back().get(), 1, 4000);
        }
        auto above = std::make_unique<char[]>(4000);
        std::memset(above.get(), 1, 4000);
        blocks.clear();
        const double before = rss_anon_mb();
        // Within the look period: no look. (A machine too busy to free 16 MB in a look period
        // has let the period pass: then this frame looks, and trims.)
        const bool within = std::chrono::steady_clock::now() - looked <
                            MemoryTrim::look_period - std::chrono::milliseconds(50);
        t.render();
        if (within) {
            EXPECT_EQ(MemoryTrim::count(), trims);
        }
        if (MemoryTrim::count() == trims) look();
        EXPECT_EQ(MemoryTrim::count(), trims + 1);
        EXPECT_LT(rss_anon_mb(), before - 10) << "of " << before << " MB";
    }
    // The trim held: the looks after it find nothing more to give back.
    for (int i = 0; i < 3; ++i)
        look();
    EXPECT_EQ(MemoryTrim::count(), trims + 1);
}

} // namespace
} // namespace sky::app
