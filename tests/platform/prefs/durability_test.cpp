/*
 * Forks a child that writes to a store, stops it at a random moment with SIGKILL or makes its
 * writes fail, then reopens the same directory in the parent and checks what was kept. In the two
 * kill tests the child sends a sequence number through a pipe after the store calls for it have
 * returned, and the parent treats each number it reads as a promise the store must keep. Each
 * round continues the numbering in the same directory, so later rounds also recheck the promises
 * of earlier ones. The last test uses no pipe: the child checks itself and reports through its
 * exit code.
 */
#include "platform/prefs/store.h"
#include "test_support.h"

#include <chrono>
#include <csignal>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sky::prefs {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::names_starting;
using test::TempDir;

// Keys and values are functions of the sequence number alone, so the parent can rebuild what the
// child wrote from the number in the pipe: 7 stands for "n7" = 7 and "f7" = 1.75.
std::string int_key(int seq) {
    return fmt::format("n{}", seq);
}
std::string float_key(int seq) {
    return fmt::format("f{}", seq);
}
// Quarters are exact in binary floating point, so the parent can compare with != and needs no
// tolerance.
float float_for(int seq) {
    return static_cast<float>(seq) * 0.25f;
}

// The child: opens the store and writes forever, reporting each sequence number through FD once
// all three of its writes have returned. Never returns.
[[noreturn]] void write_until_killed(const fs::path& dir, int first_seq, int fd) {
    // _exit ends the forked child without running the exit handlers and destructors it inherited
    // from the test process.
    auto opened = Store::open(dir);
    if (!opened.ok()) _exit(3);
    Store& s = *opened.value();
    for (int seq = first_seq;; ++seq) {
        s.set_int(int_key(seq), seq);
        s.set_float(float_key(seq), float_for(seq));
        // Written after the pair and before the acknowledgement, so on disk "last" can be ahead of
        // the acknowledged numbers by one at most.
        s.set_int("last", seq);
        if (::write(fd, &seq, sizeof seq) != sizeof seq) _exit(4);
    }
}

// Waits (up to ten seconds, for a loaded machine) until the writer has acknowledged its first
// write, and adds it to ACKED. The later rounds kill a writer that has surely written, so that a
// run on a busy machine cannot kill every writer before it got going.
void wait_for_first_ack(int fd, std::vector<int>& acked) {
    pollfd p{fd, POLLIN, 0};
    int seq = 0;
    // On a timeout, or when the child has died and the pipe is at its end, nothing is added and
    // the round goes on.
    if (::poll(&p, 1, 10000) == 1 &&
        ::read(fd, &seq, sizeof seq) == static_cast<ssize_t>(sizeof seq))
        acked.push_back(seq);
}

// Returns "ok" for a sound file, otherwise the first problem found or SQLite's error message. The
// text is copied into the string before finalize and close, which end the life of SQLite's own
// buffers.
std::string integrity_check(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

TEST(PrefsDurability, KillingTheWriterNeverLosesAnAcknowledgedWrite) {
    TempDir dir;
    // The seed is new on each run and shown on failure. It repeats the delays, but not how far the
    // child gets within them.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    LogCapture log;

    std::vector<int> acked;
    int next_seq = 0;
    const int rounds = 16;
    for (int round = 0; round < rounds; ++round) {
        // The first rounds kill the child early, often while it is still creating or opening
        // the file; later ones let it write for a while.
        const auto upto = std::chrono::microseconds(round < 4 ? 3000 : 40000);
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, static_cast<long>(upto.count()))(rng));
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << " kill after " << delay.count() << "us");

        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            write_until_killed(dir.path(), next_seq, fds[1]);
        }
        ::close(fds[1]);
        // Here the delay starts only after the first acknowledgement; in earlier rounds it starts
        // right after the fork.
        if (round >= rounds / 2) wait_for_first_ack(fds[0], acked);
        std::this_thread::sleep_for(delay);
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        int seq = 0;
        // Numbers already in the pipe outlive the child. The loop ends because the parent closed
        // its own write end above; with that still open, read would block once the pipe was empty.
        while (::read(fds[0], &seq, sizeof seq) == static_cast<ssize_t>(sizeof seq)) {
            acked.push_back(seq);
        }
        ::close(fds[0]);
        // A write that landed without being acknowledged is simply repeated. If 41 was the last
        // number read and 42 reached the disk, the next child starts at 42 and stores the same
        // values again.
        if (!acked.empty()) next_seq = acked.back() + 1;

        if (!fs::exists(dir.path() / "prefs.sqlite")) {
            ASSERT_TRUE(acked.empty()) << "writes were acknowledged but there is no file";
            continue;
        }
        log.clear();
        auto reopened = Store::open(dir.path());
        ASSERT_TRUE(reopened.ok()) << reopened.error().message;
        const Store& s = *reopened.value();
        int missing = 0;
        for (int a : acked) {
            if (s.get_int(int_key(a)) != a || s.get_float(float_key(a)) != float_for(a)) {
                if (missing++ == 0) ADD_FAILURE() << "acknowledged write " << a << " was lost";
            }
        }
        EXPECT_EQ(missing, 0);
        if (!acked.empty()) {
            // With 41 acknowledged last, "last" may be 41 or 42. It cannot be 43, since the child
            // moves on only after sending 42.
            EXPECT_GE(s.get_int("last"), acked.back());
            EXPECT_LE(s.get_int("last"), acked.back() + 1);
        }
        EXPECT_TRUE(log.at(log::Level::warn).empty()) << log.at(log::Level::warn)[0];
        EXPECT_TRUE(log.at(log::Level::error).empty());
        EXPECT_TRUE(names_starting(dir.path(), "prefs.sqlite.damaged").empty());
    }
    EXPECT_FALSE(acked.empty()) << "no round got to write anything; the test proved nothing";
    // Reopening above checkpointed the -wal into the file, which must be whole on its own.
    EXPECT_EQ(integrity_check(dir.path() / "prefs.sqlite"), "ok");
}

// A batch is saved whole or not at all, and once its commit has returned saved it survives.
TEST(PrefsDurability, KillingTheWriterNeverLosesOrSplitsAnAcknowledgedBatch) {
    TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    LogCapture log;
    std::vector<int> acked;
    int next_seq = 0;
    for (int round = 0; round < 8; ++round) {
        const auto delay =
            std::chrono::microseconds(std::uniform_int_distribution<long>(0, 30000)(rng));
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << " kill after " << delay.count() << "us");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            auto opened = Store::open(dir.path());
            if (!opened.ok()) _exit(3);
            Store& s = *opened.value();
            for (int seq = next_seq;; ++seq) {
                Store::Batch batch(s);
                s.set_float("LevelCompletePoints", static_cast<float>(seq));
                s.set_int(fmt::format("Level{}status", seq), 1);
                s.set_int("last", seq);
                // The acknowledgement follows a successful commit, so a number in the pipe stands
                // for a whole batch.
                if (!batch.commit().ok()) _exit(4);
                if (::write(fds[1], &seq, sizeof seq) != sizeof seq) _exit(5);
            }
        }
        ::close(fds[1]);
        if (round >= 4) wait_for_first_ack(fds[0], acked);
        std::this_thread::sleep_for(delay);
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        int seq = 0;
        while (::read(fds[0], &seq, sizeof seq) == static_cast<ssize_t>(sizeof seq))
            acked.push_back(seq);
        ::close(fds[0]);
        if (!acked.empty()) next_seq = acked.back() + 1;
        if (!fs::exists(dir.path() / "prefs.sqlite")) continue;

        auto reopened = Store::open(dir.path());
        ASSERT_TRUE(reopened.ok()) << reopened.error().message;
        const Store& s = *reopened.value();
        for (int a : acked)
            ASSERT_EQ(s.get_int(fmt::format("Level{}status", a)), 1)
                << "batch " << a << " was lost";
        if (s.has("last")) {
            // The newest batch on the disk is there whole, acknowledged or not.
            const int last = s.get_int("last");
            EXPECT_EQ(s.get_float("LevelCompletePoints"), static_cast<float>(last));
            EXPECT_EQ(s.get_int(fmt::format("Level{}status", last)), 1);
            // "last" is set after the status within a batch, so a split batch could leave the next
            // status behind. With "last" at 12, the points must be 12, Level12status 1 and
            // Level13status absent.
            EXPECT_FALSE(s.has(fmt::format("Level{}status", last + 1)));
            if (!acked.empty()) {
                EXPECT_GE(last, acked.back());
            }
        }
    }
    EXPECT_FALSE(acked.empty()) << "no round got to write anything; the test proved nothing";
}

// A full disk is simulated with a zero file-size limit in a child process: the write fails, is
// logged, and the value still reads back for the rest of the run; later writes save again.
TEST(PrefsDurability, FailedWriteIsLoggedAndStaysVisibleForThisRun) {
    TempDir dir;
    // The file-size limit, the signal disposition and the log sink belong to the whole process, so
    // they are changed in a child and the other tests keep theirs.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::string> errors;
        log::set_sink([&](log::Level level, std::string_view text) {
            if (level == log::Level::error) errors.emplace_back(text);
        });
        auto opened = Store::open(dir.path());
        if (!opened.ok()) _exit(10);
        Store& s = *opened.value();
        s.set_int("before", 1);

        // By default SIGXFSZ kills the process; ignored, it lets the write return an error
        // instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit none = old;
        // Only the soft limit drops. The hard limit stays, which lets an unprivileged process
        // raise the soft one again below.
        none.rlim_cur = 0;
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(11);
        s.set_int("during", 7);
        s.set_float("during-f", 1.5f);
        if (setrlimit(RLIMIT_FSIZE, &old) != 0) _exit(12);

        if (errors.size() != 2) _exit(13);
        if (errors[0].find("during") == std::string::npos) _exit(14);
        if (s.get_int("during") != 7 || s.get_float("during-f") != 1.5f) _exit(15);
        s.set_int("after", 9);
        // Still two errors means that saving "after" logged none.
        if (errors.size() != 2) _exit(16);
        // Leaves without destroying the store, so "after" must already be on disk for the parent
        // to find it.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child died, status " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0) << "see the child's exit code in this test";

    auto s = Store::open(dir.path());
    ASSERT_TRUE(s.ok()) << s.error().message;
    EXPECT_EQ(s.value()->get_int("before"), 1);
    EXPECT_EQ(s.value()->get_int("after"), 9);
    EXPECT_FALSE(s.value()->has("during")) << "the write was meant to fail on the disk";
    EXPECT_FALSE(s.value()->has("during-f"));
}

} // namespace
} // namespace sky::prefs
