#pragma once
// What the display settings change on the game's window. The app installs the window's own; a
// run without a window has none, and the settings are then kept and saved all the same.

#include <memory>

namespace sky::settings {

class WindowControl {
public:
    virtual ~WindowControl() = default;
    /// Fills the screen (the desktop's resolution) or goes back to a window.
    virtual void set_fullscreen(bool on) = 0;
    /// Whether the window fills the screen now.
    virtual bool fullscreen() const = 0;
    /// The window's size when it is not full screen, in screen units.
    virtual void set_size(int width, int height) = 0;
    /// Waits for the display's refresh, or not.
    virtual void set_vsync(bool on) = 0;
};

/// Makes `control` the window the settings act on; nullptr when the window goes.
void install_window_control(std::unique_ptr<WindowControl> control);
/// The window the settings act on, or nullptr.
WindowControl* window_control();

} // namespace sky::settings
