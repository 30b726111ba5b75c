#pragma once
// One running game per data folder. Two games on one folder would each keep their own copy of the
// progress in memory, and the last to write a key would win: coins earned in one would vanish. The
// first game holds an advisory lock on DIR/skyway.lock, which holds its process id, for as long as
// it runs; the kernel drops the lock when the process ends, however it ends.

#include "platform/core/result.h"

#include <filesystem>
#include <string>

namespace sky::prefs {

class FolderLock {
public:
    /// Takes the lock on DIR (which must exist). Fails only when another running process holds
    /// it; the message names that process. When the lock file cannot be made (a read-only
    /// folder, say) nobody can write there either: the result then holds no lock, and says why.
    [[nodiscard]] static Result<FolderLock> take(const std::filesystem::path& dir);

    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    /// Whether this process holds the folder.
    bool held() const { return fd_ >= 0; }
    /// Why the lock could not be taken although nobody else holds it; empty when held.
    const std::string& problem() const { return problem_; }

    /// The name of the lock file in a data folder.
    static constexpr const char* file_name = "skyway.lock";

private:
    int fd_ = -1;
    std::string problem_;
};

} // namespace sky::prefs
