/*
 * Checks what a preference store promises its callers: values come back exactly, with their type,
 * in memory and after a reopen from the file. File tests write in an inner scope or through a
 * temporary, so the first store is closed before a second one reads the folder. Later tests edit
 * the database directly to see bad rows skipped, exercise the process-wide current store, and work
 * out the default data folder from environment variables. The current store and the environment
 * are shared by the whole process, so the tests that change them also reset them.
 */
#include "platform/prefs/store.h"
#include "test_support.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace sky::prefs {
namespace {

using test::LogCapture;
using test::names_starting;
using test::TempDir;

// On failure the test is marked failed and an empty in-memory store stands in, so callers need no
// null check.
std::unique_ptr<Store> open_ok(const std::filesystem::path& dir) {
    auto r = Store::open(dir);
    if (!r) {
        ADD_FAILURE() << r.error().message;
        return Store::in_memory();
    }
    return std::move(r).value();
}

struct IntCase {
    const char* key;
    std::int32_t value;
};
struct FloatCase {
    const char* key;
    float value;
};
// The two ends of the 32-bit range catch a value narrowed or sign-changed on its way through
// SQLite's 64-bit integers.
constexpr IntCase kInts[] = {{"zero", 0},
                             {"one", 1},
                             {"minus", -1},
                             {"min", std::numeric_limits<std::int32_t>::min()},
                             {"max", std::numeric_limits<std::int32_t>::max()}};
// One third has no exact binary form and the denormal is the smallest positive float, so rounding
// or a trip through short decimal text would show. NaN is left out because it does not equal
// itself; it has its own test.
constexpr FloatCase kFloats[] = {{"half", 0.5f},
                                 {"neg", -3.25f},
                                 {"third", 1.0f / 3.0f},
                                 {"big", std::numeric_limits<float>::max()},
                                 {"tiny", std::numeric_limits<float>::denorm_min()},
                                 {"inf", std::numeric_limits<float>::infinity()},
                                 {"-inf", -std::numeric_limits<float>::infinity()}};

// Keys differ across both tables, so no write here changes the type of another entry.
void write_table(Store& s) {
    for (const auto& c : kInts)
        s.set_int(c.key, c.value);
    for (const auto& c : kFloats)
        s.set_float(c.key, c.value);
}

// The type check matters most for "zero": an absent key also reads 0, and only its type tells the
// two apart.
void expect_table(const Store& s) {
    for (const auto& c : kInts) {
        EXPECT_EQ(s.get_int(c.key), c.value) << c.key;
        EXPECT_EQ(s.type_of(c.key), ValueType::integer) << c.key;
    }
    for (const auto& c : kFloats) {
        EXPECT_EQ(s.get_float(c.key), c.value) << c.key; // exact: no rounding on the way
        EXPECT_EQ(s.type_of(c.key), ValueType::real) << c.key;
    }
}

TEST(PrefsStore, ValuesRoundTripInMemory) {
    auto s = Store::in_memory();
    write_table(*s);
    expect_table(*s);
    EXPECT_TRUE(s->file().empty());
}

TEST(PrefsStore, ValuesRoundTripThroughTheFile) {
    TempDir dir;
    {
        auto s = open_ok(dir.path());
        EXPECT_EQ(s->file(), dir.path() / "prefs.sqlite");
        write_table(*s);
        expect_table(*s);
    }
    auto reopened = open_ok(dir.path());
    expect_table(*reopened);
}

TEST(PrefsStore, NanSurvivesAReopen) {
    TempDir dir;
    // The temporary store lives until the end of this statement, so the file is closed before the
    // reopen. SQLite turns a NaN bound as a double into NULL, which is why the type is checked as
    // well as the value.
    open_ok(dir.path())->set_float("nan", std::numeric_limits<float>::quiet_NaN());
    auto s = open_ok(dir.path());
    EXPECT_EQ(s->type_of("nan"), ValueType::real);
    EXPECT_TRUE(std::isnan(s->get_float("nan")));
}

TEST(PrefsStore, AbsentKeysReadZero) {
    TempDir dir;
    auto file = open_ok(dir.path());
    auto memory = Store::in_memory();
    // Both kinds of store must agree on what a missing key looks like. Raw pointers are enough, as
    // the two owners outlive the loop.
    for (Store* s : {file.get(), memory.get()}) {
        EXPECT_EQ(s->get_int("LevelToLoad"), 0);
        EXPECT_EQ(s->get_float("LevelCompletePoints"), 0.0f);
        EXPECT_EQ(s->type_of("LevelToLoad"), ValueType::none);
        EXPECT_FALSE(s->has("LevelToLoad"));
        EXPECT_FALSE(s->has(""));
    }
}

TEST(PrefsStore, KeyTakesTheTypeOfItsLatestWriteAndTheOtherTypeReadsZero) {
    TempDir dir;
    {
        auto s = open_ok(dir.path());
        s->set_int("k", 7);
        // Reading with the other type gives 0 and does not convert: the 7 is not returned as 7.0.
        EXPECT_EQ(s->get_float("k"), 0.0f);
        EXPECT_TRUE(s->has("k"));

        s->set_float("k", 2.5f);
        EXPECT_EQ(s->type_of("k"), ValueType::real);
        EXPECT_EQ(s->get_int("k"), 0);
        EXPECT_EQ(s->get_float("k"), 2.5f);

        // Integer, then real, then integer again: after the reopen the earlier 1.5 must not
        // reappear beside the final 3.
        s->set_int("j", 1);
        s->set_float("j", 1.5f);
        s->set_int("j", 3);
    }
    auto s = open_ok(dir.path());
    EXPECT_EQ(s->type_of("k"), ValueType::real);
    EXPECT_EQ(s->get_float("k"), 2.5f);
    EXPECT_EQ(s->get_int("k"), 0);
    EXPECT_EQ(s->type_of("j"), ValueType::integer);
    EXPECT_EQ(s->get_int("j"), 3);
    EXPECT_EQ(s->get_float("j"), 0.0f);
}

TEST(PrefsStore, KeysAreCaseSensitiveAndKeptLetterForLetter) {
    TempDir dir;
    {
        auto s = open_ok(dir.path());
        s->set_int("Level15status", 1);
        s->set_int("level15status", 2);
        s->set_float("Sound Volume", 0.25f);
        s->set_float("SoundVolume", 0.75f);
        // The empty string is an ordinary key once it has been written; until then has("") is
        // false, as the absent-key test shows.
        s->set_int("", 5);
    }
    auto s = open_ok(dir.path());
    EXPECT_EQ(s->get_int("Level15status"), 1);
    EXPECT_EQ(s->get_int("level15status"), 2);
    // A third spelling that was never written reads 0, so the two stored spellings are matched
    // exactly.
    EXPECT_EQ(s->get_int("LEVEL15STATUS"), 0);
    EXPECT_EQ(s->get_float("Sound Volume"), 0.25f);
    EXPECT_EQ(s->get_float("SoundVolume"), 0.75f);
    EXPECT_EQ(s->get_int(""), 5);
}

TEST(PrefsStore, EveryWriteIsSeenByTheNextReadAndTheLastOneIsKept) {
    TempDir dir;
    {
        auto s = open_ok(dir.path());
        for (int i = 0; i < 50; ++i) {
            s->set_int("LevelToLoad", i);
            ASSERT_EQ(s->get_int("LevelToLoad"), i);
            // Each round reads the sum back and adds 10, so a single stale read would lose a step.
            // Fifty rounds give 500, which a float holds exactly.
            s->set_float("LevelCompletePoints", s->get_float("LevelCompletePoints") + 10.0f);
        }
        EXPECT_EQ(s->get_float("LevelCompletePoints"), 500.0f);
    }
    auto s = open_ok(dir.path());
    EXPECT_EQ(s->get_int("LevelToLoad"), 49);
    EXPECT_EQ(s->get_float("LevelCompletePoints"), 500.0f);
}

// Rows the game never writes (say, from an edited file) are skipped, not trusted, and the rest
// still loads.
TEST(PrefsStore, UnreadableRowsAreSkippedWithOneWarning) {
    TempDir dir;
    // Lets the store create the file and its table, then closes it, so the raw connection below
    // has a kv table to insert into.
    open_ok(dir.path())->set_int("good", 4);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        // Three kinds of bad row: 9 in the second column where the others have 1, a number past
        // the 32-bit maximum of 2147483647, and text where an integer belongs.
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO kv VALUES('weird', 9, 1, NULL);"
                               "INSERT INTO kv VALUES('huge', 1, 5000000000, NULL);"
                               "INSERT INTO kv VALUES('text', 1, 'abc', NULL);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Capture starts just before the reopen, so the single warning counted below covers the three
    // bad rows together.
    LogCapture log;
    auto s = open_ok(dir.path());
    EXPECT_EQ(s->get_int("good"), 4);
    for (const char* key : {"weird", "huge", "text"})
        EXPECT_FALSE(s->has(key)) << key;
    EXPECT_EQ(log.at(log::Level::warn).size(), 1u);
    EXPECT_TRUE(names_starting(dir.path(), "prefs.sqlite.damaged").empty());
}

TEST(PrefsCurrent, LazilyInstallsAnInMemoryStoreWithOneWarning) {
    // Clears whatever an earlier test may have installed, so that current() has to make its own
    // store.
    install(nullptr);
    LogCapture log;
    Store& first = current();
    first.set_int("x", 3);
    Store& again = current();
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(again.get_int("x"), 3);
    EXPECT_TRUE(again.file().empty());
    EXPECT_EQ(log.at(log::Level::warn).size(), 1u);
    install(nullptr);
}

TEST(PrefsCurrent, InstalledStoreIsTheOneTheGameReaches) {
    TempDir dir;
    LogCapture log;
    auto store = open_ok(dir.path());
    // Ownership moves into install(), so the address is kept to compare with what current()
    // returns.
    Store* raw = store.get();
    install(std::move(store));
    EXPECT_EQ(&current(), raw);
    current().set_int("LevelToLoad", 12);
    install(nullptr); // closes it
    EXPECT_EQ(open_ok(dir.path())->get_int("LevelToLoad"), 12);
    // A warning here would mean current() had fallen back to a store in memory.
    EXPECT_TRUE(log.at(log::Level::warn).empty());
}

// Environment variables belong to the whole process, so the fixture saves both before each test
// and puts them back afterwards, even when an ASSERT ends the test early.
class DataDir : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            // The value is copied, since a later setenv may invalidate getenv's pointer. An empty
            // optional means the variable was unset, which is not the same as set to "".
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            set(name, value ? value->c_str() : nullptr);
    }
    // A null value removes the variable; the 1 passed to setenv replaces an existing one.
    static void set(const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DataDir, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected; // nullptr: an error
    };
    // An empty or relative XDG_DATA_HOME counts as unset and HOME is used instead. A relative HOME
    // is no better than a missing one, so the last row is an error even though both variables are
    // set.
    const Case cases[] = {
        {"/data/x", "/home/p", "/data/x/skyway"},
        {nullptr, "/home/p", "/home/p/.local/share/skyway"},
        {"", "/home/p", "/home/p/.local/share/skyway"},
        {"relative/dir", "/home/p", "/home/p/.local/share/skyway"},
        {"/data/x", nullptr, "/data/x/skyway"},
        {nullptr, nullptr, nullptr},
        {"rel", "also-rel", nullptr},
    };
    for (const Case& c : cases) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        const auto dir = default_data_dir();
        SCOPED_TRACE(::testing::Message() << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)")
                                          << " HOME=" << (c.home ? c.home : "(unset)"));
        if (c.expected) {
            ASSERT_TRUE(dir.ok()) << dir.error().message;
            EXPECT_EQ(dir.value(), std::filesystem::path(c.expected));
        } else {
            ASSERT_FALSE(dir.ok());
            EXPECT_FALSE(dir.error().message.empty());
        }
    }
}

} // namespace
} // namespace sky::prefs
