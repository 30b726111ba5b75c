#pragma once
// The player's saved progress: whole numbers and decimals under text keys, kept in one SQLite file
// in the data folder. Reads come from memory; every write goes straight through to the file, so a
// write that has returned survives the game being killed at any moment.

#include "platform/core/result.h"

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

class Store {
public:
    /// Opens DIR/prefs.sqlite, creating the folder and the file if needed. A damaged file is moved
    /// aside (never deleted) and a fresh store started. Fails only when the folder or file can't be
    /// created or written, or another game instance holds the file; the caller then falls back.
    [[nodiscard]] static Result<std::unique_ptr<Store>> open(const std::filesystem::path& dir);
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
    /// later read; a failure to save it is logged and the value still holds for this run.
    void set_int(std::string_view key, std::int32_t value);
    /// Stores VALUE under KEY as a decimal (replacing any whole number there); as set_int.
    void set_float(std::string_view key, float value);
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

    mutable std::mutex mutex_; // ad and analytics callbacks may arrive on worker threads
    std::map<std::string, Value, std::less<>> values_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;

    friend class Opener;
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
