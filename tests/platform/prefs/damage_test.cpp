/*
 * Puts unusable files where the preference store expects its own and checks what opening does
 * about them. A damaged or foreign file is moved aside with its bytes unchanged, a fresh store
 * takes its place and a single warning names both paths; a locked file or an unusable location
 * gives an error result and nothing is moved. The first test draws its files from a table of
 * functions, each building one kind of bad file in an empty folder, while the other tests set up
 * their own.
 */
#include "platform/prefs/store.h"
#include "test_support.h"

#include <chrono>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sky::prefs {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::names_starting;
using test::read_file;
using test::TempDir;
using test::write_file;

// A real store file with enough keys to span many pages, closed cleanly.
void make_real_store(const fs::path& dir) {
    // The store closes when s goes out of scope, so callers can edit the bytes of prefs.sqlite
    // without an open connection on it.
    auto s = Store::open(dir);
    ASSERT_TRUE(s.ok()) << s.error().message;
    for (int i = 0; i < 400; ++i)
        s.value()->set_int(fmt::format("Level{}status-with-a-long-tail", i), i);
}

// Goes to SQLite directly, past Store, so it can alter a store behind its back or build a foreign
// database; sqlite3_open creates the file if there is none.
void sql(const fs::path& file, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    // If the file is in WAL mode, closing the last connection folds the log into the main file, so
    // a caller that then reads the raw bytes sees the changes.
    sqlite3_close(db);
}

struct DamageCase {
    const char* name;
    // Must return void, because the ASSERT macros inside expand to a plain return. That return
    // ends only this function, not the test that called it.
    void (*make)(const fs::path& dir);
};

const DamageCase kDamage[] = {
    {"garbage bytes",
     [](const fs::path& dir) {
         std::string junk;
         for (int i = 0; i < 300; ++i)
             junk += "not a database at all; ";
         write_file(dir / "prefs.sqlite", junk);
     }},
    {"an empty file", [](const fs::path& dir) { write_file(dir / "prefs.sqlite", ""); }},
    {"a truncated store",
     [](const fs::path& dir) {
         make_real_store(dir);
         const fs::path file = dir / "prefs.sqlite";
         // Page 1 survives the cut, so the file still begins with a valid SQLite header while
         // later pages are gone.
         fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"a broken page",
     [](const fs::path& dir) {
         make_real_store(dir);
         const fs::path file = dir / "prefs.sqlite";
         std::string bytes = read_file(file);
         ASSERT_GT(bytes.size(), 3u * 4096u);
         // Page n starts at (n - 1) * 4096, so page 3 starts at byte 8192. Replacing 64 bytes with
         // 64 keeps the file size as it was.
         bytes.replace(2 * 4096, 64, 64, '\x5a'); // the header of page 3
         write_file(file, bytes);
     }},
    // Reading the keys never visits the free pages; only the integrity check finds this, and
    // a store kept on it would fail its writes once SQLite reuses those pages.
    {"a broken free-page list",
     [](const fs::path& dir) {
         make_real_store(dir);
         const fs::path file = dir / "prefs.sqlite";
         // Pages emptied by the delete go onto SQLite's free list, which gives the next steps
         // something to break.
         sql(file, "DELETE FROM kv WHERE i > 10");
         std::string bytes = read_file(file);
         ASSERT_GT(bytes.size(), 100u);
         // Plain char may be signed; without the cast a byte above 0x7f would turn negative and
         // spoil the number put together below.
         const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
         // Bytes 32 to 35 of the database header hold the first free-list page number, high byte
         // first: 00 00 00 05 means page 5, at offset 4 * 4096 = 16384. Zero means the list is
         // empty.
         const std::size_t trunk = (byte(32) << 24) | (byte(33) << 16) | (byte(34) << 8) | byte(35);
         ASSERT_GT(trunk, 1u) << "no free pages to break";
         // A free-list page opens with two 4-byte numbers, the next such page and its count of
         // entries; both become nonsense here.
         bytes.replace((trunk - 1) * 4096, 8, 8, '\x7f');
         write_file(file, bytes);
     }},
    {"a kv table with other columns",
     [](const fs::path& dir) {
         sql(dir / "prefs.sqlite", "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT);"
                                   "INSERT INTO kv VALUES('LevelToLoad', '3');");
     }},
    {"a database without a kv table",
     [](const fs::path& dir) { sql(dir / "prefs.sqlite", "CREATE TABLE other(x INTEGER);"); }},
};

TEST(PrefsDamage, DamagedFileIsMovedAsideKeptAndReplacedByAFreshStore) {
    for (const DamageCase& c : kDamage) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.path());
        const fs::path file = dir.path() / "prefs.sqlite";
        // Read before the store opens, since afterwards a different file has this name.
        const std::string old_bytes = read_file(file);

        // Capture starts after the damage is made, so messages from building the file are not
        // counted.
        LogCapture log;
        {
            // The inner block closes the fresh store before the file is opened again further down.
            auto opened = Store::open(dir.path());
            ASSERT_TRUE(opened.ok()) << opened.error().message;
            Store& s = *opened.value();
            EXPECT_FALSE(s.has("LevelToLoad"));
            s.set_int("LevelToLoad", 5);
        }

        const auto moved = names_starting(dir.path(), "prefs.sqlite.damaged-");
        ASSERT_EQ(moved.size(), 1u) << "expected one moved-aside file";
        EXPECT_EQ(read_file(dir.path() / moved[0]), old_bytes);

        const auto warnings = log.at(log::Level::warn);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find((dir.path() / moved[0]).string()), std::string::npos)
            << warnings[0];
        EXPECT_TRUE(log.at(log::Level::error).empty());

        // The fresh store is a healthy one: it keeps its writes and reopens without complaint.
        log.clear();
        auto again = Store::open(dir.path());
        ASSERT_TRUE(again.ok()) << again.error().message;
        EXPECT_EQ(again.value()->get_int("LevelToLoad"), 5);
        EXPECT_TRUE(log.at(log::Level::warn).empty());
        EXPECT_EQ(names_starting(dir.path(), "prefs.sqlite.damaged-").size(), 1u);
    }
}

TEST(PrefsDamage, SideFilesMoveWithTheDamagedFile) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    write_file(file, std::string(8192, '\x01'));
    write_file(dir.path() / "prefs.sqlite-wal", std::string(5000, '\x02'));
    write_file(dir.path() / "prefs.sqlite-journal", "old journal");

    LogCapture log;
    auto opened = Store::open(dir.path());
    ASSERT_TRUE(opened.ok()) << opened.error().message;

    const auto moved = names_starting(dir.path(), "prefs.sqlite.damaged-");
    // At least three, not exactly three, so further side files may be moved along too.
    ASSERT_GE(moved.size(), 3u);
    const std::string& stem = moved[0]; // sorts before its "-journal" and "-wal"
    EXPECT_EQ(read_file(dir.path() / stem), std::string(8192, '\x01'));
    EXPECT_EQ(read_file(dir.path() / (stem + "-wal")), std::string(5000, '\x02'));
    EXPECT_EQ(read_file(dir.path() / (stem + "-journal")), "old journal");
    // Only the journal is checked as gone: the fresh store is still open and may have a -wal of
    // its own.
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite-journal"));
}

TEST(PrefsDamage, RepeatedDamageNeverOverwritesAnEarlierMovedAsideFile) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    LogCapture log;
    for (char fill : {'a', 'b', 'c'}) {
        // Each round overwrites the fresh store left by the one before, which was closed at the
        // end of that loop pass.
        write_file(file, std::string(2048, fill));
        auto opened = Store::open(dir.path());
        ASSERT_TRUE(opened.ok()) << opened.error().message;
    }
    std::vector<std::string> contents;
    for (const auto& name : names_starting(dir.path(), "prefs.sqlite.damaged-")) {
        if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
        // Each damaged file is one letter repeated, so its first byte tells which round it came
        // from.
        contents.push_back(read_file(dir.path() / name).substr(0, 1));
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"a", "b", "c"}));
}

// A second running game holding the file is not damage: the player's progress stays in place.
TEST(PrefsDamage, FileLockedByAnotherProcessIsAnErrorNotDamage) {
    TempDir dir;
    make_real_store(dir.path());
    const fs::path file = dir.path() / "prefs.sqlite";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone would still let readers in; the exclusive locking mode
    // shuts them out as well.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);

    LogCapture log;
    auto opened = Store::open(dir.path());
    EXPECT_FALSE(opened.ok());
    if (!opened.ok()) {
        EXPECT_NE(opened.error().message.find(file.string()), std::string::npos);
    }
    EXPECT_TRUE(names_starting(dir.path(), "prefs.sqlite.damaged-").empty());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    // Exclusive locking mode keeps the lock past COMMIT, so it is the close that frees the file
    // for the next open.
    sqlite3_close(other);

    auto later = Store::open(dir.path());
    ASSERT_TRUE(later.ok()) << later.error().message;
    EXPECT_EQ(later.value()->get_int("Level7status-with-a-long-tail"), 7);
}

TEST(PrefsDamage, UnusableLocationIsAnErrorResult) {
    struct Case {
        const char* name;
        fs::path (*make)(const fs::path& root); // returns the folder to open
    };
    const Case cases[] = {
        {"the folder would be inside a regular file",
         [](const fs::path& root) {
             write_file(root / "plain-file", "x");
             return root / "plain-file" / "skyway";
         }},
        {"prefs.sqlite is a folder",
         [](const fs::path& root) {
             fs::create_directories(root / "prefs.sqlite");
             return root;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = c.make(dir.path());
        LogCapture log;
        auto opened = Store::open(target);
        ASSERT_FALSE(opened.ok());
        EXPECT_NE(opened.error().message.find(target.string()), std::string::npos)
            << opened.error().message;
        // Looks in the root folder, because in the first case the target cannot exist.
        EXPECT_TRUE(names_starting(dir.path(), "prefs.sqlite.damaged-").empty());
    }
}

} // namespace
} // namespace sky::prefs
