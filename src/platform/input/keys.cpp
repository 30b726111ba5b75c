/*
 * Translates between key values and their spelled names, in both directions, through one constant
 * table indexed by the numeric value of the key. Going from a name to a key searches the table in
 * order; going from a key to a name is a checked index into it. Nothing here changes at run time,
 * so calls need no order and may come from several threads at once.
 */
#include "platform/input/keys.h"

namespace sky {

namespace {
// The order must match the Key enum entry for entry, since the position is the only link between a
// name and its key: A is 1, Alpha0 is 27, Space is 37, F1 is 53 and JoystickButton0 is 65. A key
// added to the enum needs its name at the same place here, or the names after it shift by one. Too
// many names fail to compile, but too few leave empty names at the end without any error.
constexpr std::string_view names[key_count] = {"None",
                                               "A",
                                               "B",
                                               "C",
                                               "D",
                                               "E",
                                               "F",
                                               "G",
                                               "H",
                                               "I",
                                               "J",
                                               "K",
                                               "L",
                                               "M",
                                               "N",
                                               "O",
                                               "P",
                                               "Q",
                                               "R",
                                               "S",
                                               "T",
                                               "U",
                                               "V",
                                               "W",
                                               "X",
                                               "Y",
                                               "Z",
                                               "Alpha0",
                                               "Alpha1",
                                               "Alpha2",
                                               "Alpha3",
                                               "Alpha4",
                                               "Alpha5",
                                               "Alpha6",
                                               "Alpha7",
                                               "Alpha8",
                                               "Alpha9",
                                               "Space",
                                               "Return",
                                               "Escape",
                                               "Tab",
                                               "Backspace",
                                               "CapsLock",
                                               "LeftShift",
                                               "RightShift",
                                               "LeftControl",
                                               "RightControl",
                                               "LeftAlt",
                                               "RightAlt",
                                               "UpArrow",
                                               "DownArrow",
                                               "LeftArrow",
                                               "RightArrow",
                                               "F1",
                                               "F2",
                                               "F3",
                                               "F4",
                                               "F5",
                                               "F6",
                                               "F7",
                                               "F8",
                                               "F9",
                                               "F10",
                                               "F11",
                                               "F12",
                                               "JoystickButton0",
                                               "JoystickButton1",
                                               "JoystickButton2",
                                               "JoystickButton3",
                                               "JoystickButton4",
                                               "JoystickButton5",
                                               "JoystickButton6",
                                               "JoystickButton7",
                                               "JoystickButton8",
                                               "JoystickButton9",
                                               "JoystickButton10",
                                               "JoystickButton11",
                                               "JoystickButton12",
                                               "JoystickButton13",
                                               "JoystickButton14",
                                               "JoystickButton15",
                                               "JoystickButton16",
                                               "JoystickButton17",
                                               "JoystickButton18",
                                               "JoystickButton19"};
} // namespace

// Compares whole names with exact case, so "Space" is found and "space" is not. The search is
// linear over fewer than a hundred entries.
std::optional<Key> key_from_name(std::string_view name) {
    // Starting at 1 leaves out "None", so that name gives no key, just as an unknown one does, and
    // a caller never gets Key::None as a successful result.
    for (int i = 1; i < key_count; ++i)
        if (names[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

// The view points at string literals, so it stays valid for the whole run and the caller need not
// copy it.
std::string_view key_name(Key k) {
    // The value is checked because a Key can be made by casting a number, as joystick_button()
    // does without a range check. Button 19 gives 84, the last entry; button 20 would give 85,
    // which equals key_count and reads "None" instead of running past the table.
    const int i = static_cast<int>(k);
    return i > 0 && i < key_count ? names[i] : "None";
}

} // namespace sky
