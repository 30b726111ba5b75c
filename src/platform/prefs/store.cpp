#include "platform/prefs/store.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/std.h>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

namespace sky::prefs {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite";
constexpr int kBusyTimeoutMs = 2000;
// SQLite's own side files; a damaged store moves together with them, and a stale one must never
// be left next to a fresh store (SQLite would replay an old -wal into it).
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// The `type` column.
constexpr int kStoredInteger = 1;
constexpr int kStoredReal = 2;

constexpr const char* kSchema = "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
                                "NULL, i INTEGER, f REAL) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO kv(key, type, i, f) VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key) DO UPDATE SET "
    "type = excluded.type, i = excluded.i, f = excluded.f";

struct Column {
    const char* name;
    const char* type;
    bool primary_key;
};
constexpr Column kColumns[] = {{"key", "TEXT", true},
                               {"type", "INTEGER", false},
                               {"i", "INTEGER", false},
                               {"f", "REAL", false}};

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
    return fs::path(p.native() + std::string(suffix));
}

bool is_damage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool iequals(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        if ((*a | 0x20) != (*b | 0x20)) return false;
    }
    return *a == *b;
}

// An open connection that closes itself unless released.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        if (db) sqlite3_close_v2(db);
    }
    sqlite3* release() { return std::exchange(db, nullptr); }
    std::string message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

// What attaching to an existing file found.
struct Outcome {
    enum Kind { attached, damaged, failed } kind;
    std::string text;
};

Outcome failed_or_damaged(int rc, const Connection& c, std::string_view doing) {
    const auto kind = is_damage(rc) ? Outcome::damaged : Outcome::failed;
    return {kind, fmt::format("{}: {}", doing, c.message())};
}

// Runs SQL that returns no rows we need.
int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Steps a one-row, one-column statement and returns that text ("" if none).
int single_text(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(st, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// Describes how the kv table differs from ours; empty when it matches.
int schema_problem(sqlite3* db, std::string& problem) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA main.table_info(kv)", -1, &st, nullptr);
    std::size_t n = 0;
    bool matches = true;
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (n < std::size(kColumns)) {
            const Column& want = kColumns[n];
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            const bool pk = sqlite3_column_int(st, 5) != 0;
            matches = matches && iequals(name, want.name) && iequals(type, want.type) &&
                      pk == want.primary_key;
        }
        ++n;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) return rc;
    if (n == 0) {
        problem = "it has no kv table";
    } else if (n != std::size(kColumns) || !matches) {
        problem = "its kv table has other columns";
    } else {
        problem.clear();
    }
    return SQLITE_OK;
}

// Makes sure a rename lands on the disk, not only in the page cache.
void sync_folder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Renames without ever replacing an existing file. 0 on success, else an errno value.
int rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // Filesystems without RENAME_NOREPLACE: link() refuses an existing target just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

bool exists_or_link(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

std::string timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%SZ", &tm);
    return buf;
}

// Moves FILE and its side files to a fresh "<file>.damaged-<time>[-n]" name. Returns that name.
Result<fs::path> move_aside(const fs::path& file) {
    const std::string stem = file.native() + ".damaged-" + timestamp();
    for (int n = 1; n < 1000; ++n) {
        fs::path target = n == 1 ? fs::path(stem) : fs::path(fmt::format("{}-{}", stem, n));
        bool taken = exists_or_link(target);
        for (const char* c : kCompanions)
            taken = taken || exists_or_link(with_suffix(target, c));
        if (taken) continue;
        if (const int err = rename_no_replace(file, target)) {
            if (err == EEXIST) continue;
            return Error{
                fmt::format("could not move the damaged {} aside: {}", file, std::strerror(err))};
        }
        for (const char* c : kCompanions) {
            const fs::path side = with_suffix(file, c);
            if (!exists_or_link(side)) continue;
            if (const int err = rename_no_replace(side, with_suffix(target, c))) {
                return Error{fmt::format("could not move {} aside: {}", side, std::strerror(err))};
            }
        }
        sync_folder(file.parent_path());
        return target;
    }
    return Error{fmt::format("could not find a free name to move the damaged {} aside", file)};
}

// Looks at the file's first bytes before SQLite touches it: SQLite would treat a foreign file's
// side files as its own (and roll back or drop a "-journal"), which must not happen to a file
// that is going to be moved aside as evidence. Empty when the header is a SQLite one.
std::string header_problem(const fs::path& file) {
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    constexpr std::size_t kHeaderSize = 100;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {}; // opening it through SQLite reports the real reason
    char header[kHeaderSize];
    std::size_t got = 0;
    while (got < kHeaderSize) {
        const ssize_t n = ::read(fd, header + got, kHeaderSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got == 0) return "it is empty";
    if (got < kHeaderSize || std::string_view(header, kMagic.size()) != kMagic) {
        return "it is not a SQLite database";
    }
    return {};
}

// Builds an empty store under a temporary name and renames it into place, so that FILE, once it
// exists, is always a complete store: killing the game halfway leaves only the temporary behind.
Status create_fresh(const fs::path& file) {
    const fs::path temp = with_suffix(file, ".creating");
    std::error_code ec;
    // Leftovers of an interrupted creation never held anything the game had saved.
    fs::remove(temp, ec);
    for (const char* c : kCompanions)
        fs::remove(with_suffix(temp, c), ec);

    auto fail = [&](std::string_view what) {
        return Status(Error{fmt::format("cannot create {}: {}", file, what)});
    };
    {
        Connection c;
        int rc = sqlite3_open_v2(temp.c_str(), &c.db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc == SQLITE_OK) rc = exec(c.db, "PRAGMA synchronous=FULL");
        if (rc == SQLITE_OK) rc = exec(c.db, kSchema);
        if (rc == SQLITE_OK) rc = exec(c.db, "PRAGMA journal_mode=WAL");
        if (rc != SQLITE_OK) return fail(c.message());
        if (sqlite3_close(c.db) != SQLITE_OK) return fail(c.message());
        c.db = nullptr;
    }
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return fail(std::strerror(err));
    }
    ::close(fd);
    if (const int err = rename_no_replace(temp, file)) {
        fs::remove(temp, ec);
        // Another game instance created it first; attaching to theirs is right.
        if (err != EEXIST) return fail(std::strerror(err));
    }
    sync_folder(file.parent_path());
    return Status::success();
}

} // namespace

// Attaches a Store to an existing file after checking that it is a healthy store of ours.
class Opener {
public:
    static Outcome attach(Store& store, const fs::path& file) {
        store.file_ = file;
        Connection c;
        int rc = sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc != SQLITE_OK) return failed_or_damaged(rc, c, "cannot open it");
        sqlite3_extended_result_codes(c.db, 1);
        sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
        if (sqlite3_db_readonly(c.db, "main") == 1) return {Outcome::failed, "it is read-only"};

        // quick_check reads every page once: cheap for a store of a few hundred keys, and it
        // finds truncated files and broken pages, even those reading the keys never visits.
        std::string check;
        rc = single_text(c.db, "PRAGMA quick_check(1)", check);
        if ((rc & 0xff) == SQLITE_BUSY) {
            return {Outcome::failed, "it is in use by another running game"};
        }
        if (rc != SQLITE_OK) return failed_or_damaged(rc, c, "cannot read it");
        if (check != "ok") {
            std::replace(check.begin(), check.end(), '\n', ' '); // the warning stays one line
            return {Outcome::damaged, fmt::format("integrity check: {}", check)};
        }

        std::string problem;
        rc = schema_problem(c.db, problem);
        if (rc != SQLITE_OK) return failed_or_damaged(rc, c, "cannot read its tables");
        if (!problem.empty()) return {Outcome::damaged, problem};

        std::string mode;
        rc = single_text(c.db, "PRAGMA journal_mode=WAL", mode);
        if (rc == SQLITE_OK) rc = exec(c.db, "PRAGMA synchronous=FULL");
        if (rc != SQLITE_OK) return failed_or_damaged(rc, c, "cannot set it up");
        if (mode != "wal") {
            log::warn("prefs: {} stays in {} journal mode (the filesystem refused WAL)", file,
                      mode);
        }

        if (Outcome loaded = load(store, c); loaded.kind != Outcome::attached) return loaded;
        rc = sqlite3_prepare_v3(c.db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &store.upsert_,
                                nullptr);
        if (rc != SQLITE_OK) return failed_or_damaged(rc, c, "cannot prepare writes");
        store.db_ = c.release();
        return {Outcome::attached, {}};
    }

private:
    static Outcome load(Store& store, const Connection& c) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(c.db, "SELECT key, type, i, f FROM kv", -1, &st, nullptr);
        int skipped = 0;
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            rc = SQLITE_OK;
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!key) {
                ++skipped;
                continue;
            }
            Store::Value v;
            const sqlite3_int64 i = sqlite3_column_int64(st, 2);
            switch (sqlite3_column_int(st, 1)) {
            case kStoredInteger:
                if (sqlite3_column_type(st, 2) != SQLITE_INTEGER ||
                    i < std::numeric_limits<std::int32_t>::min() ||
                    i > std::numeric_limits<std::int32_t>::max()) {
                    ++skipped;
                    continue;
                }
                v.type = ValueType::integer;
                v.i = static_cast<std::int32_t>(i);
                break;
            case kStoredReal:
                v.type = ValueType::real;
                // SQLite keeps a NaN as NULL.
                v.f = sqlite3_column_type(st, 3) == SQLITE_NULL
                          ? std::numeric_limits<float>::quiet_NaN()
                          : static_cast<float>(sqlite3_column_double(st, 3));
                break;
            default:
                ++skipped;
                continue;
            }
            store.values_.insert_or_assign(
                std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))), v);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return failed_or_damaged(rc, c, "cannot read its values");
        if (skipped > 0) {
            log::warn("prefs: ignored {} unreadable entries in {}", skipped, store.file_);
        }
        return {Outcome::attached, {}};
    }
};

Result<std::unique_ptr<Store>> Store::open(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Error{fmt::format("cannot create the data folder {}: {}", dir, ec.message())};
    const fs::path file = dir / kFileName;

    const auto status = fs::symlink_status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        if (Status made = create_fresh(file); !made) return made.error();
    } else if (status.type() != fs::file_type::regular) {
        return Error{
            fmt::format("cannot use {}: it is a folder, a link or a device, not a file", file)};
    }

    std::unique_ptr<Store> store(new Store);
    const std::string header = header_problem(file);
    Outcome outcome =
        header.empty() ? Opener::attach(*store, file) : Outcome{Outcome::damaged, header};
    if (outcome.kind == Outcome::damaged) {
        auto moved = move_aside(file);
        if (!moved) return moved.error();
        log::warn("prefs: {} was damaged ({}); moved it to {} and started a fresh store", file,
                  outcome.text, moved.value());
        if (Status made = create_fresh(file); !made) return made.error();
        store.reset(new Store);
        outcome = Opener::attach(*store, file);
    }
    if (outcome.kind != Outcome::attached) {
        return Error{fmt::format("cannot use {}: {}", file, outcome.text)};
    }
    return store;
}

std::unique_ptr<Store> Store::in_memory() {
    return std::unique_ptr<Store>(new Store);
}

Store::~Store() {
    sqlite3_finalize(upsert_);
    if (db_ && sqlite3_close(db_) != SQLITE_OK) {
        log::warn("prefs: closing {} failed: {}", file_, sqlite3_errmsg(db_));
        sqlite3_close_v2(db_);
    }
}

std::int32_t Store::get_int(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it != values_.end() && it->second.type == ValueType::integer ? it->second.i : 0;
}

float Store::get_float(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it != values_.end() && it->second.type == ValueType::real ? it->second.f : 0.0f;
}

ValueType Store::type_of(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it != values_.end() ? it->second.type : ValueType::none;
}

bool Store::has(std::string_view key) const {
    return type_of(key) != ValueType::none;
}

void Store::set_int(std::string_view key, std::int32_t value) {
    write(key, {ValueType::integer, value, 0.0f});
}

void Store::set_float(std::string_view key, float value) {
    write(key, {ValueType::real, 0, value});
}

void Store::write(std::string_view key, const Value& value) {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    if (!db_) return;

    // One statement in autocommit mode: its own transaction, on the disk when step() returns.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value.type == ValueType::integer) {
        sqlite3_bind_int(upsert_, 2, kStoredInteger);
        sqlite3_bind_int(upsert_, 3, value.i);
        sqlite3_bind_null(upsert_, 4);
    } else {
        sqlite3_bind_int(upsert_, 2, kStoredReal);
        sqlite3_bind_null(upsert_, 3);
        sqlite3_bind_double(upsert_, 4, value.f);
    }
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) {
        log::error("prefs: could not save {:?} to {}: {} (kept for this run only)", key, file_,
                   sqlite3_errmsg(db_));
    }
}

} // namespace sky::prefs
