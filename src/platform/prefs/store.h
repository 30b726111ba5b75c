#pragma once
// The player's saved progress: whole numbers and decimals under text keys, kept in one SQLite file
// in the data folder. Reads come from memory; every write goes straight through to the file, so a
// write that has returned saved survives the game being killed at any moment. Writes that belong
// together (a level's completion) go to the file as one transaction through a Batch.
//
// When the file cannot be written (a read-only folder, a full disk) the store still reads what the
// file holds and keeps new values in memory for the run; every write then reports that it was not
// saved, and save_problem() says why, for the game to tell the player.

#include "platform/core/result.h"
#include "platform/prefs/folder_lock.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sky::prefs {

/// What a key holds: nothing yet, a 32-bit whole number, or a 32-bit decimal.
enum class ValueType { none, integer, real };

/// How a store reaches its file. Defaults suit the game.
struct OpenOptions {
    /// The SQLite file layer (VFS) by its registered name; empty for SQLite's default. Tests put
    /// one here that fails writes the way a full or read-only disk does.
    std::string vfs;
};

class Store {
public:
    class Batch;

    /// Opens DIR/prefs.sqlite, creating the folder and the file if needed, and holds the folder's
    /// lock (see FolderLock) while it lives. A damaged file is moved aside (never deleted) and a
    /// fresh store started. A file that can be read but not written gives a read-only store (see
    /// read_only()). Fails when another running game holds the folder, or when there is nothing
    /// to read and nowhere to write; the caller then falls back.
    [[nodiscard]] static Result<std::unique_ptr<Store>> open(const std::filesystem::path& dir,
                                                             const OpenOptions& options = {});
    /// As open(DIR), with the folder's lock already taken by the caller.
    [[nodiscard]] static Result<std::unique_ptr<Store>>
    open(const std::filesystem::path& dir, FolderLock lock, const OpenOptions& options = {});
    /// A store kept only in memory for this run: for tests and as the fallback.
    static std::unique_ptr<Store> in_memory();

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();

    /// The whole number under KEY; 0 when the key is absent or holds a decimal.
    std::int32_t get_int(std::string_view key) const;
    /// The decimal under KEY; 0 when the key is absent or holds a whole number.
    float get_float(std::string_view key) const;
    /// Stores VALUE under KEY as a whole number (replacing any decimal there). Visible to every
    /// later read; a failure to save it is logged, last_write() reports it, and the value still
    /// holds for this run.
    void set_int(std::string_view key, std::int32_t value);
    /// Stores VALUE under KEY as a decimal (replacing any whole number there); as set_int.
    void set_float(std::string_view key, float value);
    /// Whether the latest write (or batch) reached the disk: an error when it did not, saying why.
    /// Success for a store kept in memory by design. Inside a batch, writes wait for the batch.
    Status last_write() const;
    /// Why progress is not being saved, for the player: the cause of the latest failed write or
    /// of the read-only store; empty while writes reach the disk.
    std::string save_problem() const;
    /// Whether the store was opened read-only: it holds what the file holds, and new values live
    /// in memory for this run only.
    bool read_only() const { return !read_only_cause_.empty(); }
    /// Which type KEY holds, or none.
    ValueType type_of(std::string_view key) const;
    /// Whether KEY holds a value of either type.
    bool has(std::string_view key) const;
    /// The file behind the store; empty for an in-memory store.
    const std::filesystem::path& file() const { return file_; }

private:
    struct Value {
        ValueType type = ValueType::none;
        std::int32_t i = 0;
        float f = 0.0f;
    };

    Store() = default;
    void write(std::string_view key, const Value& value);
    // Saves one key; SQLITE_DONE or the failing code. Caller holds the mutex.
    int upsert(std::string_view key, const Value& value);
    // Records the outcome of a save that failed with RC, writing KEYS, or succeeded. Caller holds
    // the mutex.
    void note_saved();
    void note_failed(int rc, std::string_view keys);
    void begin_batch();
    Status end_batch();

    mutable std::mutex mutex_; // ad and analytics callbacks may arrive on worker threads
    std::map<std::string, Value, std::less<>> values_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    FolderLock lock_;
    std::string read_only_cause_; ///< set when opened read-only
    std::string write_problem_;   ///< why the latest write failed; empty when it was saved
    Status last_write_;
    int batch_depth_ = 0;
    std::map<std::string, Value, std::less<>> pending_; ///< written inside the open batch

    friend class Opener;
};

/// Groups writes that happen together into one transaction with one wait for the disk: writes
/// made while a Batch lives are visible at once and are saved together when the outermost batch
/// ends. A failure is reported as for a single write (logged, last_write(), save_problem()) and
/// the values still hold for this run. A write is never reported saved before it is on the disk.
class Store::Batch {
public:
    explicit Batch(Store& store);
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    /// Commits, unless commit() already did.
    ~Batch();
    /// Ends the batch now and says whether its writes reached the disk (always success for a
    /// batch inside another one: the outermost one saves).
    Status commit();

private:
    Store* store_;
};

/// The store the game reads and writes. Installs an in-memory one (with a warning) if the app
/// installed none. Hold the reference no longer than until the next install().
Store& current();
/// Makes STORE the current one; the previous one is closed. nullptr uninstalls (tests only).
void install(std::unique_ptr<Store> store);

/// Where the game keeps its data: $XDG_DATA_HOME/skyway when that is set and absolute, else
/// $HOME/.local/share/skyway. Fails when neither gives an absolute folder.
[[nodiscard]] Result<std::filesystem::path> default_data_dir();

} // namespace sky::prefs
