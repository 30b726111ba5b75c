#pragma once
// The platform backends of a run and the window's main loop.
//
// Headless runs draw, sound and read devices through null backends that keep the same state; a
// window run opens an SDL window with the GL renderer, the sound device through SDL2_mixer, and
// the keyboard, gamepads, mouse and touch. Without a display or a sound device the run says so in
// one log line and goes on headless or silent.

#include "app/options.h"

#include <csignal>
#include <functional>

namespace sky {
class Engine;
}

namespace sky::app {

class Game;

/// Adds the installed renderer, the sound system and the input system to `engine`, and draws
/// the UI canvases through the renderer with the ad networks' test creatives over them (see
/// ad_overlay.h); the pointer goes to those ads first, then to the UI. A headless run puts in
/// the null renderer and silence first. Game::boot calls it.
void attach_platform(Engine& engine, bool headless);
/// How the input system reads the window's devices each frame (none headless).
void set_device_pump(std::function<void()> pump);
/// Takes the systems attach_platform made out of use, at the end of a window run.
void detach_platform();

/// Runs the game in a window until it quits, `stop` is set or --frames have run (at the fixed frame
/// time when --frames is given, so that scripted runs repeat; in real time otherwise); with
/// --drive, `drive` runs the driver, whose commands step the frames. Takes the --screenshot at
/// the end. Returns the exit code. The game's executable reaches it through the window module
/// (window_module.h), so that headless runs never load the window and sound libraries.
int run_window(const Options& options, volatile std::sig_atomic_t& stop,
               const std::function<int(Game&)>& drive);

} // namespace sky::app
