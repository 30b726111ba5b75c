#pragma once
// Reads the keyboard, gamepads (SDL game controllers), the mouse and touch screens through SDL,
// into the input state; applies the pointer lock to the window.

#include "platform/input/input.h"

#include <map>

union SDL_Event;
struct SDL_Window;

namespace sky {

class SdlInput {
public:
    /// `window` may be null (no pointer lock then).
    SdlInput(Input& state, SDL_Window* window);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Reads every pending event.
    void pump();
    /// Applies one event (pump calls it; tests feed events directly).
    void handle(const SDL_Event& e);
    /// The window was closed.
    bool quit_requested() const { return quit_; }

private:
    Input& state_;
    SDL_Window* window_;
    std::map<int, void*> pads_; ///< instance id -> SDL_GameController
    Vec2 stick_{0, 0};
    bool applied_lock_ = false;
    bool quit_ = false;
    bool ok_ = false;
};

/// The key an SDL key symbol stands for, or Key::None.
Key key_from_sdl(int sdl_keycode);
/// The gamepad button an SDL game controller button stands for.
Key key_from_sdl_button(int sdl_button);

} // namespace sky
