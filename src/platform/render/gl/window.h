#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context. Under
// SDL_VIDEODRIVER=offscreen it has no window on any screen (GL through EGL), for tests and
// benchmarks; under X (or Xvfb) it is a real window.

#include "platform/core/math.h"
#include "platform/core/result.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace sky {

struct WindowSettings {
    int width = 1280;
    int height = 720;
    std::string title = "Skyway Stunts";
    bool vsync = true;
    bool resizable = true;
};

class Window {
public:
    /// Opens the window and its GL context, or says why not (no display, no GL 3.3).
    static Result<std::unique_ptr<Window>> open(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    /// Size of the drawable area in pixels.
    Vec2 drawable_size() const;
    void swap();
    /// Turns waiting for the display's refresh on or off.
    void set_vsync(bool on);
    /// The SDL video driver in use ("x11", "wayland", "offscreen"...).
    std::string driver() const;

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

} // namespace sky
