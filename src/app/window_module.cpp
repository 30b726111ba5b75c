#include "app/window_module.h"

#include "app/memory_trim.h"

#include <cstdio>
#include <dlfcn.h>
#include <system_error>

namespace sky::app {

namespace {
// window.cpp's entry point, as the module exports it.
using WindowRun = int (*)(const Options*, volatile std::sig_atomic_t*,
                          const std::function<int(Game&)>*);
constexpr const char* entry_point = "skyway_window_run";
} // namespace

std::filesystem::path window_module_path() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path dir = ec ? std::filesystem::path(".") : exe.parent_path();
    return dir / SKYWAY_WINDOW_MODULE;
}

int run_window_module(const std::filesystem::path& module, const Options& options,
                      volatile std::sig_atomic_t& stop, const std::function<int(Game&)>& drive) {
    // Before the window's libraries and the GL driver allocate anything.
    MemoryTrim::set_up_for_window_run();
    // Kept open to the end of the process: what the run left behind (its libraries' exit
    // handlers) may still call into it.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        std::fprintf(stderr,
                     "skyway: cannot open the window module %s (%s); reinstall the game, or run "
                     "with --headless\n",
                     module.c_str(), why ? why : "no reason given");
        return 1;
    }
    auto run = reinterpret_cast<WindowRun>(dlsym(handle, entry_point));
    if (!run) {
        std::fprintf(stderr, "skyway: the window module %s has no %s: it is not this game's\n",
                     module.c_str(), entry_point);
        return 1;
    }
    return run(&options, &stop, &drive);
}

} // namespace sky::app
