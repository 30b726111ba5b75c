#include "platform/prefs/store.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cassert>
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
#include <sys/statvfs.h>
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

bool exists_or_link(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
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
    enum Kind { attached, damaged, failed, busy } kind;
    std::string text;
    int rc = SQLITE_OK; ///< the failing SQLite code
    int sys_errno = 0;  ///< what the system said to the failing call, when SQLite kept it
};

Outcome failed_or_damaged(int rc, const Connection& c, std::string_view doing) {
    const auto kind = is_damage(rc) ? Outcome::damaged : Outcome::failed;
    return {kind, fmt::format("{}: {}", doing, c.message()), rc,
            c.db ? sqlite3_system_errno(c.db) : 0};
}

const char* vfs_name(const std::string& vfs) {
    return vfs.empty() ? nullptr : vfs.c_str();
}

// Why FILE cannot be written, as a player would put it. SYS_ERRNO is what the system said to the
// failing call (0 when unknown) and TEXT what SQLite said; the folder is asked as well, since
// SQLite often only knows that it could not make its side files.
std::string write_cause(const fs::path& file, int rc, int sys_errno, std::string_view text) {
    const fs::path dir = file.parent_path();
    struct statvfs st {};
    const bool have_st = ::statvfs(dir.c_str(), &st) == 0;
    if (sys_errno == EROFS || (have_st && (st.f_flag & ST_RDONLY))) {
        return "the data folder is on a read-only file system";
    }
    if ((rc & 0xff) == SQLITE_FULL || sys_errno == ENOSPC || sys_errno == EDQUOT ||
        (have_st && st.f_bavail == 0)) {
        return "the disk is full";
    }
    if (::access(file.c_str(), W_OK) != 0 && errno == EACCES) return "the file is read-only";
    if (::access(dir.c_str(), W_OK) != 0 && errno == EACCES) return "the data folder is read-only";
    if (sys_errno == EACCES || sys_errno == EPERM) return "writing to it is not permitted";
    if (sys_errno != 0) return fmt::format("{} ({})", text, std::strerror(sys_errno));
    return std::string(text);
}

// Whether FILE's write-ahead log is absent or empty, so that reading the file alone reads all.
bool wal_is_empty(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(with_suffix(file, "-wal"), ec);
    return ec ? !exists_or_link(with_suffix(file, "-wal")) : size == 0;
}

// A file: URI for PATH with SQLite's query parameters PARAMS.
std::string file_uri(const fs::path& path, std::string_view params) {
    std::string uri = "file:";
    for (const char c : path.native()) {
        if (c == '%' || c == '?' || c == '#') {
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        } else {
            uri += c;
        }
    }
    uri += '?';
    uri += params;
    return uri;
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
Status create_fresh(const fs::path& file, const OpenOptions& options) {
    const fs::path temp = with_suffix(file, ".creating");
    std::error_code ec;
    // Leftovers of an interrupted creation never held anything the game had saved.
    fs::remove(temp, ec);
    for (const char* c : kCompanions)
        fs::remove(with_suffix(temp, c), ec);

    auto fail = [&](int rc, int sys_errno, std::string_view what) {
        fs::remove(temp, ec);
        for (const char* c : kCompanions)
            fs::remove(with_suffix(temp, c), ec);
        return Status(Error{
            fmt::format("cannot create {}: {}", file, write_cause(file, rc, sys_errno, what))});
    };
    {
        Connection c;
        int rc = sqlite3_open_v2(temp.c_str(), &c.db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                 vfs_name(options.vfs));
        if (rc == SQLITE_OK) rc = exec(c.db, "PRAGMA synchronous=FULL");
        if (rc == SQLITE_OK) rc = exec(c.db, kSchema);
        if (rc == SQLITE_OK) rc = exec(c.db, "PRAGMA journal_mode=WAL");
        if (rc != SQLITE_OK) {
            return fail(rc, c.db ? sqlite3_system_errno(c.db) : 0, c.message());
        }
        if (sqlite3_close(c.db) != SQLITE_OK) {
            return fail(SQLITE_ERROR, sqlite3_system_errno(c.db), c.message());
        }
        c.db = nullptr;
    }
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return fail(SQLITE_ERROR, err, std::strerror(err));
    }
    ::close(fd);
    if (const int err = rename_no_replace(temp, file)) {
        // Another game instance created it first; attaching to theirs is right.
        if (err != EEXIST) return fail(SQLITE_ERROR, err, std::strerror(err));
        fs::remove(temp, ec);
    }
    sync_folder(file.parent_path());
    return Status::success();
}

} // namespace

// Attaches a Store to an existing file after checking that it is a healthy store of ours.
class Opener {
public:
    static Outcome attach(Store& store, const fs::path& file, const OpenOptions& options) {
        store.file_ = file;
        Connection c;
        int rc = sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                                 vfs_name(options.vfs));
        if (rc != SQLITE_OK) return failed_or_damaged(rc, c, "cannot open it");
        sqlite3_extended_result_codes(c.db, 1);
        sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
        if (sqlite3_db_readonly(c.db, "main") == 1) {
            return {Outcome::failed, "it is read-only", SQLITE_READONLY, 0};
        }
        if (Outcome checked = check(c); checked.kind != Outcome::attached) return checked;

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

    // Reads the file's values without writing anything, not even SQLite's side files, and lets
    // the connection go: the store then keeps its values in memory.
    static Outcome read(Store& store, const fs::path& file, const OpenOptions& options) {
        store.file_ = file;
        Outcome read = read_once(store, file.native(), SQLITE_OPEN_READONLY, options);
        // A file in WAL mode is read through a shared-memory file beside it, which a read-only
        // folder cannot hold and a full disk cannot grow. With the log empty the file alone has
        // everything, and SQLite may read it as unchanging, without the shared memory: nobody
        // else writes it while we hold the folder.
        if (read.kind == Outcome::failed && wal_is_empty(file)) {
            read = read_once(store, file_uri(file, "mode=ro&immutable=1"),
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, options);
        }
        return read;
    }

private:
    static Outcome read_once(Store& store, const std::string& name, int flags,
                             const OpenOptions& options) {
        Connection c;
        int rc = sqlite3_open_v2(name.c_str(), &c.db, flags | SQLITE_OPEN_NOFOLLOW,
                                 vfs_name(options.vfs));
        if (rc != SQLITE_OK) return failed_or_damaged(rc, c, "cannot open it");
        sqlite3_extended_result_codes(c.db, 1);
        sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
        if (Outcome checked = check(c); checked.kind != Outcome::attached) return checked;
        return load(store, c);
    }

    // The integrity and the table of an open file.
    static Outcome check(const Connection& c) {
        // quick_check reads every page once: cheap for a store of a few hundred keys, and it
        // finds truncated files and broken pages, even those reading the keys never visits.
        std::string check;
        int rc = single_text(c.db, "PRAGMA quick_check(1)", check);
        if ((rc & 0xff) == SQLITE_BUSY) {
            return {Outcome::busy, "it is in use by another running game", rc, 0};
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
        return {Outcome::attached, {}};
    }

    static Outcome load(Store& store, const Connection& c) {
        store.values_.clear(); // a second try starts over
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

Result<std::unique_ptr<Store>> Store::open(const fs::path& dir, const OpenOptions& options) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Error{fmt::format("cannot create the data folder {}: {}", dir, ec.message())};
    auto lock = FolderLock::take(dir);
    if (!lock) return lock.error();
    return open(dir, std::move(lock).value(), options);
}

Result<std::unique_ptr<Store>> Store::open(const fs::path& dir, FolderLock lock,
                                           const OpenOptions& options) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Error{fmt::format("cannot create the data folder {}: {}", dir, ec.message())};
    const fs::path file = dir / kFileName;

    const auto status = fs::symlink_status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        if (Status made = create_fresh(file, options); !made) return made.error();
    } else if (status.type() != fs::file_type::regular) {
        return Error{
            fmt::format("cannot use {}: it is a folder, a link or a device, not a file", file)};
    }

    std::unique_ptr<Store> store(new Store);
    const std::string header = header_problem(file);
    Outcome outcome =
        header.empty() ? Opener::attach(*store, file, options) : Outcome{Outcome::damaged, header};
    if (outcome.kind == Outcome::damaged) {
        auto moved = move_aside(file);
        if (!moved) return moved.error();
        log::warn("prefs: {} was damaged ({}); moved it to {} and started a fresh store", file,
                  outcome.text, moved.value());
        if (Status made = create_fresh(file, options); !made) return made.error();
        store.reset(new Store);
        outcome = Opener::attach(*store, file, options);
    }
    if (outcome.kind == Outcome::failed) {
        // It cannot be written, but the player's progress in it can still be read.
        const std::string cause = write_cause(file, outcome.rc, outcome.sys_errno, outcome.text);
        store.reset(new Store);
        const Outcome read = Opener::read(*store, file, options);
        if (read.kind != Outcome::attached) {
            return Error{fmt::format("cannot use {}: {}; reading it failed too: {}", file, cause,
                                     read.text)};
        }
        store->read_only_cause_ = cause;
        log::warn("prefs: {} cannot be written ({}); the saved progress in it is read, and new "
                  "progress is kept in memory for this run only",
                  file, cause);
    } else if (outcome.kind != Outcome::attached) {
        return Error{fmt::format("cannot use {}: {}", file, outcome.text)};
    }
    store->lock_ = std::move(lock);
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

Status Store::last_write() const {
    std::lock_guard lock(mutex_);
    return last_write_;
}

std::string Store::save_problem() const {
    std::lock_guard lock(mutex_);
    return read_only() ? read_only_cause_ : write_problem_;
}

void Store::write(std::string_view key, const Value& value) {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    if (batch_depth_ > 0) {
        pending_.insert_or_assign(std::string(key), value);
        return;
    }
    if (read_only()) {
        note_failed(SQLITE_READONLY, fmt::format("{:?}", key));
        return;
    }
    if (!db_) return;
    const int rc = upsert(key, value);
    if (rc == SQLITE_DONE) {
        note_saved();
    } else {
        note_failed(rc, fmt::format("{:?}", key));
    }
}

int Store::upsert(std::string_view key, const Value& value) {
    // Outside a transaction one statement is its own, on the disk when step() returns.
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
    return rc;
}

void Store::note_saved() {
    write_problem_.clear();
    last_write_ = Status::success();
}

void Store::note_failed(int rc, std::string_view keys) {
    if (read_only()) {
        // Said once when the store was opened; each write only answers that it was not saved.
        last_write_ = Error{fmt::format("{} not saved: {}; kept in memory for this run only", keys,
                                        read_only_cause_)};
        return;
    }
    write_problem_ = write_cause(file_, rc, sqlite3_system_errno(db_), sqlite3_errmsg(db_));
    last_write_ = Error{
        fmt::format("{} not saved: {}; kept in memory for this run only", keys, write_problem_)};
    log::error("prefs: could not save {} to {}: {} (kept for this run only)", keys, file_,
               write_problem_);
}

void Store::begin_batch() {
    std::lock_guard lock(mutex_);
    ++batch_depth_;
}

Status Store::end_batch() {
    std::lock_guard lock(mutex_);
    assert(batch_depth_ > 0 && "a batch ended that never began");
    if (--batch_depth_ > 0) return Status::success();
    const auto pending = std::exchange(pending_, {});
    if (pending.empty()) return Status::success();

    std::string keys;
    for (const auto& [key, value] : pending)
        keys += fmt::format("{}{:?}", keys.empty() ? "" : ", ", key);
    if (read_only()) {
        note_failed(SQLITE_READONLY, keys);
        return last_write_;
    }
    if (!db_) return Status::success();

    // One transaction, one wait for the disk at COMMIT (WAL with synchronous=FULL).
    int rc = exec(db_, "BEGIN IMMEDIATE");
    for (auto it = pending.begin(); rc == SQLITE_OK && it != pending.end(); ++it) {
        const int step = upsert(it->first, it->second);
        if (step != SQLITE_DONE) rc = step;
    }
    if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        note_failed(rc, keys); // before ROLLBACK replaces SQLite's message
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        return last_write_;
    }
    note_saved();
    return last_write_;
}

Store::Batch::Batch(Store& store) : store_(&store) {
    store.begin_batch();
}

Store::Batch::~Batch() {
    // A failure is logged and kept in last_write() for whoever asks.
    if (store_) {
        [[maybe_unused]] const Status saved = store_->end_batch();
    }
}

Status Store::Batch::commit() {
    Store* store = std::exchange(store_, nullptr);
    return store ? store->end_batch() : Status::success();
}

} // namespace sky::prefs
