// Ghost files: what is written reads back, the pose between samples, and every kind of file that
// is not a whole ghost of its level set aside under a name of its own, with one log line.

#include "platform/core/log_capture.h"
#include "records/ghost_file.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

using records::GhostPose;
using records::GhostRecord;

GhostRecord sample_record(int level = 3) {
    GhostRecord r;
    r.level = level;
    r.car = 2;
    r.time = 2 * r.interval;
    r.coins = 11;
    r.poses = {{{0, 1, 0}, Quat(1, 0, 0, 0)},
               {{0, 1, 2}, glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0))},
               {{4, 1, 2}, glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0))}};
    return r;
}

TEST(GhostFile, ReadsBackWhatWasSaved) {
    ScratchFolder dir;
    const GhostRecord saved = sample_record();
    ASSERT_TRUE(records::save_ghost(dir.path, saved).ok());
    EXPECT_EQ(dir.files(), std::vector<std::string>{"ghost-3.bin"}); // nothing left half-written

    const auto loaded = records::load_ghost(dir.path, 3);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->level, 3);
    EXPECT_EQ(loaded->car, 2);
    EXPECT_EQ(loaded->coins, 11);
    EXPECT_EQ(loaded->time, saved.time);
    EXPECT_EQ(loaded->interval, saved.interval);
    ASSERT_EQ(loaded->poses.size(), saved.poses.size());
    for (size_t i = 0; i < saved.poses.size(); ++i) {
        EXPECT_EQ(loaded->poses[i].position, saved.poses[i].position) << i;
        EXPECT_EQ(loaded->poses[i].rotation, saved.poses[i].rotation) << i;
    }

    // A new best replaces the old ghost in place.
    GhostRecord faster = saved;
    faster.time = faster.interval;
    faster.poses.pop_back();
    ASSERT_TRUE(records::save_ghost(dir.path, faster).ok());
    EXPECT_EQ(dir.files(), std::vector<std::string>{"ghost-3.bin"});
    EXPECT_EQ(records::load_ghost(dir.path, 3)->poses.size(), 2u);
    EXPECT_FALSE(records::load_ghost(dir.path, 4)); // no file, no ghost, nothing logged
}

TEST(GhostFile, SavingWhereThereIsNoFolderFailsWithAReason) {
    ScratchFolder dir;
    const Status s = records::save_ghost(dir.path / "missing", sample_record());
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().message.find("ghost-3.bin"), std::string::npos) << s.error().message;
}

TEST(GhostFile, PoseBetweenSamplesIsInterpolatedAndHeldAtTheEnds) {
    const GhostRecord r = sample_record();
    const float dt = r.interval;
    struct Case {
        float t;
        Vec3 position;
        float yaw;
    };
    for (const Case& c :
         {Case{-1, {0, 1, 0}, 0}, Case{0, {0, 1, 0}, 0}, Case{dt * 0.5f, {0, 1, 1}, 45},
          Case{dt, {0, 1, 2}, 90}, Case{dt * 1.25f, {1, 1, 2}, 112.5f},
          Case{dt * 2, {4, 1, 2}, 180}, Case{60, {4, 1, 2}, 180}}) {
        const GhostPose p = r.pose_at(c.t);
        EXPECT_NEAR(glm::distance(p.position, c.position), 0, 1e-4f) << c.t;
        const Quat want = glm::angleAxis(glm::radians(c.yaw), Vec3(0, 1, 0));
        EXPECT_NEAR(std::abs(glm::dot(p.rotation, want)), 1, 1e-5f) << c.t;
    }

    // A finish half an interval after the last full one: the last stretch is that short.
    GhostRecord early = r;
    early.time = dt * 1.5f;
    EXPECT_NEAR(glm::distance(early.pose_at(dt * 1.25f).position, Vec3(2, 1, 2)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(early.pose_at(dt * 1.5f).position, Vec3(4, 1, 2)), 0, 1e-4f);
}

// The bytes of a good ghost of level 3, changed as a damaged or foreign file would be.
std::string good_bytes() {
    return records::encode_ghost(sample_record());
}

TEST(GhostFile, FilesThatAreNotAWholeGhostOfTheLevelAreSetAside) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason; ///< part of the log line
    };
    std::string bad_sum = good_bytes();
    bad_sum[40] ^= 0x01; // one bit of a sample
    std::string truncated = good_bytes();
    truncated.resize(truncated.size() - 9);
    std::string version = good_bytes();
    version[4] = 2; // the version comes right after the magic
    std::string trailing = good_bytes() + "x";
    const std::vector<Case> cases = {
        {"a flipped bit", bad_sum, "checksum"},
        {"a cut-short file", truncated, "cut short"},
        {"a cut-short header", good_bytes().substr(0, 10), "cut short"},
        {"another version", version, "version 2"},
        {"bytes after the end", trailing, "after its end"},
        {"foreign bytes", std::string("SQLite format 3\0 and more of a database", 40),
         "not a ghost"},
        {"an empty file", "", "not a ghost"},
        {"the ghost of another level", records::encode_ghost(sample_record(4)), "level index 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        dir.write("ghost-3.bin", c.bytes);
        LogCapture log;
        EXPECT_FALSE(records::load_ghost(dir.path, 3));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.contains(c.reason)) << log.lines[0];

        // Moved, never deleted: the same bytes under a name of their own.
        const std::vector<std::string> files = dir.files();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].rfind("ghost-3.bin.damaged-", 0), 0u) << files[0];
        EXPECT_EQ(dir.read(files[0]), c.bytes);
    }
}

TEST(GhostFile, ASecondDamagedFileNeverReplacesTheFirst) {
    ScratchFolder dir;
    LogCapture log;
    dir.write("ghost-3.bin", "first");
    EXPECT_FALSE(records::load_ghost(dir.path, 3));
    dir.write("ghost-3.bin", "second");
    EXPECT_FALSE(records::load_ghost(dir.path, 3));
    const std::vector<std::string> files = dir.files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(dir.read(files[0]) + dir.read(files[1]), "firstsecond");
}

} // namespace
} // namespace sky::test
