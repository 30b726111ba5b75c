/*
 * Starts outside programs by spawning them directly, or only keeps a list of what was asked,
 * behind one shared interface. In the spawning version, a request goes from a name check to an
 * argument array and spawn attributes, then to a detached thread that waits for the child. The
 * recording version guards its list with a mutex, and hands out copies.
 */
#include "platform/device/launcher.h"

#include "platform/core/log.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace sky::device {

bool SpawnLauncher::start(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) {
        log::error("device: asked to start a program without a name");
        return false;
    }
    // These pointers borrow the strings in argv, so argv must stay unchanged until the spawn call
    // returns. The array ends with a null because exec-style calls find its length that way.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The game's signal mask and ignored SIGPIPE must not leak into the program it starts.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawnp returns its error code instead of setting errno, so the message below is built
    // from rc.
    const int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        log::error("device: could not start {}: {}", argv[0], std::strerror(rc));
        return false;
    }
    // Waiting for it here would stall the frame; leaving it unwaited would leave a zombie.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait with EINTR before the child has ended, so the wait is
        // repeated.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool RecordingLauncher::start(const std::vector<std::string>& argv) {
    std::lock_guard lock(mutex_);
    started_.push_back(argv);
    return true;
}

std::vector<std::vector<std::string>> RecordingLauncher::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

} // namespace sky::device
