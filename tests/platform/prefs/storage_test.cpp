// The store on storage that refuses writes (a full disk, a read-only file or folder), grouped
// writes, and the one-game-per-folder lock.

#include "faulty_disk.h"
#include "platform/prefs/store.h"
#include "test_support.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sky::prefs {
namespace {

namespace fs = std::filesystem;
using test::FaultyDisk;
using test::LogCapture;
using test::names_starting;
using test::read_file;
using test::ScratchMount;
using test::TempDir;
using ::testing::HasSubstr;
using Fault = FaultyDisk::Fault;

// A failed open is recorded as a test failure, and the caller still gets a usable store in memory,
// so the pointer can be dereferenced without a check. With the default options the files go
// through SQLite's default file layer, which no FaultyDisk fault reaches.
std::unique_ptr<Store> open_storage_ok(const fs::path& dir, const OpenOptions& options = {}) {
    auto r = Store::open(dir, options);
    if (!r) {
        ADD_FAILURE() << r.error().message;
        return Store::in_memory();
    }
    // A unique_ptr cannot be copied, so the result is turned into an rvalue to move the store out
    // of it.
    return std::move(r).value();
}

// The name is known to SQLite only once a FaultyDisk has been made, because its constructor
// registers the layer. Make the disk before opening a store with these options.
const OpenOptions faulty{FaultyDisk::vfs};

// The whole number saved under KEY as another program reading the file sees it.
std::optional<std::int64_t> on_disk(const fs::path& file, const char* key) {
    // Reads over a connection of its own and through the default file layer, so it sees committed
    // data only, is untouched by the current fault and adds nothing to sync_count(). A failed open
    // or query gives an empty result, just as a missing key does.
    sqlite3* db = nullptr;
    std::optional<std::int64_t> out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // The value sits in column i or column f, and the first that is not null is taken. Reading
        // it as an integer turns a stored 150.0 into 150; a fraction would be cut off.
        if (sqlite3_prepare_v2(db, "SELECT coalesce(i, f) FROM kv WHERE key = ?1", -1, &st,
                               nullptr) == SQLITE_OK) {
            // SQLITE_STATIC makes SQLite use the caller's bytes without copying them, so key must
            // stay alive until the statement is finalized.
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        }
        // Has to come before the close, which refuses while a statement is still open. When the
        // prepare failed, st is null and this does nothing.
        sqlite3_finalize(st);
    }
    // Needed after a failed open too, since SQLite usually hands back a handle even then.
    sqlite3_close(db);
    return out;
}

// Checks the outcome of the latest write only, so call it before the store writes again. The
// ASSERT leaves this helper, not the test that called it.
void expect_not_saved(const Store& s, const std::string& key, const std::string& cause) {
    const Status w = s.last_write();
    ASSERT_FALSE(w.ok()) << key << " was reported saved";
    EXPECT_THAT(w.error().message, HasSubstr(key));
    EXPECT_THAT(w.error().message, HasSubstr(cause));
    EXPECT_THAT(s.save_problem(), HasSubstr(cause));
}

// ---- a write the disk refuses ----

TEST(PrefsStorage, AWriteTheDiskRefusedIsReportedAndHoldsForThisRunOnly) {
    TempDir dir;
    FaultyDisk disk;
    LogCapture log;
    {
        auto s = open_storage_ok(dir.path(), faulty);
        s->set_int("LevelToLoad", 3);
        EXPECT_TRUE(s->last_write().ok());
        EXPECT_EQ(s->save_problem(), "");

        // The file layer looks at the fault on every write, so a store that is already open starts
        // failing from here on.
        disk.set(Fault::full);
        s->set_float("LevelCompletePoints", 250);
        expect_not_saved(*s, "LevelCompletePoints", "the disk is full");
        EXPECT_EQ(s->get_float("LevelCompletePoints"), 250) << "the run goes on with the value";
        EXPECT_EQ(log.at(log::Level::error).size(), 1u);

        disk.set(Fault::none);
        // Another key on purpose: its success clears save_problem(), but must not carry the
        // refused LevelCompletePoints to the file, which the reopened store shows below.
        s->set_int("Level2status", 1);
        EXPECT_TRUE(s->last_write().ok());
        EXPECT_EQ(s->save_problem(), "") << "saving works again";
    }
    auto s = open_storage_ok(dir.path());
    EXPECT_EQ(s->get_int("LevelToLoad"), 3);
    EXPECT_EQ(s->get_int("Level2status"), 1);
    EXPECT_FALSE(s->has("LevelCompletePoints"));
}

// Here memory is what the caller asked for, so a write kept there counts as done. A store whose
// file cannot be written also keeps values in memory, but reports each such write as an error.
TEST(PrefsStorage, AStoreInMemoryByDesignReportsItsWritesAsKept) {
    auto s = Store::in_memory();
    s->set_int("LevelToLoad", 2);
    EXPECT_TRUE(s->last_write().ok());
    EXPECT_EQ(s->save_problem(), "");
    EXPECT_FALSE(s->read_only());
}

// ---- a store that cannot be written still shows its progress ----

void make_progress(const fs::path& dir) {
    // The store is closed on return, which frees the folder for the next open. The values must
    // match expect_progress() and those the killed child writes in the read-only mount test.
    auto s = open_storage_ok(dir);
    s->set_int("LevelToLoad", 7);
    s->set_int("Level8status", 1);
    s->set_float("LevelCompletePoints", 1250);
}

void expect_progress(const Store& s) {
    EXPECT_EQ(s.get_int("LevelToLoad"), 7);
    EXPECT_EQ(s.get_int("Level8status"), 1);
    EXPECT_EQ(s.get_float("LevelCompletePoints"), 1250);
}

// Opens the read-only store at DIR and checks that it reads, refuses, and changes nothing.
void expect_read_only_store(const fs::path& dir, const OpenOptions& options,
                            const std::string& cause) {
    const fs::path file = dir / "prefs.sqlite";
    // Taken before the open and compared after the store has closed, so a write made while opening
    // or closing is caught as well.
    const std::string bytes = read_file(file);
    LogCapture log;
    {
        auto opened = Store::open(dir, options);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        Store& s = *opened.value();
        EXPECT_TRUE(s.read_only());
        expect_progress(s);
        EXPECT_THAT(s.save_problem(), HasSubstr(cause));

        const auto warnings = log.at(log::Level::warn);
        // Stops here unless there is exactly one warning, as the next lines index the first one.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_THAT(warnings[0], HasSubstr(file.string()));
        EXPECT_THAT(warnings[0], HasSubstr(cause));
        EXPECT_THAT(warnings[0], HasSubstr("kept in memory for this run only"));

        s.set_float("LevelCompletePoints", 1300);
        // The store now answers 1300 while the file still holds 1250.
        expect_not_saved(s, "LevelCompletePoints", cause);
        EXPECT_EQ(s.get_float("LevelCompletePoints"), 1300);
        {
            Store::Batch batch(s);
            s.set_int("Level9status", 1);
            EXPECT_FALSE(batch.commit().ok());
        }
    }
    EXPECT_EQ(read_file(file), bytes) << "the file was written to";
    // Being unable to write must not be taken for damage, so no file with this prefix may appear.
    EXPECT_TRUE(names_starting(dir, "prefs.sqlite.damaged").empty());
}

TEST(PrefsStorage, AFileThatCannotBeWrittenIsReadAndLeftAsItIs) {
    struct Case {
        const char* name;
        Fault fault;
        const char* cause;
    };
    // A read-only file lets SQLite make its side files; a read-only folder does not, and the
    // file is then read on its own.
    const Case cases[] = {{"read-only file", Fault::read_only_file, "read-only"},
                          {"read-only folder", Fault::read_only_folder, "read-only"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        make_progress(dir.path());
        // Made after make_progress(), so the progress is written before the fault applies.
        FaultyDisk disk(c.fault);
        expect_read_only_store(dir.path(), faulty, c.cause);
        disk.set(Fault::none);
        auto again = open_storage_ok(dir.path());
        EXPECT_FALSE(again->read_only());
        expect_progress(*again);
    }
}

// ---- the real thing, on a tmpfs of our own ----

TEST(PrefsStorage, OnARealFullDiskNoRefusedWriteIsReportedSavedAndTheProgressStaysReadable) {
    ScratchMount disk("256k");
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    // A subfolder that does not exist yet, so the store has to create it. fill() puts its files in
    // the root of the mount, beside it, and unfill() therefore never touches the store's own
    // files.
    const fs::path dir = disk.path() / "skyway";
    LogCapture log;
    make_progress(dir);
    {
        // Starting on a full disk: SQLite cannot even make its side files, yet the progress shows
        // and writing says why it is not saved.
        ASSERT_TRUE(disk.fill()) << "the tmpfs never filled up";
        auto opened = Store::open(dir);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        Store& s = *opened.value();
        expect_progress(s);
        // This 8 is refused, so the final expect_progress() still expects the 7 saved earlier.
        s.set_int("LevelToLoad", 8);
        expect_not_saved(s, "LevelToLoad", "the disk is full");
        disk.unfill();
    }

    // The disk fills up while the game runs.
    std::vector<int> saved, refused;
    {
        auto s = open_storage_ok(dir);
        ASSERT_FALSE(s->read_only());
        ASSERT_TRUE(disk.fill()) << "the tmpfs never filled up";
        for (int i = 0; i < 60; ++i) {
            s->set_int(fmt::format("k{}", i), i);
            // A full disk may still take some writes, so the test does not predict which ones
            // fail. It sorts them by what the store reported and holds the store to that after
            // reopening.
            if (s->last_write().ok()) {
                saved.push_back(i);
            } else {
                refused.push_back(i);
                EXPECT_THAT(s->last_write().error().message, HasSubstr("the disk is full"));
            }
            EXPECT_EQ(s->get_int(fmt::format("k{}", i)), i);
        }
        ASSERT_FALSE(refused.empty()) << "the full disk took every write; the test proved nothing";
        // An accepted write clears this text, so the check also needs the last of the 60 writes to
        // have been refused.
        EXPECT_EQ(s->save_problem(), "the disk is full");
    }
    disk.unfill();
    auto s = open_storage_ok(dir);
    EXPECT_FALSE(s->read_only());
    expect_progress(*s);
    for (int i : saved)
        EXPECT_EQ(s->get_int(fmt::format("k{}", i)), i) << "k" << i << " was reported saved";
    // A refused write must not turn up later either, for instance from a part of it that did reach
    // the disk.
    for (int i : refused)
        EXPECT_FALSE(s->has(fmt::format("k{}", i))) << "k" << i << " was reported not saved";
    s->set_int("after", 1);
    EXPECT_TRUE(s->last_write().ok());
}

TEST(PrefsStorage, OnAReadOnlyMountTheProgressIsRead) {
    struct Case {
        const char* name;
        bool killed; ///< the last game was killed: its log is still beside the file
    };
    for (const Case& c : {Case{"closed cleanly", false}, Case{"killed", true}}) {
        SCOPED_TRACE(c.name);
        ScratchMount disk("1m");
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        const fs::path dir = disk.path() / "skyway";
        if (!c.killed) {
            make_progress(dir);
        } else {
            // The child dies with its store open, so nothing closes the database and the log stays
            // beside the file.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                auto s = Store::open(dir);
                // _exit() skips destructors. Returning instead would run the child's copy of
                // ~ScratchMount, which would unmount the tmpfs the parent is still using.
                if (!s) _exit(3);
                s.value()->set_int("LevelToLoad", 7);
                s.value()->set_int("Level8status", 1);
                s.value()->set_float("LevelCompletePoints", 1250);
                ::raise(SIGKILL);
            }
            int status = 0;
            // The child's open files are gone once it has been reaped. The kernel refuses to
            // remount read-only while a file on the mount is open for writing.
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // An exit with code 3, when the child could not open the store, fails here.
            ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
            ASSERT_TRUE(fs::exists(dir / "prefs.sqlite-wal"));
        }
        ASSERT_TRUE(disk.set_read_only(true)) << std::strerror(errno);
        expect_read_only_store(dir, {}, "read-only file system");
        ASSERT_TRUE(disk.set_read_only(false));
        // The temporary store lives until the end of the full expression, so the reference stays
        // valid during the call.
        expect_progress(*open_storage_ok(dir));
    }
}

// ---- grouped writes ----

TEST(PrefsBatch, GroupedWritesShowAtOnceAndReachTheDiskTogetherWithOneSync) {
    TempDir dir;
    FaultyDisk disk;
    auto s = open_storage_ok(dir.path(), faulty);
    const fs::path file = s->file();

    s->set_int("warm", 0); // a fresh log syncs its header once more on its first write
    disk.reset_syncs();
    s->set_int("a", 1);
    s->set_int("b", 2);
    EXPECT_EQ(disk.sync_count(), 2) << "one wait for the disk per single write";

    disk.reset_syncs();
    {
        Store::Batch batch(*s);
        s->set_float("LevelCompletePoints", 150);
        s->set_int("Level4status", 1);
        {
            // Committing the inner batch succeeds but saves nothing yet; its write waits for the
            // outer batch.
            Store::Batch inner(*s);
            s->set_int("c", 3);
            EXPECT_TRUE(inner.commit().ok());
        }
        EXPECT_EQ(s->get_float("LevelCompletePoints"), 150) << "seen at once";
        EXPECT_EQ(s->get_int("c"), 3);
        EXPECT_FALSE(on_disk(file, "Level4status")) << "saved before the batch ended";
        EXPECT_FALSE(on_disk(file, "c")) << "the inner batch saved on its own";
        EXPECT_EQ(disk.sync_count(), 0);
        EXPECT_TRUE(batch.commit().ok());
        EXPECT_TRUE(s->last_write().ok());
    }
    // Counted after the batch is destroyed, so its destructor must not sync again after commit().
    // The store is still open, which keeps the syncs of closing out of the count.
    EXPECT_EQ(disk.sync_count(), 1);
    EXPECT_EQ(on_disk(file, "LevelCompletePoints"), 150);
    EXPECT_EQ(on_disk(file, "Level4status"), 1);
    EXPECT_EQ(on_disk(file, "c"), 3);
}

TEST(PrefsBatch, ARefusedBatchIsReportedLikeARefusedWriteAndSavesNoneOfIt) {
    TempDir dir;
    FaultyDisk disk;
    LogCapture log;
    {
        auto s = open_storage_ok(dir.path(), faulty);
        disk.set(Fault::full);
        // Declared outside the scope so that the checks run after the batch has ended. The single
        // log line expected below thus also shows that the destructor did not report the group
        // again.
        Status committed;
        {
            Store::Batch batch(*s);
            s->set_float("LevelCompletePoints", 150);
            s->set_int("Level5status", 1);
            committed = batch.commit();
        }
        ASSERT_FALSE(committed.ok());
        EXPECT_THAT(committed.error().message, HasSubstr("\"LevelCompletePoints\""));
        EXPECT_THAT(committed.error().message, HasSubstr("\"Level5status\""));
        expect_not_saved(*s, "Level5status", "the disk is full");
        EXPECT_EQ(s->get_float("LevelCompletePoints"), 150);
        EXPECT_EQ(s->get_int("Level5status"), 1);
        EXPECT_EQ(log.at(log::Level::error).size(), 1u) << "one line for the group";

        // Ending without commit() saves just the same, and reports the same way.
        {
            Store::Batch batch(*s);
            s->set_int("Level6status", 1);
        }
        // A destructor cannot return a status, so last_write() is where the outcome is found.
        expect_not_saved(*s, "Level6status", "the disk is full");

        disk.set(Fault::none);
        s->set_int("later", 1);
        EXPECT_TRUE(s->last_write().ok());
    }
    auto s = open_storage_ok(dir.path());
    EXPECT_EQ(s->get_int("later"), 1);
    for (const char* key : {"LevelCompletePoints", "Level5status", "Level6status"})
        EXPECT_FALSE(s->has(key)) << key;
}

// ---- one game per data folder ----

TEST(PrefsFolderLock, ASecondGameIsRefusedNamingTheFirstWhichGoesOnUndisturbed) {
    TempDir dir;
    // One byte on each pipe fixes the order: the child opens the store and writes to ready, the
    // parent tries the folder and writes to go, and only then does the child add its 50.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        auto opened = Store::open(dir.path());
        // The exit codes tell the steps apart: 3 for the open, 4 for the pipes, 5 for the last
        // write. _exit() also keeps the child from running ~TempDir, which would delete the folder
        // under the parent.
        if (!opened) _exit(3);
        Store& s = *opened.value();
        s.set_float("LevelCompletePoints", 100);
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) _exit(4);
        // Read, add, write back: nobody else may have written in between.
        s.set_float("LevelCompletePoints", s.get_float("LevelCompletePoints") + 50);
        _exit(s.last_write().ok() ? 0 : 5);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    LogCapture log;
    auto second = Store::open(dir.path());
    ASSERT_FALSE(second.ok()) << "a second game got the folder";
    EXPECT_THAT(second.error().message, HasSubstr(fmt::format("process {}", first)));
    EXPECT_THAT(second.error().message, HasSubstr(dir.path().string()));
    // Asks for the lock directly, after the refused open, which must not have freed the folder.
    EXPECT_FALSE(FolderLock::take(dir.path()).ok());

    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);

    // Once the first game is gone the folder is free, and it holds the first game's coins.
    auto later = open_storage_ok(dir.path());
    // 100 from before the second game tried, plus the 50 added afterwards.
    EXPECT_EQ(later->get_float("LevelCompletePoints"), 150);
    EXPECT_TRUE(names_starting(dir.path(), "prefs.sqlite.damaged").empty());
}

} // namespace
} // namespace sky::prefs
