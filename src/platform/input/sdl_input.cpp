/*
 * Drains SDL's event queue and translates each event it knows into calls on the shared input
 * state. Key symbols and pad buttons become Key values, stick motion becomes a vector, and mouse
 * and finger events become queued pointer events. After the queue is empty, pump() carries the
 * lock wish the other way, from the input state to SDL. The pads opened along the way are owned
 * here and closed in the destructor.
 */
#include "platform/input/sdl_input.h"

#include "platform/core/log.h"

#include <SDL.h>

namespace sky {

// Letters, digits and function keys are mapped by offset, which relies on both SDL and the Key
// enum listing them without gaps. For example, SDLK_d is 3 past SDLK_a, and 3 past Key::A is
// Key::D.
Key key_from_sdl(int k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
        return Key::Return;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_CAPSLOCK:
        return Key::CapsLock;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_RSHIFT:
        return Key::RightShift;
    case SDLK_LCTRL:
        return Key::LeftControl;
    case SDLK_RCTRL:
        return Key::RightControl;
    case SDLK_LALT:
        return Key::LeftAlt;
    case SDLK_RALT:
        return Key::RightAlt;
    case SDLK_UP:
        return Key::UpArrow;
    case SDLK_DOWN:
        return Key::DownArrow;
    case SDLK_LEFT:
        return Key::LeftArrow;
    case SDLK_RIGHT:
        return Key::RightArrow;
    default:
        // Input::set_key ignores Key::None, so callers can pass the result on unchecked.
        return Key::None;
    }
}

// SDL numbers its buttons in another order than the game does: the left shoulder is 9 in SDL but 4
// here, so these are mapped one by one.
Key key_from_sdl_button(int b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return joystick_button(0);
    case SDL_CONTROLLER_BUTTON_B:
        return joystick_button(1);
    case SDL_CONTROLLER_BUTTON_X:
        return joystick_button(2);
    case SDL_CONTROLLER_BUTTON_Y:
        return joystick_button(3);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return joystick_button(4);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return joystick_button(5);
    case SDL_CONTROLLER_BUTTON_BACK:
        return joystick_button(6);
    case SDL_CONTROLLER_BUTTON_START:
        return joystick_button(7);
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return joystick_button(8);
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return joystick_button(9);
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return joystick_button(10);
    default:
        // The cases above use up SDL's 0 to 10. Later buttons keep their number, so 11, the
        // d-pad's up, becomes JoystickButton11; the limit of 20 matches the last joystick key.
        return b >= 0 && b < 20 ? joystick_button(b) : Key::None;
    }
}

SdlInput::SdlInput(Input& state, SDL_Window* window) : state_(state), window_(window) {
    // SDL counts subsystem starts, so the destructor must quit only what was started here; ok_
    // remembers that.
    ok_ = SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0;
    if (!ok_) log::warn("no gamepads: {}", SDL_GetError());
}

SdlInput::~SdlInput() {
    // Pads are closed while the controller subsystem is still running, before it is quit below.
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (ok_) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

void SdlInput::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
    // SDL is called only when the wish differs from what was last applied, so a steady lock costs
    // nothing per frame.
    if (window_ && state_.pointer_locked() != applied_lock_) {
        applied_lock_ = state_.pointer_locked();
        SDL_SetRelativeMouseMode(applied_lock_ ? SDL_TRUE : SDL_FALSE);
    }
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!e.key.repeat) state_.set_key(key_from_sdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
    case SDL_WINDOWEVENT:
        // Once focus is gone the key-up events may go elsewhere, and keys would stay held.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) state_.release_all();
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // Here `which` is a device index, which can change as pads come and go. The removal event
        // carries the instance id instead, so that is the map's key.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            log::info("gamepad: {}",
                      SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
            pads_.erase(it);
            state_.set_stick({0, 0});
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        state_.set_key(key_from_sdl_button(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        float v = static_cast<float>(e.caxis.value) / 32767.0f;
        // A reading of 4000 is about 0.12 and becomes 0; 8000 is about 0.24 and passes unscaled.
        if (std::fabs(v) < 0.15f) v = 0; // dead zone
        // An event carries one axis, so stick_ keeps the other one's last value. SDL's y grows
        // downwards and the input state's upwards, hence the minus sign.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            stick_.x = v;
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            stick_.y = -v;
        else
            break;
        state_.set_stick(stick_);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches also arrive as mouse events; they are taken as fingers below.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        state_.pointer({e.type == SDL_MOUSEBUTTONDOWN ? DevicePointerEvent::Kind::down
                                                      : DevicePointerEvent::Kind::up,
                        {static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                        0});
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        state_.pointer({DevicePointerEvent::Kind::move,
                        {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                        0});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // SDL gives finger positions as fractions of the window. The fallback size serves when
        // there is no window: x 0.5 then lands at 640.
        int w = 1280, h = 720;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        const DevicePointerEvent::Kind k = e.type == SDL_FINGERDOWN ? DevicePointerEvent::Kind::down
                                           : e.type == SDL_FINGERUP
                                               ? DevicePointerEvent::Kind::up
                                               : DevicePointerEvent::Kind::move;
        // Adding 1 keeps finger ids clear of 0, the mouse: finger 0 becomes pointer 1.
        state_.pointer({k,
                        {e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)},
                        1 + static_cast<int>(e.tfinger.fingerId & 0xffff)});
        break;
    }
    default:
        break;
    }
}

} // namespace sky
