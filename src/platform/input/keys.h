#pragma once
// Keys of the keyboard and buttons of the gamepad, named as the game and the driver write them:
// "A".."Z", "Alpha0".."Alpha9", "Space", "Return", "Escape", "CapsLock", "LeftShift",
// "UpArrow", "LeftArrow", "F1"..., and the gamepad's "JoystickButton0".."JoystickButton19"
// (0 A, 1 B, 2 X, 3 Y, 4 left shoulder, 5 right shoulder, 6 back, 7 start, 8 left stick,
// 9 right stick, 10 guide).

#include <cstdint>
#include <optional>
#include <string_view>

namespace sky {

enum class Key : uint16_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    CapsLock,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    JoystickButton0,
    JoystickButton1,
    JoystickButton2,
    JoystickButton3,
    JoystickButton4,
    JoystickButton5,
    JoystickButton6,
    JoystickButton7,
    JoystickButton8,
    JoystickButton9,
    JoystickButton10,
    JoystickButton11,
    JoystickButton12,
    JoystickButton13,
    JoystickButton14,
    JoystickButton15,
    JoystickButton16,
    JoystickButton17,
    JoystickButton18,
    JoystickButton19,
    Count
};

inline constexpr int key_count = static_cast<int>(Key::Count);

/// The key called `name` (exact spelling), if there is one.
std::optional<Key> key_from_name(std::string_view name);
std::string_view key_name(Key k);
/// The gamepad button with this number (0..19).
inline Key joystick_button(int n) {
    return static_cast<Key>(static_cast<int>(Key::JoystickButton0) + n);
}

} // namespace sky
