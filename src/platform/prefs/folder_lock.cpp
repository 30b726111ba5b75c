#include "platform/prefs/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/std.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace sky::prefs {

namespace {

// The process id the holder wrote, or "" when it has not written one (yet).
std::string holder_of(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return {};
    std::string_view text(buf, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    for (char c : text)
        if (c < '0' || c > '9') return {};
    return std::string(text);
}

} // namespace

Result<FolderLock> FolderLock::take(const std::filesystem::path& dir) {
    const auto path = dir / file_name;
    FolderLock lock;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A read-only folder or file: a lock taken through a read-only descriptor still keeps a
    // second game from reading the progress while the first one could be writing it.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        lock.problem_ = fmt::format("cannot make the lock file {}: {}", path, std::strerror(errno));
        return lock;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        if (err == EWOULDBLOCK) {
            const std::string pid = holder_of(fd);
            ::close(fd);
            return Error{fmt::format("the data folder {} is in use by another running game ({}); "
                                     "close that game first, or pass --data-dir DIR",
                                     dir,
                                     pid.empty() ? "process id not known yet" : "process " + pid)};
        }
        ::close(fd);
        lock.problem_ = fmt::format("cannot lock {}: {}", path, std::strerror(err));
        return lock;
    }
    // A full disk may refuse even these few bytes: the lock holds all the same, and a second game
    // then cannot name us. Nothing here is worth an fsync: the lock dies with the process anyway.
    const std::string pid = fmt::format("{}\n", ::getpid());
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    lock.fd_ = fd;
    return lock;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), problem_(std::move(other.problem_)) {
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        problem_ = std::move(other.problem_);
    }
    return *this;
}

FolderLock::~FolderLock() {
    // The file stays: removing it would race with a game that has just opened it to lock it.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace sky::prefs
