#pragma once
// The window, the GL renderer, the sound device and the input devices, with the window and sound
// libraries they need, are a module next to the executable that it opens only for a window run:
// a headless run never maps those libraries. Tests and benchmarks link run_window directly.

#include "app/options.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

namespace sky::app {

class Game;

/// The module's file: next to the running executable.
std::filesystem::path window_module_path();

/// Opens the module at `module` and runs the game in a window through it (see run_window).
/// A module that is missing or cannot be opened is one clear line on stderr and exit code 1.
int run_window_module(const std::filesystem::path& module, const Options& options,
                      volatile std::sig_atomic_t& stop, const std::function<int(Game&)>& drive);

} // namespace sky::app
